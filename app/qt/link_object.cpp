#include "qt/link_object.h"

#include "core/frame_loop.h"

namespace fsqt {

void LinkObject::Publish() {
    const fs::FrameLoop* loop = component().Loop();
    if (loop && status_.Update(loop->UnscaledTime(), Received(), Error())) emit statusChanged();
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
