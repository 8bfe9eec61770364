/*
 * Connects the recordings list and the two delete dialogs to QML: calls from the scene go into a
 * wrapped component, and a Publish afterwards compares its state with what the screen was last
 * told and signals the differences. The list object also plays the review page for its component,
 * so opening a recording comes back as SetVisible and leaves as the opened signal. A confirmed
 * deletion runs through the dialog's component, after which the dialog has the list record the
 * vanished names and publish itself. Links to scene objects are held as QPointers here but as raw
 * pointers in the components, so links that are gone must be cleared before a component uses them.
 */
#include "qt/recordings_objects.h"

#include <QDesktopServices>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <set>

#include "recordings/my_capture.h"
#include "review/data_panel.h"
#include "recordings/recording_row.h"
#include "storage/silent_spans.h"
#include "storage/storage_layout.h"

namespace fsqt {
namespace {

// Opens a folder or file with what the desktop opens it with (a file manager, an image viewer).
class DesktopUrlOpener final : public footstation::UrlOpener {
public:
    bool OpenURL(const std::string& pathOrUrl) override {
        const QString text = QString::fromStdString(pathOrUrl);
        // A plain path has no "://" and needs fromLocalFile: parsed as a URL, the drive letter of
        // C:/data would become its scheme.
        const QUrl url = text.contains(QStringLiteral("://")) ? QUrl(text) : QUrl::fromLocalFile(text);
        return QDesktopServices::openUrl(url);
    }
};

// Tells the screen about a dialog's state when it changed; true when it did.
bool Changed(const DialogState& now, DialogState& published) {
    // Stores the new state as it reports the change, so a second call without a further change
    // returns false.
    if (now.shown == published.shown && now.error == published.error) return false;
    published.shown = now.shown;
    published.error = now.error;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- the list

VideoListPanelObject::VideoListPanelObject(QObject* parent)
    : ComponentObject(parent), urlOpener_(std::make_unique<DesktopUrlOpener>()) {
    panel_.jiaoPanel = this;
    panel_.urlOpener = urlOpener_.get();
}

VideoListPanelObject::~VideoListPanelObject() {
    // The scene may have destroyed linked objects first (the rows leave with the component).
    if (!rows_) {
        // rows_ is null here once the row model is destroyed, while panel_ still has its raw
        // pointers; they are cleared before Leave so that nothing reaches the dead model.
        panel_.item = nullptr;
        panel_.grid = nullptr;
    }
    Leave();
}

void VideoListPanelObject::setRows(ScreenRowModel* rows) {
    rows_ = rows;
    // One model serves the component both as the row template and as the grid that holds the rows.
    panel_.item = rows;
    panel_.grid = rows;
    emit linksChanged();
}

void VideoListPanelObject::setDeletePanel(DeletePanelObject* dialog) {
    deletePanel_ = dialog;
    panel_.itemDeletePanel = dialog ? &dialog->panel() : nullptr;
    emit linksChanged();
}

void VideoListPanelObject::setDataPanel(QObject* o) {
    dataPanel_ = o;
    auto* object = qobject_cast<ComponentObject*>(o);
    // The cast goes through the component, not the QML type, so any ComponentObject wrapping a
    // DataPanel fits; null or another kind of object leaves review null and the open callback
    // empty.
    footstation::DataPanel* review = object ? dynamic_cast<footstation::DataPanel*>(&object->component()) : nullptr;
    panel_.onOpenRecording = nullptr;
    if (review) panel_.onOpenRecording = [review](const std::string& name) { review->Init(name); };
    emit linksChanged();
}

void VideoListPanelObject::setJiaoPanel(QQuickItem* item) {
    jiaoPanel_ = item;
    emit linksChanged();
}

void VideoListPanelObject::setWeighingScaleCaptureUI(CaptureUIObject* c) {
    capture_ = c;
    panel_.WeighingScaleCaptureUI = c ? &c->ui() : nullptr;
    emit linksChanged();
}

void VideoListPanelObject::setVideoCapture(QObject* o) {
    videoCapture_ = o;
    auto* object = qobject_cast<ComponentObject*>(o);
    panel_.videoCapture = object ? dynamic_cast<const footstation::MyCapture*>(&object->component()) : nullptr;
    emit linksChanged();
}

// Reached through panel_.jiaoPanel, normally inside openRow or openRecording while opening_ holds
// the name. The flag is kept as well so that Visible has an answer when no page item is linked.
// The signal goes out even if the page was already visible, so opening a second recording is
// announced too.
void VideoListPanelObject::SetVisible(bool visible) {
    shownReview_ = visible;
    if (jiaoPanel_) jiaoPanel_->setVisible(visible);
    if (visible) emit opened(opening_);
}

void VideoListPanelObject::DropGoneLinks() {
    if (!videoCapture_) panel_.videoCapture = nullptr;
    if (!capture_) panel_.WeighingScaleCaptureUI = nullptr;
}

void VideoListPanelObject::Publish() {
    // Must come before RunningRecording, as the component's raw capture pointers may outlive the
    // captures.
    DropGoneLinks();
    if (rows_) rows_->Publish();
    const int n = count();
    if (n != shownCount_) {
        shownCount_ = n;
        emit countChanged();
    }
    const QString running = QString::fromStdString(panel_.RunningRecording());
    if (running != running_) {
        running_ = running;
        emit runningChanged();
    }
}

// Finds deletions by difference: with A, B, C listed before and A, C after, B is added. Names are
// only ever inserted, so comparing sizes is enough to tell whether anything new was noted.
void VideoListPanelObject::NoteDeleted(const std::vector<std::string>& before) {
    const std::set<std::string> after(panel_.fullNameList.begin(), panel_.fullNameList.end());
    const qsizetype was = deleted_.size();
    for (const std::string& name : before)
        if (!after.contains(name)) deleted_.insert(QString::fromStdString(name));
    if (deleted_.size() != was) emit deletedChanged();
}

bool VideoListPanelObject::has(const QString& name) const {
    const std::string n = name.toStdString();
    return std::find(panel_.fullNameList.begin(), panel_.fullNameList.end(), n) != panel_.fullNameList.end();
}

QVariantMap VideoListPanelObject::rowInfo(const QString& name) {
    const std::string n = name.toStdString();
    const std::filesystem::path video = footstation::StorageLayout::VideoFilePath(n);
    std::error_code ec;
    // The error_code overload keeps a missing or unreadable path from throwing; it counts as not
    // being a directory.
    const bool images = !video.empty() && std::filesystem::is_directory(video, ec);
    auto found = durations_.constFind(name);
    QString duration;
    if (found != durations_.constEnd()) {
        duration = *found;
    } else if (const std::optional<std::size_t> samples = footstation::DataFileSampleCount(n)) {
        // Only a duration that was found is cached; without a sample count the text stays empty
        // and the file is asked again on the next call.
        duration = QString::fromStdString(footstation::DurationText(*samples));
        durations_.insert(name, duration);
    }
    const std::string when = footstation::RecordingTimeText(n);
    // The spans whose samples the measures leave out (written when the capture ends: not cached).
    const std::string leftOut = footstation::LeftOutText(footstation::LoadSilentSpans(n));
    return {{QStringLiteral("when"), when.empty() ? name : QString::fromStdString(when)},
            {QStringLiteral("duration"), duration},
            {QStringLiteral("leftOut"), leftOut.empty() ? QString() : QStringLiteral("⚠ left out: ") + QString::fromStdString(leftOut)},
            {QStringLiteral("kind"), QString::fromStdString(footstation::RecordingKindText(images))}};
}

QVariantMap VideoListPanelObject::reviewNotice(const QString& name, const QString& loadError, const QString& running) const {
    // The empty-name check matters because running is also empty when nothing records, and two
    // empty strings would match. A recording in progress takes precedence over loadError.
    const bool recording = !name.isEmpty() && name == running;
    QString text;
    if (recording)
        text = QStringLiteral("This recording is being recorded: its data is saved when the recording stops. Open it again then.");
    else if (!loadError.isEmpty())
        text = QStringLiteral("The data of this recording cannot be read: ") + loadError;
    return {{QStringLiteral("text"), text}, {QStringLiteral("recording"), recording}};
}

void VideoListPanelObject::refresh() {
    panel_.Refresh();
    Publish();
}

void VideoListPanelObject::openRow(int row) {
    const auto& items = panel_.Items();
    if (row < 0 || static_cast<std::size_t>(row) >= items.size()) return;
    // Set before the call because SetVisible emits opened with it during OnOpenFile, and cleared
    // afterwards so that a later showing does not carry an old name.
    opening_ = QString::fromStdString(items[static_cast<std::size_t>(row)]->fullName);
    items[static_cast<std::size_t>(row)]->OnOpenFile();
    opening_.clear();
}

void VideoListPanelObject::openRecording(const QString& name) {
    if (name.isEmpty()) return;
    opening_ = name;
    panel_.OnOpenFile(name.toStdString());
    opening_.clear();
}

void VideoListPanelObject::deleteRow(int row) {
    const auto& items = panel_.Items();
    if (row < 0 || static_cast<std::size_t>(row) >= items.size()) return;
    items[static_cast<std::size_t>(row)]->OnDeleteFile();
    // Publishes the dialog at once, so the screen sees what the row's handler changed in it.
    if (deletePanel_) deletePanel_->Publish();
}

QString VideoListPanelObject::nameAt(int row) const {
    const auto& names = panel_.fullNameList;
    if (row < 0 || static_cast<std::size_t>(row) >= names.size()) return {};
    return QString::fromStdString(names[static_cast<std::size_t>(row)]);
}

// ---------------------------------------------------------------- the dialogs

void DeleteDialogObject::LinkDialog(footstation::SceneObject*& panel, footstation::Text*& errorText, footstation::VideoListPanel*& list) {
    // DialogState is both screen object and error text, so one object fills both pointers. For the
    // list, the address of the component's pointer is kept, which lets setListPanel and confirm
    // rewrite it later.
    panel = &dialog_;
    errorText = &dialog_;
    list_ = &list;
}

void DeleteDialogObject::setListPanel(VideoListPanelObject* l) {
    listPanel_ = l;
    if (list_) *list_ = l ? &l->panel() : nullptr;
    emit linksChanged();
}

void DeleteDialogObject::Publish() {
    // Asked first and on its own line: inside the || below it would be skipped whenever the dialog
    // had changed, leaving the derived state unrecorded and causing a second signal next time.
    const bool own = OwnStateChanged();
    if (Changed(dialog_, published_) || own) emit stateChanged();
}

void DeleteDialogObject::confirm() {
    // The list may be gone already when the scene is torn down.
    if (!listPanel_ && list_) *list_ = nullptr;
    // A copy, since the deletion may change the list that NoteDeleted compares it with.
    const std::vector<std::string> before = listPanel_ ? listPanel_->panel().fullNameList : std::vector<std::string>();
    if (listPanel_) listPanel_->DropGoneLinks();
    OnConfirm();
    if (listPanel_) {
        listPanel_->NoteDeleted(before);
        listPanel_->Publish();
    }
    Publish();
}

void DeleteDialogObject::cancel() {
    OnCancel();
    Publish();
}

DeletePanelObject::DeletePanelObject(QObject* parent) : DeleteDialogObject(parent) {
    // Called in the body because panel_ belongs to this class and does not exist yet while the
    // base constructor runs.
    LinkDialog(panel_.panel, panel_.errorText, panel_.listPanel);
}

// Leave is called here, while panel_ is alive and component() still resolves to this class; in a
// base destructor neither would hold.
DeletePanelObject::~DeletePanelObject() { Leave(); }

bool DeletePanelObject::OwnStateChanged() {
    if (publishedPath_ == panel_.GetDeletePath()) return false;
    publishedPath_ = panel_.GetDeletePath();
    return true;
}

void DeletePanelObject::open(const QString& name) {
    panel_.Open(name.toStdString());
    Publish();
}

AllDeletePanelObject::AllDeletePanelObject(QObject* parent) : DeleteDialogObject(parent) {
    LinkDialog(panel_.panel, panel_.errorText, panel_.listPanel);
}

AllDeletePanelObject::~AllDeletePanelObject() { Leave(); }

void AllDeletePanelObject::open() {
    panel_.OnAllOpenBtn();
    // Sent before Publish so that question and detail are re-read before the screen learns that
    // the dialog is shown.
    emit asked();
    Publish();
}

void AllDeletePanelObject::setSearch(const QString& s) {
    // Setting the same text again emits nothing, which keeps a two-way binding with a search field
    // from looping.
    if (s.toStdString() == panel_.subjectSearch) return;
    panel_.subjectSearch = s.toStdString();
    emit searchChanged();
}

}  // namespace fsqt
