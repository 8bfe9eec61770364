/*
 * Keeps a list of text rows and tells the view about edits in batches. Clone makes a row outside
 * the list and AddChild puts it in. Later writes to the row come back through MarkChanged, which
 * only widens a range of row numbers. Publish turns that range, or a changed set of rows, into
 * model signals. Until then rows_ can differ in size from published_, the count the view has been
 * told, so reads are checked against both.
 */
#include "qt/screen_row_model.h"

#include <algorithm>

namespace fsqt {
namespace {

constexpr int kShownRole = Qt::UserRole;
constexpr int kFirstTextRole = Qt::UserRole + 1;

}  // namespace

// The texts keep the order of the names given, and data() finds them by that position. Row and
// RowText hold plain references to their owners, so a row may be written only while its model
// lives, and it must stay at one address, which the unique_ptr in rows_ ensures.
class ScreenRowModel::Row final : public footstation::ScreenRow {
public:
    class RowText final : public footstation::Text {
    public:
        RowText(Row& row, std::string name) : row_(row), name_(std::move(name)) {}
        const std::string& GetText() const override { return text_; }
        void SetText(std::string text) override {
            // Writing the same text again marks nothing, so a caller may rewrite its rows each
            // frame without causing a dataChanged.
            if (text == text_) return;
            text_ = std::move(text);
            // The text is converted once per change, so that data() can hand out the QString
            // without converting it at each read.
            qtext_ = QString::fromStdString(text_);
            row_.Changed();
        }
        const std::string& Name() const { return name_; }
        const QString& QText() const { return qtext_; }

    private:
        Row& row_;
        std::string name_;
        std::string text_;
        QString qtext_;
    };

    Row(ScreenRowModel& model, const QStringList& names) : model_(model) {
        texts_.reserve(static_cast<std::size_t>(names.size()));
        for (const QString& n : names) texts_.push_back(std::make_unique<RowText>(*this, n.toStdString()));
    }
    bool Visible() const override { return visible_; }
    void SetVisible(bool visible) override {
        if (visible == visible_) return;
        visible_ = visible;
        Changed();
    }
    // Rows are laid out by the view; a scale other than 1 has no use there.
    void SetLocalScale(glm::vec3) override {}
    footstation::Text* FindText(std::string_view name) override {
        for (auto& t : texts_)
            if (t->Name() == name) return t.get();
        return nullptr;
    }
    const QString* TextAt(std::size_t i) const { return i < texts_.size() ? &texts_[i]->QText() : nullptr; }

private:
    void Changed() { model_.MarkChanged(this); }

    ScreenRowModel& model_;
    std::vector<std::unique_ptr<RowText>> texts_;
    bool visible_ = false;
};

ScreenRowModel::ScreenRowModel(QObject* parent) : QAbstractListModel(parent) {}

ScreenRowModel::~ScreenRowModel() = default;

void ScreenRowModel::setTextNames(const QStringList& names) {
    if (names == textNames_) return;
    textNames_ = names;
    emit textNamesChanged();
}

int ScreenRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(published_); }

QVariant ScreenRowModel::data(const QModelIndex& index, int role) const {
    // Both bounds matter: published_ hides rows added since the last Publish, and rows_.size()
    // guards against rows destroyed since then.
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= published_ ||
        static_cast<std::size_t>(index.row()) >= rows_.size())
        return {};
    const auto& row = static_cast<const Row&>(*rows_[static_cast<std::size_t>(index.row())]);
    if (role == kShownRole) return row.Visible();
    // Roles from kFirstTextRole on count through the texts: with the default names, "Name" has
    // index 1, so its role is kFirstTextRole + 1 and TextAt(1) answers. A role past the last text
    // gives an empty QVariant.
    if (role >= kFirstTextRole) {
        const QString* text = row.TextAt(static_cast<std::size_t>(role - kFirstTextRole));
        if (text) return *text;
    }
    return {};
}

QHash<int, QByteArray> ScreenRowModel::roleNames() const {
    QHash<int, QByteArray> roles{{kShownRole, "shown"}};
    // QML names start in lower case: the text "Name" is the role `name`.
    for (int i = 0; i < textNames_.size(); ++i) {
        QString role = textNames_[i];
        if (!role.isEmpty()) role[0] = role[0].toLower();
        roles.insert(kFirstTextRole + i, role.toUtf8());
    }
    return roles;
}

// The new row reports to this model from the start, but what is written to it before AddChild
// marks nothing, as MarkChanged does not find it in the list.
std::unique_ptr<footstation::ScreenRow> ScreenRowModel::Clone() { return std::make_unique<Row>(*this, textNames_); }

footstation::ScreenRow& ScreenRowModel::AddChild(std::unique_ptr<footstation::ScreenRow> row) {
    rows_.push_back(std::move(row));
    rebuilt_ = true;
    return *rows_.back();
}

// Ends the life of the rows, so references returned by AddChild must not be used afterwards.
void ScreenRowModel::DestroyChildren() {
    if (rows_.empty()) return;
    // The view reads rows only when told, in Publish: until then it keeps the old count, so the
    // rows it knows must stay readable (as empty rows) — data() checks both sizes.
    rows_.clear();
    rebuilt_ = true;
}

void ScreenRowModel::MarkChanged(const Row* row) {
    if (rebuilt_) return;  // the reset shows it
    const auto it = std::find_if(rows_.begin(), rows_.end(), [row](const auto& r) { return r.get() == row; });
    if (it == rows_.end()) return;  // not in the list (yet)
    const int i = static_cast<int>(it - rows_.begin());
    // The changes are kept as one span from lowest to highest: after rows 7, 3 and 5 it is 3 to 7,
    // and row 4 is announced with them. −1 means no change so far.
    firstChanged_ = firstChanged_ < 0 ? i : std::min(firstChanged_, i);
    lastChanged_ = std::max(lastChanged_, i);
}

void ScreenRowModel::Publish() {
    if (rebuilt_) {
        const std::size_t before = published_;
        beginResetModel();
        // The new count is set between the begin and end of the reset, because views ask for
        // rowCount again when the reset ends.
        published_ = rows_.size();
        rebuilt_ = false;
        endResetModel();
        if (before != published_) emit countChanged();
    } else if (firstChanged_ >= 0 && static_cast<std::size_t>(lastChanged_) < published_) {
        emit dataChanged(index(firstChanged_), index(lastChanged_));
    }
    // Also cleared after a reset, which has already covered single changes; old row numbers must
    // not reach the next Publish.
    firstChanged_ = lastChanged_ = -1;
}

QString ScreenRowModel::textAt(int row, const QString& name) const {
    const int role = static_cast<int>(textNames_.indexOf(name));
    if (role < 0) return {};
    return data(index(row), kFirstTextRole + role).toString();
}

}  // namespace fsqt
