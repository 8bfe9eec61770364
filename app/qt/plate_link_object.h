#pragma once
// The scene's foot-plate link (QML type WeighingScale): its settings, and the status that the
// screen shows for it (error, datagram rate, drop counts).

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "links/weighing_scale.h"
#include "qt/component_object.h"
#include "qt/link_status.h"

namespace fsqt {

class PlateLinkObject : public ComponentObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WeighingScale)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY settingsChanged)
    Q_PROPERTY(QString bindAddress READ bindAddress WRITE setBindAddress NOTIFY settingsChanged)
    Q_PROPERTY(QStringList acceptedSenders READ acceptedSenders WRITE setAcceptedSenders NOTIFY settingsChanged)
    Q_PROPERTY(int queueCapacity READ queueCapacity WRITE setQueueCapacity NOTIFY settingsChanged)
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
    Q_PROPERTY(int boundPort READ boundPort NOTIFY statusChanged)
    Q_PROPERTY(double rate READ rate NOTIFY statusChanged)
    Q_PROPERTY(bool live READ live NOTIFY statusChanged)
    Q_PROPERTY(double receivedCount READ receivedCount NOTIFY statusChanged)
    Q_PROPERTY(double droppedCount READ droppedCount NOTIFY statusChanged)
    Q_PROPERTY(double rejectedSenderCount READ rejectedSenderCount NOTIFY statusChanged)
    Q_PROPERTY(double failedCount READ failedCount NOTIFY statusChanged)

public:
    explicit PlateLinkObject(QObject* parent = nullptr) : ComponentObject(parent) {}
    ~PlateLinkObject() override { Leave(); }

    fs::WeighingScale& link() { return link_; }
    fs::Component& component() override { return link_; }
    void Publish() override;

    int port() const { return link_.port; }
    void setPort(int p);
    QString bindAddress() const { return QString::fromStdString(link_.bindAddress); }
    void setBindAddress(const QString& a);
    QStringList acceptedSenders() const;
    void setAcceptedSenders(const QStringList& nets);
    int queueCapacity() const { return static_cast<int>(link_.queueCapacity); }
    void setQueueCapacity(int n);

    QString error() const { return status_.error(); }
    int boundPort() const { return link_.BoundPort(); }
    double rate() const { return status_.rate(); }
    bool live() const { return status_.live(); }
    double receivedCount() const { return static_cast<double>(link_.ReceivedCount()); }
    double droppedCount() const { return static_cast<double>(link_.DroppedCount()); }
    double rejectedSenderCount() const { return static_cast<double>(link_.RejectedSenderCount()); }
    double failedCount() const { return static_cast<double>(link_.FailedCount()); }

signals:
    void settingsChanged();
    void statusChanged();

private:
    fs::WeighingScale link_;
    LinkStatusProbe status_;
};

}  // namespace fsqt
