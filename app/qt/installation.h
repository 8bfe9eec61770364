#pragma once
// The installation settings of one station: where each device's datagrams arrive, which senders
// are accepted, and where recordings and the log are kept. They come from the command line and
// the scene reads them (the `Installation` singleton) to override the components' defaults.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "review/plate_geometry.h"
#include "station/installation.h"

class QQmlEngine;
class QJSEngine;

namespace fsqt {

// The installation settings on Qt, as the scene reads them; their defaults, names and checks are
// the station's one table (station/installation.h).
struct InstallationSettings {
    InstallationSettings() : InstallationSettings(footstation::Installation{}) {}
    explicit InstallationSettings(const footstation::Installation& i);

    // Foot plates.
    int leftPlatePort;
    QString leftPlateBind;
    int rightPlatePort;
    QString rightPlateBind;
    // Pressure mats (a second mat is optional; it is compared with the first).
    int matPort;
    QString matBind;
    int mat2Port;
    QString mat2Bind;
    // Diagnostic receivers: the byte counter on diagPort of diagAddress, the message receiver on
    // diag1Port of every local address.
    QString diagAddress;
    int diagPort;
    int diag1Port;
    // Each device's own address ("ADDRESS" or "ADDRESS:PORT"), empty for none: its link takes
    // datagrams from that sender alone (the system drops every other sender's).
    QString leftPlateSender, rightPlateSender, matSender, mat2Sender;
    // One device per plate (by address): a second device's datagrams on a plate's port are
    // refused while the first sends. Off: every accepted sender's readings are taken.
    bool oneDevicePerPlate = true;
    // Sender networks every link accepts (CIDR).
    QStringList acceptedSenders;
    // Recordings and the log file (the platform's data root unless one is given).
    QString dataRoot;
    // The catalogue of subjects and trials: "" for catalogue.db in the data root, or a clinic's
    // server, postgresql://USER@HOST:PORT/DB[?sslmode=require]; the server's password comes from
    // PGPASSFILE, ~/.pgpass or cataloguePasswordFile (readable by its owner alone), never from here.
    QString catalogue;
    QString cataloguePasswordFile;
    // This station's ID, kept with each of its trials ("" : the host name).
    QString stationId;
    // The camera that films the person: a camera's name, "test-pattern", or empty for the
    // default camera (the test pattern when there is none).
    QString camera;
    // Plate geometry in cm, for the balance measures: a plate's left to right and front to back
    // load cells, and the two plates' centres apart (the simulator's plates, the review's layout).
    double plateWidthCm;
    double plateLengthCm;
    double plateDistanceCm;
    // When a plate counts as silent (every readout, the recording's silent spans, the trial notes).
    footstation::PlateSilence plateSilence;
    footstation::PlateGeometry Plates() const {
        footstation::PlateGeometry g;
        g.plateWidthCm = plateWidthCm;
        g.plateLengthCm = plateLengthCm;
        g.plateDistanceCm = plateDistanceCm;
        return g;
    }
    // Each plate's plausible calibration factors, kg per total unit: a calibration outside is
    // refused (see measure/plate_calibration.h for the default band).
    double leftMinKgPerUnit, leftMaxKgPerUnit;
    double rightMinKgPerUnit, rightMaxKgPerUnit;
};

class Installation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int leftPlatePort READ leftPlatePort CONSTANT)
    Q_PROPERTY(QString leftPlateBind READ leftPlateBind CONSTANT)
    Q_PROPERTY(int rightPlatePort READ rightPlatePort CONSTANT)
    Q_PROPERTY(QString rightPlateBind READ rightPlateBind CONSTANT)
    Q_PROPERTY(int matPort READ matPort CONSTANT)
    Q_PROPERTY(QString matBind READ matBind CONSTANT)
    Q_PROPERTY(int mat2Port READ mat2Port CONSTANT)
    Q_PROPERTY(QString mat2Bind READ mat2Bind CONSTANT)
    Q_PROPERTY(QString diagAddress READ diagAddress CONSTANT)
    Q_PROPERTY(int diagPort READ diagPort CONSTANT)
    Q_PROPERTY(int diag1Port READ diag1Port CONSTANT)
    Q_PROPERTY(QStringList acceptedSenders READ acceptedSenders CONSTANT)
    Q_PROPERTY(QString leftPlateSender READ leftPlateSender CONSTANT)
    Q_PROPERTY(bool oneDevicePerPlate READ oneDevicePerPlate CONSTANT)
    Q_PROPERTY(QString rightPlateSender READ rightPlateSender CONSTANT)
    Q_PROPERTY(QString matSender READ matSender CONSTANT)
    Q_PROPERTY(QString mat2Sender READ mat2Sender CONSTANT)
    Q_PROPERTY(QString dataRoot READ dataRoot CONSTANT)
    Q_PROPERTY(QString camera READ camera CONSTANT)
    Q_PROPERTY(double plateWidthCm READ plateWidthCm CONSTANT)
    Q_PROPERTY(double plateLengthCm READ plateLengthCm CONSTANT)
    Q_PROPERTY(double plateDistanceCm READ plateDistanceCm CONSTANT)
    Q_PROPERTY(double plateSilenceSeconds READ plateSilenceSeconds CONSTANT)
    Q_PROPERTY(double leftMinKgPerUnit READ leftMinKgPerUnit CONSTANT)
    Q_PROPERTY(double leftMaxKgPerUnit READ leftMaxKgPerUnit CONSTANT)
    Q_PROPERTY(double rightMinKgPerUnit READ rightMinKgPerUnit CONSTANT)
    Q_PROPERTY(double rightMaxKgPerUnit READ rightMaxKgPerUnit CONSTANT)

