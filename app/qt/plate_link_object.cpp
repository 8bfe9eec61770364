#include "qt/plate_link_object.h"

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

QStringList PlateLinkObject::acceptedSenders() const { return ToQt(link_.acceptedSenders); }

void PlateLinkObject::setAcceptedSenders(const QStringList& nets) {
    link_.acceptedSenders = FromQt(nets);
    emit settingsChanged();
}

void PlateLinkObject::setQueueCapacity(int n) {
    link_.queueCapacity = static_cast<std::size_t>(n < 1 ? 1 : n);
    emit settingsChanged();
}

}  // namespace fsqt
