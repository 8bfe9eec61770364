/*
 * Turns a link's running counters into what the screen shows, and writes edited settings back into
 * the link. Publish() compares the count, the silence and the warning with what it kept from
 * earlier frames; the status signal also comes with each new rate sample. The setters write
 * through the pointers in settings_, so a derived object must have called SetSettings() first.
 */
#include "qt/link_object.h"

#include "core/frame_loop.h"
#include "qt/station.h"

namespace fsqt {

void LinkObject::Publish() {
    const footstation::FrameLoop* loop = component().Loop();
    if (!loop) return;
    const double now = loop->UnscaledTime();
    const std::uint64_t count = Received();
    // The arrival is dated by the frame that sees the count move: going from 7 to 9 between two
    // frames sets lastArrival_ once, to this frame's time.
    if (count != lastCount_) {
        lastCount_ = count;
        lastArrival_ = now;
    }
    // -1.0 stands for "no datagram yet", which keeps it apart from an age of 0.
    const bool stale = silence_.Silent(lastArrival_ < 0 ? -1.0 : now - lastArrival_);
    if (stale != stale_) {
        stale_ = stale;
        emit staleChanged();
    }
    if (status_.Update(now, count, Error())) emit statusChanged();
    const QString warning = QString::fromStdString(Warning());
    if (warning != warning_) {
        warning_ = warning;
        emit warningChanged();
    }
}

void LinkObject::Joining(Station& station) { silence_ = station.installation().settings().plateSilence; }

void LinkObject::setPort(int p) {
    if (p == *settings_.port) return;
    *settings_.port = p;
    emit settingsChanged();
}

void LinkObject::setAcceptedSenders(const QStringList& nets) {
    *settings_.acceptedSenders = FromQt(nets);
    emit settingsChanged();
}

void LinkObject::setExpectedSender(const QString& a) {
    *settings_.expectedSender = a.toStdString();
    emit settingsChanged();
}

void LinkObject::SetBindAddress(const QString& a) {
    if (a.toStdString() == *settings_.bindAddress) return;
    *settings_.bindAddress = a.toStdString();
    emit settingsChanged();
}

QStringList LinkObject::ToQt(const std::vector<std::string>& list) {
    QStringList out;
    for (const auto& s : list) out << QString::fromStdString(s);
    return out;
}

std::vector<std::string> LinkObject::FromQt(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
}

}  // namespace fsqt
