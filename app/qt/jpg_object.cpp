#include "qt/jpg_object.h"

#include "qt/station.h"

#ifdef FOOTSTATION_HAVE_MEDIA
#include "media/jpeg_sequence_writer.h"
#endif

namespace fsqt {

JpgObject::JpgObject(QObject* parent) : ComponentObject(parent) {
    jpg_.name = "JPG";
#ifdef FOOTSTATION_HAVE_MEDIA
    media_ = std::make_unique<footstation::JpegMediaRecorder>();
#endif
    jpg_.mediaRecorder = media_.get();
    jpg_.urlOpener = &desktopOpener_;
}

JpgObject::~JpgObject() { Leave(); }

void JpgObject::setCam(ItemCamera* c) {
    cam_ = c;
    jpg_.cam = c;
    emit linksChanged();
}

void JpgObject::setVideoListPanel(VideoListPanelObject* l) {
    if (list_) disconnect(list_, &QObject::destroyed, this, nullptr);
    list_ = l;
    jpg_.videoListPanel = l ? &l->panel() : nullptr;
    // A list that goes first must not be refreshed afterwards.
    if (l) connect(l, &QObject::destroyed, this, [this] { jpg_.videoListPanel = nullptr; });
    emit linksChanged();
}

void JpgObject::setImageWidth(int w) {
    jpg_.imageWidth = w;
    emit settingsChanged();
}

void JpgObject::setImageHeight(int h) {
    jpg_.imageHeight = h;
    emit settingsChanged();
}

int JpgObject::imagesTaken() const {
    if (!jpg_.isPhoto || !jpg_.cameraInput) return 0;
    // After a failed write the count stops at the images on the disk.
    if (jpg_.recorder && jpg_.recorder->Failed()) return static_cast<int>(jpg_.recorder->ImagesWritten());
    return static_cast<int>(jpg_.cameraInput->ImagesRequested());
}

bool JpgObject::writeFailed() const { return jpg_.isPhoto && jpg_.recorder && jpg_.recorder->Failed(); }

void JpgObject::Joining(Station& station) { jpg_.session = &station.recordingSession(); }

void JpgObject::Publish() {
    // A capture whose view is no longer on the screen (its page was left) stops and is saved.
    if (jpg_.isPhoto && cam_ && cam_->item() && !cam_->item()->isVisible()) jpg_.StopRecording();
    const Shown now{isPhoto(), finishing(), imagesTaken(), writeFailed(), jpg_.lastSaved, jpg_.lastError};
    if (now == shown_) return;
    const bool newlySaved = now.lastSaved != shown_.lastSaved && !now.lastSaved.empty();
    shown_ = now;
    emit stateChanged();
    if (newlySaved) emit saved(lastSaved());
}

}  // namespace fsqt
