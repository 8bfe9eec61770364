/*
 * Filters the key events of the window that holds the scope and answers Tab itself. setScope
 * follows the item from window to window through Watch, which keeps the filter on one window at a
 * time. eventFilter asks Next for the target, and Next tests each candidate's ancestors with
 * Holds.
 */
#include "qt/focus_trap.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace fsqt {

void FocusTrap::setScope(QQuickItem* scope) {
    if (scope == scope_) return;
    if (scope_) disconnect(scope_, nullptr, this, nullptr);
    scope_ = scope;
    if (scope) {
        connect(scope, &QQuickItem::windowChanged, this, &FocusTrap::Watch);
        // windowChanged reports later moves only, so the present window is taken at once.
        Watch(scope->window());
    }
    emit changed();
}

void FocusTrap::Watch(QQuickWindow* window) {
    if (window == window_) return;
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (window) window->installEventFilter(this);
}

bool FocusTrap::Holds(const QQuickItem* item) const {
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (i == scope_) return true;
    return false;
}

QQuickItem* FocusTrap::Next(QQuickItem* from, bool forward) const {
    if (!scope_) return nullptr;
    QQuickItem* item = from && Holds(from) ? from : scope_.data();
    // The chain is the window's, round; a scope's controls are a run of it.
    for (int n = 0; n < 2000 && item; ++n) {
        item = item->nextItemInFocusChain(forward);
        // Once round without a match. The count ends the walk when `from` is null or not on the
        // chain.
        if (item == from) break;
        if (item && item != scope_ && Holds(item) && item->isVisible() && item->isEnabled()) return item;
    }
    return nullptr;
}

bool FocusTrap::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !active_ || !scope_ || !scope_->isVisible() || watched != window_) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    QQuickItem* focused = window_->activeFocusItem();
    if (QQuickItem* next = Next(focused, forward)) next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Swallowed even when Next finds nothing; otherwise Qt would move the focus out of the scope.
    return true;
}

}  // namespace fsqt
