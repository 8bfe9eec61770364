#include "qt/plate_link_object.h"

#include "core/frame_loop.h"

namespace fsqt {
void PlateLinkObject::setPort(int p) {
    if (p == link_.port) return;
    link_.port = p;
    emit settingsChanged();
}

void PlateLinkObject::setBindAddress(const QString& a) {
    if (a.toStdString() == link_.bindAddress) return;
    link_.bindAddress = a.toStdString();
    emit settingsChanged();
}

QStringList PlateLinkObject::acceptedSenders() const {
    QStringList out;
    for (const auto& n : link_.acceptedSenders) out << QString::fromStdString(n);
    return out;
}

void PlateLinkObject::setAcceptedSenders(const QStringList& nets) {
    link_.acceptedSenders.clear();
    for (const QString& n : nets) link_.acceptedSenders.push_back(n.toStdString());
    emit settingsChanged();
}

void PlateLinkObject::setQueueCapacity(int n) {
    link_.queueCapacity = static_cast<std::size_t>(n < 1 ? 1 : n);
    emit settingsChanged();
}

void PlateLinkObject::Publish() {
    if (const fs::FrameLoop* loop = link_.Loop(); loop && status_.Update(loop->UnscaledTime(), link_.ReceivedCount(), link_.error))
        emit statusChanged();
}

}  // namespace fsqt
