#pragma once
// Rows of a list for a Qt Quick view (QML type ScreenRowModel): the station's row container and
// row template on a list model. A row is a record here, not an item: the view (a ListView whose
// delegate is the row's look) makes items only for the rows in sight, so a list of 10 000
// recordings scrolls at the frame rate.
//
// Each row has the text widgets named in `textNames` (roles of the same names, begun in lower
// case: the text "Name" is the role `name`) and its visibility (role `shown`). What the station writes is published to the view in one step after
// the frame (Publish): a rebuilt list as one model reset, changed texts as one change.

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

#include "platform/screen_rows.h"

namespace fsqt {

class ScreenRowModel : public QAbstractListModel, public footstation::ScreenRowContainer, public footstation::ScreenRowTemplate {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList textNames READ textNames WRITE setTextNames NOTIFY textNamesChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ScreenRowModel(QObject* parent = nullptr);
    ~ScreenRowModel() override;

    QStringList textNames() const { return textNames_; }
    void setTextNames(const QStringList& names);
    int count() const { return static_cast<int>(published_); }

    // QAbstractListModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // footstation::ScreenRowTemplate
    std::unique_ptr<footstation::ScreenRow> Clone() override;
    // footstation::ScreenRowContainer
    footstation::ScreenRow& AddChild(std::unique_ptr<footstation::ScreenRow> row) override;
    void DestroyChildren() override;
    std::size_t ChildCount() const override { return rows_.size(); }

    // Shows the view what changed since the last call.
    void Publish();
    // A text of a row as the view sees it (tests).
    Q_INVOKABLE QString textAt(int row, const QString& name) const;

    class Row;

signals:
    void textNamesChanged();
    void countChanged();

private:
    friend class Row;
    void MarkChanged(const Row* row);

    QStringList textNames_{QStringLiteral("flieName"), QStringLiteral("Name")};
    std::vector<std::unique_ptr<footstation::ScreenRow>> rows_;
    std::size_t published_ = 0;  // rows the view knows of
    bool rebuilt_ = false;       // rows added or removed since the last Publish
    int firstChanged_ = -1, lastChanged_ = -1;
};

}  // namespace fsqt
