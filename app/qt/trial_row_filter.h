#pragma once
// The recordings list's rows that the subject search lets through (QML type TrialRowFilter): a
// filter over the list's row model that keeps the rows whose recording has a trial of a subject
// whose ID or name holds `search`, all rows while the search is empty. One catalogue query per
// search, not one per row, so a list of 10 000 recordings filters at once and the view makes
// items for the rows it shows only.

#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

#include "qt/trial_object.h"

namespace fsqt {

class TrialRowFilter : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(fsqt::TrialObject* trials READ trials WRITE setTrials NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(QString nameRole READ nameRole WRITE setNameRole NOTIFY changed)

public:
    explicit TrialRowFilter(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}

    TrialObject* trials() const { return trials_; }
    void setTrials(TrialObject* t);
    QString search() const { return search_; }
    void setSearch(const QString& s);
    QString nameRole() const { return nameRole_; }
    void setNameRole(const QString& r);

    // The row of the list's own model behind the shown row `row`.
    Q_INVOKABLE int sourceRow(int row) const;

signals:
    void changed();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void Update();

    QPointer<TrialObject> trials_;
    QString search_;
    QString nameRole_ = QStringLiteral("flieName");
    QSet<QString> names_;  // the recordings the search lets through
};

}  // namespace fsqt
