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
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY settingsChanged)
    Q_PROPERTY(QString bindAddress READ bindAddress WRITE setBindAddress NOTIFY settingsChanged)
    Q_PROPERTY(QStringList acceptedSenders READ acceptedSenders WRITE setAcceptedSenders NOTIFY settingsChanged)
    Q_PROPERTY(QString expectedSender READ expectedSender WRITE setExpectedSender NOTIFY settingsChanged)
    Q_PROPERTY(int queueCapacity READ queueCapacity WRITE setQueueCapacity NOTIFY settingsChanged)
    Q_PROPERTY(QString plateName READ plateName WRITE setPlateName NOTIFY settingsChanged)

public:
    explicit PlateLinkObject(QObject* parent = nullptr) : LinkObject(parent) {}
    ~PlateLinkObject() override { Leave(); }

    fs::WeighingScale& link() { return link_; }
    fs::Component& component() override { return link_; }

    int port() const { return link_.port; }
    void setPort(int p);
    QString bindAddress() const { return QString::fromStdString(link_.bindAddress); }
    void setBindAddress(const QString& a);
    QStringList acceptedSenders() const;
    void setAcceptedSenders(const QStringList& nets);
    QString expectedSender() const { return QString::fromStdString(link_.expectedSender); }
    void setExpectedSender(const QString& a) {
        link_.expectedSender = a.toStdString();
        emit settingsChanged();
    }
    QString plateName() const { return QString::fromStdString(link_.plateName); }
    void setPlateName(const QString& n) {
        link_.plateName = n.toStdString();
        emit settingsChanged();
    }
    int queueCapacity() const { return static_cast<int>(link_.queueCapacity); }
    void setQueueCapacity(int n);

    int boundPort() const override { return link_.BoundPort(); }
    std::uint64_t Received() const override { return link_.ReceivedCount(); }
    std::uint64_t Dropped() const override { return link_.DroppedCount(); }
    std::uint64_t Rejected() const override { return link_.RejectedSenderCount(); }
    std::uint64_t Failed() const override { return link_.FailedCount(); }
    std::uint64_t KernelDropped() const override { return link_.KernelDroppedCount(); }
    const std::string& Error() const override { return link_.error; }
    std::string Warning() const override { return link_.SenderConflict(); }

signals:
    void settingsChanged();

private:
    fs::WeighingScale link_;
};

}  // namespace fsqt
