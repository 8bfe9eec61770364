#include "qt/plate_link_object.h"

#include "core/frame_loop.h"

namespace fsqt {
namespace {
// The status is refreshed four times a second: fast enough to read, calm enough to look at.
constexpr double kStatusPeriod = 0.25;
// A link that delivered nothing for this long is shown as silent.
constexpr double kSilentAfter = 1.0;
}  // namespace

void PlateLinkObject::setPort(int p) {
    if (p == link_.port) return;
    link_.port = p;
    emit settingsChanged();
}

void PlateLinkObject::setBindAddress(const QString& a) {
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
    const fs::FrameLoop* loop = link_.Loop();
    if (!loop) return;
    const QString error = QString::fromStdString(link_.error);
    bool changed = error != error_;
    error_ = error;
    const double now = loop->UnscaledTime();
    if (now >= nextSample_) {
        nextSample_ = now + kStatusPeriod;
        meter_.Sample(now, link_.ReceivedCount());
        rate_ = meter_.PerSecond();
        live_ = meter_.ArrivedWithin(kSilentAfter);
        changed = true;
    }
    if (changed) emit statusChanged();
}

}  // namespace fsqt
