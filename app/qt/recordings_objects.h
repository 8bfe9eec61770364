#pragma once
// The scene's recordings list and its two delete dialogs:
//
//   QML type         component        links                                  state for the screen
//   VideoListPanel   VideoListPanel   rows (ScreenRowModel: the rows and     count; opened(name) when a
//                                     their template), deletePanel,          recording is opened for
//                                     dataPanel (the review's component      review
//                                     object), jiaoPanel (the review page),
//                                     weighingScaleCaptureUI
//   DeletePanel      DeletePanel      listPanel                              shown, deletePath, error
//   AllDeletePanel   AllDeletePanel   listPanel                              shown, error
//
// The dialogs' own screen objects and error texts are these objects: QML binds a dialog's
// visibility to `shown` and its message to `error`.

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <vector>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "platform/scene_object.h"
#include "platform/url_opener.h"
#include "platform/widgets.h"
#include "qt/capture_ui_object.h"
#include "qt/component_object.h"
#include "qt/screen_row_model.h"
#include "recordings/all_delete_panel.h"
#include "recordings/delete_panel.h"
#include "recordings/video_list_panel.h"

namespace fsqt {

class DeletePanelObject;
class VideoListPanelObject;

// A dialog's screen object and error text as published state.
class DialogState : public footstation::SceneObject, public footstation::Text {
public:
    bool Visible() const override { return shown; }
    void SetVisible(bool visible) override { shown = visible; }
    const std::string& GetText() const override { return error; }
    void SetText(std::string text) override { error = std::move(text); }
    bool shown = false;
    std::string error;
};

class VideoListPanelObject : public ComponentObject, private footstation::SceneObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(VideoListPanel)
    Q_PROPERTY(fsqt::ScreenRowModel* rows READ rows WRITE setRows NOTIFY linksChanged)
    Q_PROPERTY(fsqt::DeletePanelObject* deletePanel READ deletePanel WRITE setDeletePanel NOTIFY linksChanged)
    Q_PROPERTY(QObject* dataPanel READ dataPanel WRITE setDataPanel NOTIFY linksChanged)
    Q_PROPERTY(QQuickItem* jiaoPanel READ jiaoPanel WRITE setJiaoPanel NOTIFY linksChanged)
    Q_PROPERTY(fsqt::CaptureUIObject* weighingScaleCaptureUI READ weighingScaleCaptureUI WRITE setWeighingScaleCaptureUI NOTIFY linksChanged)
    // The scene's video capture (MyCapture): the recording it makes is in use from its start.
    Q_PROPERTY(QObject* videoCapture READ videoCapture WRITE setVideoCapture NOTIFY linksChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The recording being made now (its files are left alone by the deletions); "" when none.
    Q_PROPERTY(QString runningRecording READ runningRecording NOTIFY runningChanged)
    // Recordings deleted since start-up (wasDeleted tells which).
    Q_PROPERTY(int deletedCount READ deletedCount NOTIFY deletedChanged)

public:
    explicit VideoListPanelObject(QObject* parent = nullptr);
    ~VideoListPanelObject() override;

    footstation::VideoListPanel& panel() { return panel_; }
    footstation::Component& component() override { return panel_; }
    void Publish() override;

    ScreenRowModel* rows() const { return rows_; }
    void setRows(ScreenRowModel* rows);
    DeletePanelObject* deletePanel() const { return deletePanel_; }
    void setDeletePanel(DeletePanelObject* dialog);
    QObject* dataPanel() const { return dataPanel_; }
    // Any component object of the scene whose component is the review (footstation::DataPanel).
    void setDataPanel(QObject* o);
    QQuickItem* jiaoPanel() const { return jiaoPanel_; }
    void setJiaoPanel(QQuickItem* item);
    CaptureUIObject* weighingScaleCaptureUI() const { return capture_; }
    void setWeighingScaleCaptureUI(CaptureUIObject* c);
    QObject* videoCapture() const { return videoCapture_; }
    void setVideoCapture(QObject* o);
    int count() const { return static_cast<int>(panel_.fullNameList.size()); }
    QString runningRecording() const { return running_; }
    int deletedCount() const { return static_cast<int>(deleted_.size()); }
    // Takes note of the recordings that a deletion removed from the list (`before`: the names listed before it).
    void NoteDeleted(const std::vector<std::string>& before);
    // Unlinks the captures the scene has destroyed already.
    void DropGoneLinks();

    // Public operations for the scene's controls.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openRow(int row);
    // Opens the recording `name` (its base name) in the review as a row's ▶ does: one without a
    // video, an imported one, too.
    Q_INVOKABLE void openRecording(const QString& name);
    Q_INVOKABLE void deleteRow(int row);
    Q_INVOKABLE QString nameAt(int row) const;
    Q_INVOKABLE bool has(const QString& name) const;
    Q_INVOKABLE bool wasDeleted(const QString& name) const { return deleted_.contains(name); }
    // What a row's line shows of the recording `name`: when (date and time from the name),
    // duration (from its data file; "" without one), kind ("video", "3D images") and leftOut: the
    // spans the measures leave out, a plate silent or damaged, with their times ("⚠ left out: left
    // plate silent 12.00 s – 18.40 s (320 samples)"; "" when none).
    Q_INVOKABLE QVariantMap rowInfo(const QString& name);
    // What the review says when it could not load the recording `name` (`loadError`: the loader's
    // reason, "" when it loaded): {text, recording}. The recording in progress (`running`, this
    // list's runningRecording) is "being recorded", its data saved when it stops (recording true);
    // another recording's data "cannot be read". Empty text without an error.
    Q_INVOKABLE QVariantMap reviewNotice(const QString& name, const QString& loadError, const QString& running) const;

signals:
    void linksChanged();
    void countChanged();
    void runningChanged();
    void deletedChanged();
    // A recording was opened for review (the review panel was shown): the scene shows its page.
    void opened(const QString& name);

private:
    // footstation::SceneObject: the review panel, as jiaoPanel.
    bool Visible() const override { return jiaoPanel_ ? jiaoPanel_->isVisible() : shownReview_; }
    void SetVisible(bool visible) override;

    footstation::VideoListPanel panel_;
    QPointer<ScreenRowModel> rows_;
    QPointer<DeletePanelObject> deletePanel_;
    QPointer<QObject> dataPanel_;
    QPointer<QQuickItem> jiaoPanel_;
    QPointer<CaptureUIObject> capture_;
    QPointer<QObject> videoCapture_;
    std::unique_ptr<footstation::UrlOpener> urlOpener_;
    bool shownReview_ = false;
    QString opening_;  // the name being opened, for `opened`
    int shownCount_ = 0;
    QString running_;
    QSet<QString> deleted_;
    QHash<QString, QString> durations_;  // found so far, by name: a saved data file does not change
};

// What both delete dialogs share: the list they refresh, and their visibility and error as state.
class DeleteDialogObject : public ComponentObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(fsqt::VideoListPanelObject* listPanel READ listPanel WRITE setListPanel NOTIFY linksChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)

public:
    explicit DeleteDialogObject(QObject* parent = nullptr) : ComponentObject(parent) {}

