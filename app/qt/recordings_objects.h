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

#include <QPointer>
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
class DialogState : public fs::SceneObject, public fs::Text {
public:
    bool Visible() const override { return shown; }
    void SetVisible(bool visible) override { shown = visible; }
    const std::string& GetText() const override { return error; }
    void SetText(std::string text) override { error = std::move(text); }
    bool shown = false;
    std::string error;
};

class VideoListPanelObject : public ComponentObject, private fs::SceneObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(VideoListPanel)
    Q_PROPERTY(fsqt::ScreenRowModel* rows READ rows WRITE setRows NOTIFY linksChanged)
    Q_PROPERTY(fsqt::DeletePanelObject* deletePanel READ deletePanel WRITE setDeletePanel NOTIFY linksChanged)
    Q_PROPERTY(QObject* dataPanel READ dataPanel WRITE setDataPanel NOTIFY linksChanged)
    Q_PROPERTY(QQuickItem* jiaoPanel READ jiaoPanel WRITE setJiaoPanel NOTIFY linksChanged)
    Q_PROPERTY(fsqt::CaptureUIObject* weighingScaleCaptureUI READ weighingScaleCaptureUI WRITE setWeighingScaleCaptureUI NOTIFY linksChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit VideoListPanelObject(QObject* parent = nullptr);
    ~VideoListPanelObject() override;

    fs::VideoListPanel& panel() { return panel_; }
    fs::Component& component() override { return panel_; }
    void Publish() override;

    ScreenRowModel* rows() const { return rows_; }
    void setRows(ScreenRowModel* rows);
    DeletePanelObject* deletePanel() const { return deletePanel_; }
    void setDeletePanel(DeletePanelObject* dialog);
    QObject* dataPanel() const { return dataPanel_; }
    // Any component object of the scene whose component is the review (fs::DataPanel).
    void setDataPanel(QObject* o);
    QQuickItem* jiaoPanel() const { return jiaoPanel_; }
    void setJiaoPanel(QQuickItem* item);
    CaptureUIObject* weighingScaleCaptureUI() const { return capture_; }
    void setWeighingScaleCaptureUI(CaptureUIObject* c);
    int count() const { return static_cast<int>(panel_.fullNameList.size()); }

    // Public operations for the scene's controls.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openRow(int row);
    Q_INVOKABLE void deleteRow(int row);
    Q_INVOKABLE QString nameAt(int row) const;

signals:
    void linksChanged();
    void countChanged();
    // A recording was opened for review (the review panel was shown): the scene shows its page.
    void opened(const QString& name);

private:
    // fs::SceneObject: the review panel, as jiaoPanel.
    bool Visible() const override { return jiaoPanel_ ? jiaoPanel_->isVisible() : shownReview_; }
    void SetVisible(bool visible) override;

    fs::VideoListPanel panel_;
    QPointer<ScreenRowModel> rows_;
    QPointer<DeletePanelObject> deletePanel_;
    QPointer<QObject> dataPanel_;
    QPointer<QQuickItem> jiaoPanel_;
    QPointer<CaptureUIObject> capture_;
    std::unique_ptr<fs::UrlOpener> urlOpener_;
    bool shownReview_ = false;
    QString opening_;  // the name being opened, for `opened`
    int shownCount_ = 0;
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
    void LinkDialog(fs::SceneObject*& panel, fs::Text*& errorText, fs::VideoListPanel*& list);
    virtual void OnConfirm() = 0;
    virtual void OnCancel() = 0;
    // State of the derived dialog that the screen shows too; true when it changed since last asked.
    virtual bool OwnStateChanged() { return false; }

    DialogState dialog_;

private:
    fs::VideoListPanel** list_ = nullptr;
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

    fs::DeletePanel& panel() { return panel_; }
    fs::Component& component() override { return panel_; }
    QString deletePath() const { return QString::fromStdString(panel_.GetDeletePath()); }

    Q_INVOKABLE void open(const QString& name);

private:
    void OnConfirm() override { panel_.OnDeleteBtn(); }
    void OnCancel() override { panel_.OnCancelBtn(); }
    bool OwnStateChanged() override;

    fs::DeletePanel panel_;
    std::string publishedPath_;
};

class AllDeletePanelObject : public DeleteDialogObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AllDeletePanel)

public:
    explicit AllDeletePanelObject(QObject* parent = nullptr);
    ~AllDeletePanelObject() override;

    fs::Component& component() override { return panel_; }

    Q_INVOKABLE void open();

private:
    void OnConfirm() override { panel_.OnAllDeleteBtn(); }
    void OnCancel() override { panel_.OnAllCancelBtn(); }

    fs::AllDeletePanel panel_;
};

}  // namespace fsqt