public:
    explicit Installation(InstallationSettings settings, QObject* parent = nullptr)
        : QObject(parent), s_(std::move(settings)) {}

    // The QML singleton: the installation of the station that owns `engine`.
    static Installation* create(QQmlEngine* engine, QJSEngine*);

    const InstallationSettings& settings() const { return s_; }
    int leftPlatePort() const { return s_.leftPlatePort; }
    QString leftPlateBind() const { return s_.leftPlateBind; }
    int rightPlatePort() const { return s_.rightPlatePort; }
    QString rightPlateBind() const { return s_.rightPlateBind; }
    int matPort() const { return s_.matPort; }
    QString matBind() const { return s_.matBind; }
    int mat2Port() const { return s_.mat2Port; }
    QString mat2Bind() const { return s_.mat2Bind; }
    QString diagAddress() const { return s_.diagAddress; }
    int diagPort() const { return s_.diagPort; }
    int diag1Port() const { return s_.diag1Port; }
    QStringList acceptedSenders() const { return s_.acceptedSenders; }
    QString leftPlateSender() const { return s_.leftPlateSender; }
    bool oneDevicePerPlate() const { return s_.oneDevicePerPlate; }
    QString rightPlateSender() const { return s_.rightPlateSender; }
    QString matSender() const { return s_.matSender; }
    QString mat2Sender() const { return s_.mat2Sender; }
    QString dataRoot() const { return s_.dataRoot; }
    QString camera() const { return s_.camera; }
    double plateWidthCm() const { return s_.plateWidthCm; }
    double leftMinKgPerUnit() const { return s_.leftMinKgPerUnit; }
    double leftMaxKgPerUnit() const { return s_.leftMaxKgPerUnit; }
    double rightMinKgPerUnit() const { return s_.rightMinKgPerUnit; }
    double rightMaxKgPerUnit() const { return s_.rightMaxKgPerUnit; }
    double plateLengthCm() const { return s_.plateLengthCm; }
    double plateDistanceCm() const { return s_.plateDistanceCm; }
    double plateSilenceSeconds() const { return s_.plateSilence.seconds; }

private:
    InstallationSettings s_;
};

}  // namespace fsqt
