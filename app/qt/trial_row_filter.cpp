/*
 * Narrows a list of recordings to those the trial catalogue finds for the search text. The setters
 * rebuild the set of matching names through Update, which then has the proxy run filterAcceptsRow
 * again; that only looks names up.
 */
#include "qt/trial_row_filter.h"

namespace fsqt {

void TrialRowFilter::setTrials(TrialObject* t) {
    trials_ = t;
    Update();
    emit changed();
}

void TrialRowFilter::setSearch(const QString& s) {
    if (s == search_) return;
    search_ = s;
    Update();
    emit changed();
}

void TrialRowFilter::setNameRole(const QString& r) {
    nameRole_ = r;
    Update();
    emit changed();
}

int TrialRowFilter::sourceRow(int row) const {
    // A row outside the shown ones maps to an invalid index and gives -1.
    const QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() ? source.row() : -1;
}

void TrialRowFilter::Update() {
    names_.clear();
    // With a search but no catalogue the set stays empty, so no row passes.
    if (trials_ && trials_->catalogue() && !search_.trimmed().isEmpty())
        for (const footstation::Trial& t : trials_->catalogue()->Trials({"", search_.trimmed().toStdString()}))
            names_.insert(QString::fromStdString(t.recording));
    invalidateFilter();
}

bool TrialRowFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (search_.trimmed().isEmpty()) return true;
    const QAbstractItemModel* model = sourceModel();
    if (!model) return false;
    const int role = model->roleNames().key(nameRole_.toUtf8(), -1);
    if (role < 0) return false;
    return names_.contains(model->data(model->index(sourceRow, 0, sourceParent), role).toString());
}

}  // namespace fsqt
