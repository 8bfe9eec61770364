#pragma once
// What the scene's device links share (the plate links and the mat links): the status that the
// screen shows for a link, with its error, whether datagrams arrive and at what rate, and its
// counters; and the settings every link has: its port, its accepted and its expected senders, and
// the address it binds (named as each link's type names it: bindAddress, ip).

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <string>
#include <vector>

#include "core/plate_silence.h"
#include "links/udp_receiver.h"
#include "qt/component_object.h"
#include "qt/link_status.h"

namespace fsqt {

class LinkObject : public ComponentObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
    Q_PROPERTY(int boundPort READ boundPort NOTIFY statusChanged)
    Q_PROPERTY(double rate READ rate NOTIFY statusChanged)
    Q_PROPERTY(bool live READ live NOTIFY staleChanged)
    Q_PROPERTY(double receivedCount READ receivedCount NOTIFY statusChanged)
    Q_PROPERTY(double droppedCount READ droppedCount NOTIFY statusChanged)
    Q_PROPERTY(double rejectedSenderCount READ rejectedSenderCount NOTIFY statusChanged)
    Q_PROPERTY(double failedCount READ failedCount NOTIFY statusChanged)
    Q_PROPERTY(double kernelDroppedCount READ kernelDroppedCount NOTIFY statusChanged)
    // What the operator should know while the link works ("two devices send to the left plate's
    // port: …"); empty when nothing.
    Q_PROPERTY(QString warning READ warning NOTIFY warningChanged)
    // True while the device has sent nothing for the installation's plate-silence time (and
    // before its first datagram): what the screen shows of it is old. Checked every frame, so it
    // clears with the first frame after the next datagram. `live` is its opposite, at once.
    Q_PROPERTY(bool stale READ stale NOTIFY staleChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY settingsChanged)
    Q_PROPERTY(QStringList acceptedSenders READ acceptedSenders WRITE setAcceptedSenders NOTIFY settingsChanged)
    Q_PROPERTY(QString expectedSender READ expectedSender WRITE setExpectedSender NOTIFY settingsChanged)

public:
    explicit LinkObject(QObject* parent = nullptr) : ComponentObject(parent) {}

    int port() const { return *settings_.port; }
    void setPort(int p);
    QStringList acceptedSenders() const { return ToQt(*settings_.acceptedSenders); }
    void setAcceptedSenders(const QStringList& nets);
    QString expectedSender() const { return QString::fromStdString(*settings_.expectedSender); }
    void setExpectedSender(const QString& a);

    void Publish() override;

    void Joining(Station& station) override;

    QString error() const { return status_.error(); }
    QString warning() const { return warning_; }
    bool stale() const { return stale_; }
    double rate() const { return status_.rate(); }
    bool live() const { return !stale_; }
    int boundPort() const { return settings_.receiver->BoundPort(); }
    // What the link delivered (datagrams or frames), and what it dropped, as running counts.
    std::uint64_t Received() const { return settings_.receiver->Delivered(); }
    virtual std::uint64_t Dropped() const = 0;  // by the link's own queue
    std::uint64_t Rejected() const { return settings_.receiver->RejectedSender(); }
    std::uint64_t Failed() const { return settings_.receiver->Failed(); }
    std::uint64_t KernelDropped() const { return settings_.receiver->KernelDropped(); }
    const std::string& Error() const { return *settings_.error; }
    virtual std::string Warning() const { return {}; }
    double receivedCount() const { return static_cast<double>(Received()); }
    double droppedCount() const { return static_cast<double>(Dropped()); }
    double rejectedSenderCount() const { return static_cast<double>(Rejected()); }
    double failedCount() const { return static_cast<double>(Failed()); }
    double kernelDroppedCount() const { return static_cast<double>(KernelDropped()); }

    static QStringList ToQt(const std::vector<std::string>& list);
    static std::vector<std::string> FromQt(const QStringList& list);

signals:
    void statusChanged();
    void staleChanged();
    void warningChanged();
    void settingsChanged();

protected:
    // The link's own fields behind the settings and the status; the derived object sets them in
    // its constructor.
    struct Settings {
        int* port = nullptr;
        std::vector<std::string>* acceptedSenders = nullptr;
        std::string* expectedSender = nullptr;
        std::string* bindAddress = nullptr;
        const footstation::UdpReceiver* receiver = nullptr;  // the socket's counters
        const std::string* error = nullptr;         // the link's set-up error
    };
    void SetSettings(Settings s) { settings_ = s; }
    QString BindAddress() const { return QString::fromStdString(*settings_.bindAddress); }
    void SetBindAddress(const QString& a);

private:
    Settings settings_;
    LinkStatusProbe status_;
    footstation::PlateSilence silence_;  // the installation's
    bool stale_ = true;
    QString warning_;
    std::uint64_t lastCount_ = 0;
    double lastArrival_ = -1.0;  // loop time of the last count increase; < 0: none yet
};

}  // namespace fsqt
