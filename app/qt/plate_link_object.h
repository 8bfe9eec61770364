/*
 * Gives QML the settings of a footstation::WeighingScale that this object holds by value. The
 * plate name, the one-device switch and the queue capacity are read straight from the link, while
 * the bind address goes through LinkObject, which is handed pointers to the link's fields and
 * reaches the link itself through the virtual component().
 */
#pragma once
// The scene's foot-plate link (QML type WeighingScale): its settings; its status is LinkObject's.

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "links/weighing_scale.h"
#include "qt/link_object.h"

namespace fsqt {

class PlateLinkObject : public LinkObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WeighingScale)
    Q_PROPERTY(QString bindAddress READ bindAddress WRITE setBindAddress NOTIFY settingsChanged)
    Q_PROPERTY(int queueCapacity READ queueCapacity WRITE setQueueCapacity NOTIFY settingsChanged)
    Q_PROPERTY(QString plateName READ plateName WRITE setPlateName NOTIFY settingsChanged)
    Q_PROPERTY(bool oneDevice READ oneDevice WRITE setOneDevice NOTIFY settingsChanged)

public:
    // The pointers stay valid for as long as link_ lives, because it is a member and not a
    // separate allocation.
    explicit PlateLinkObject(QObject* parent = nullptr) : LinkObject(parent) {
        SetSettings({&link_.port, &link_.acceptedSenders, &link_.expectedSender, &link_.bindAddress, &link_.Receiver(),
                     &link_.error});
    }
    // Leave() runs here because link_ is destroyed before the LinkObject part, and in the base
    // destructor the virtual calls no longer reach this class.
    ~PlateLinkObject() override { Leave(); }

    footstation::WeighingScale& link() { return link_; }
    footstation::Component& component() override { return link_; }

    QString bindAddress() const { return BindAddress(); }
    void setBindAddress(const QString& a) { SetBindAddress(a); }
    QString plateName() const { return QString::fromStdString(link_.plateName); }
    void setPlateName(const QString& n) {
        link_.plateName = n.toStdString();
        emit settingsChanged();
    }
    bool oneDevice() const { return link_.oneDevicePerPlate; }
    void setOneDevice(bool on) {
        link_.oneDevicePerPlate = on;
        emit settingsChanged();
    }
    int queueCapacity() const { return static_cast<int>(link_.queueCapacity); }
    void setQueueCapacity(int n);

    std::uint64_t Dropped() const override { return link_.DroppedCount(); }
    std::string Warning() const override { return link_.SenderConflict(); }

private:
    footstation::WeighingScale link_;
};

}  // namespace fsqt