    void Publish() override;

    VideoListPanelObject* listPanel() const { return listPanel_; }
    void setListPanel(VideoListPanelObject* l);
    bool shown() const { return dialog_.shown; }
    QString error() const { return QString::fromStdString(dialog_.error); }

    // The dialog's confirm and cancel controls.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

signals:
    void linksChanged();
    void stateChanged();

protected:
    // Links the component's dialog object, error text and list (call from the constructor).
    void LinkDialog(footstation::SceneObject*& panel, footstation::Text*& errorText, footstation::VideoListPanel*& list);
    virtual void OnConfirm() = 0;
    virtual void OnCancel() = 0;
    // State of the derived dialog that the screen shows too; true when it changed since last asked.
    virtual bool OwnStateChanged() { return false; }

    DialogState dialog_;

private:
    footstation::VideoListPanel** list_ = nullptr;
    QPointer<VideoListPanelObject> listPanel_;
    DialogState published_;  // what the screen was last told
};

class DeletePanelObject : public DeleteDialogObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DeletePanel)
    Q_PROPERTY(QString deletePath READ deletePath NOTIFY stateChanged)

public:
    explicit DeletePanelObject(QObject* parent = nullptr);
    ~DeletePanelObject() override;

    footstation::DeletePanel& panel() { return panel_; }
    footstation::Component& component() override { return panel_; }
    QString deletePath() const { return QString::fromStdString(panel_.GetDeletePath()); }

    Q_INVOKABLE void open(const QString& name);

private:
    void OnConfirm() override { panel_.OnDeleteBtn(); }
    void OnCancel() override { panel_.OnCancelBtn(); }
    bool OwnStateChanged() override;

    footstation::DeletePanel panel_;
    std::string publishedPath_;
};

class AllDeletePanelObject : public DeleteDialogObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AllDeletePanel)
    // The list's subject search: Delete all deletes what the list shows.
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // What the dialog asks and says, set when it opens ("Delete the 6 recordings of P-001?").
    Q_PROPERTY(QString question READ question NOTIFY asked)
    Q_PROPERTY(QString detail READ detail NOTIFY asked)

public:
    explicit AllDeletePanelObject(QObject* parent = nullptr);
    ~AllDeletePanelObject() override;

    QString search() const { return QString::fromStdString(panel_.subjectSearch); }
    void setSearch(const QString& s);
    QString question() const { return QString::fromStdString(panel_.question); }
    QString detail() const { return QString::fromStdString(panel_.detail); }

    footstation::AllDeletePanel& panel() { return panel_; }
    footstation::Component& component() override { return panel_; }

    Q_INVOKABLE void open();

private:
    void OnConfirm() override { panel_.OnAllDeleteBtn(); }
    void OnCancel() override { panel_.OnAllCancelBtn(); }

    footstation::AllDeletePanel panel_;

signals:
    void searchChanged();
    void asked();
};

}  // namespace fsqt
