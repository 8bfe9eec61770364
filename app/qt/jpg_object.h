#pragma once
// The scene's animated-JPG capture (QML type JPG): owns the station's JPG with the media
// recorder's JPEG-sequence writers and the desktop's URL opener. `cam` is the ItemCamera of the
// view to record, `videoListPanel` the recordings list refreshed when a recording is saved;
// startRecording()/stopRecording() are for the scene's controls; the state is published after
// every frame, and `saved` is raised with the folder of each finished recording. A capture whose
// view leaves the screen (the review page closed) is stopped and saved.

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "qt/component_object.h"
#include "qt/item_camera.h"
#include "qt/qt_url_opener.h"
#include "qt/recordings_objects.h"
#include "recordings/jpg.h"

namespace fsqt {

class JpgObject : public ComponentObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(JPG)
    Q_PROPERTY(fsqt::ItemCamera* cam READ cam WRITE setCam NOTIFY linksChanged)
    Q_PROPERTY(fsqt::VideoListPanelObject* videoListPanel READ videoListPanel WRITE setVideoListPanel NOTIFY linksChanged)
    Q_PROPERTY(int imageWidth READ imageWidth WRITE setImageWidth NOTIFY settingsChanged)
    Q_PROPERTY(int imageHeight READ imageHeight WRITE setImageHeight NOTIFY settingsChanged)
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool isPhoto READ isPhoto NOTIFY stateChanged)
    Q_PROPERTY(bool finishing READ finishing NOTIFY stateChanged)
    // Images taken so far; after a failed write, the images saved.
    Q_PROPERTY(int imagesTaken READ imagesTaken NOTIFY stateChanged)
    // A write of the running capture failed: nothing more is saved.
    Q_PROPERTY(bool writeFailed READ writeFailed NOTIFY stateChanged)
    Q_PROPERTY(QString lastSaved READ lastSaved NOTIFY stateChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY stateChanged)

public:
    explicit JpgObject(QObject* parent = nullptr);
    ~JpgObject() override;

    footstation::JPG& jpg() { return jpg_; }
    footstation::Component& component() override { return jpg_; }
    void Publish() override;
    void Joining(Station& station) override;
    // Replaces the desktop's opener (tests: a headless one); null puts the desktop's back.
    void SetUrlOpener(footstation::UrlOpener* opener) { jpg_.urlOpener = opener ? opener : &desktopOpener_; }

    ItemCamera* cam() const { return cam_; }
    void setCam(ItemCamera* c);
    VideoListPanelObject* videoListPanel() const { return list_; }
    void setVideoListPanel(VideoListPanelObject* l);
    int imageWidth() const { return jpg_.imageWidth; }
    void setImageWidth(int w);
    int imageHeight() const { return jpg_.imageHeight; }
    void setImageHeight(int h);
    // False in a build without the media libraries: the control then says so.
    bool available() const { return jpg_.mediaRecorder != nullptr; }
    bool isPhoto() const { return jpg_.isPhoto; }
    bool finishing() const { return jpg_.Finishing() > 0; }
    int imagesTaken() const;
    bool writeFailed() const;
    QString lastSaved() const { return QString::fromStdString(jpg_.lastSaved); }
    QString lastError() const { return QString::fromStdString(jpg_.lastError); }

    Q_INVOKABLE void startRecording() { jpg_.StartRecording(); }
    Q_INVOKABLE void stopRecording() { jpg_.StopRecording(); }

signals:
    void linksChanged();
    void settingsChanged();
    void stateChanged();
    void saved(const QString& folder);

private:
    footstation::JPG jpg_;
    std::unique_ptr<footstation::MediaRecorder> media_;
    QtUrlOpener desktopOpener_;
    ItemCamera* cam_ = nullptr;
    QPointer<VideoListPanelObject> list_;

    struct Shown {
        bool isPhoto = false;
        bool finishing = false;
        int imagesTaken = 0;
        bool writeFailed = false;
        std::string lastSaved;
        std::string lastError;
        bool operator==(const Shown&) const = default;
    } shown_;
};

}  // namespace fsqt
