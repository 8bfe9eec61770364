#pragma once
// Keeping the keyboard inside a dialog (QML type FocusTrap): while `active`, Tab and Shift+Tab in
// the window move the focus among the controls of `scope` only, round its ends, and never to the
// page behind it; a focus found outside it is brought back to its first control. Qt Quick moves
// the focus along the window's whole chain before an item's parents hear of the key, so this
// watches the window's key events.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace fsqt {

class FocusTrap : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FocusTrap)
    Q_PROPERTY(QQuickItem* scope READ scope WRITE setScope NOTIFY changed)
    Q_PROPERTY(bool active MEMBER active_ NOTIFY changed)

public:
    explicit FocusTrap(QObject* parent = nullptr) : QObject(parent) {}
    QQuickItem* scope() const { return scope_; }
    void setScope(QQuickItem* scope);

    // The next control of the scope after (or before) the focused one, round its ends; null when
    // it has none.
    QQuickItem* Next(QQuickItem* from, bool forward) const;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QQuickWindow* window);
    bool Holds(const QQuickItem* item) const;

    QPointer<QQuickItem> scope_;
    QPointer<QQuickWindow> window_;
    bool active_ = false;
};

}  // namespace fsqt
