#pragma once
// The installation settings of one station, and the one table of them that every front reads:
// footstation's command line and each footctl command take their options, defaults and help
// texts from InstallationOptions(), so a setting has one default and one help text wherever it
// is given.
//
//   option            value      default                     what
//   --left-port       port       1010                        UDP port of the left-foot plate
//   --right-port      port       1012                        UDP port of the right-foot plate
//   --left-bind, --right-bind, --mat-bind, --mat2-bind, --diag-address
//                     address    0.0.0.0                     local address a device is received on
//   --mat-port        port       1014                        the pressure mat
//   --mat2-port       port       1016                        the second pressure mat
//   --diag-port       port       1010                        the diagnostic byte counter
//   --diag1-port      port       1011                        the diagnostic message receiver
//   --left-sender, --right-sender, --mat-sender, --mat2-sender
//                     address    none                        a device's own address
//   --accept          networks   loopback, private, link-local
//   --data-root       folder     the platform's data folder  recordings, catalogue and log
//   --camera          name       the first camera found      the camera that films the person
//   --plate-size      WxL        16x30                       a plate's load cells apart, in cm
//   --plate-distance  cm         20                          the plates' centres apart, in cm
//   --plate-silence   seconds    0.5                         a plate silent this long shows no data
//   --plate-devices   one|any    one                         one device per plate, or any sender
//   --left-factor-range, --right-factor-range
//                     MIN:MAX    0.04:0.25                   a plate's plausible calibration factors
//   --catalogue       url        catalogue.db in the data root  a clinic's PostgreSQL server instead
//   --catalogue-password-file  file  none                   the server's password (owner-only file)
//   --station-id      id         the host name               kept with each of the station's trials

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/plate_silence.h"
#include "measure/plate_calibration.h"
#include "review/plate_geometry.h"

namespace footstation {

struct Installation {
    // Foot plates.
    int leftPlatePort = 1010;
    std::string leftPlateBind = "0.0.0.0";
    int rightPlatePort = 1012;
    std::string rightPlateBind = "0.0.0.0";
    // Pressure mats (a second mat is optional; it is compared with the first).
    int matPort = 1014;
    std::string matBind = "0.0.0.0";
    int mat2Port = 1016;
    std::string mat2Bind = "0.0.0.0";
    // Diagnostic receivers: the byte counter on diagPort of diagAddress, the message receiver on
    // diag1Port of every local address.
    std::string diagAddress = "0.0.0.0";
    int diagPort = 1010;
    int diag1Port = 1011;
    // Each device's own address ("ADDRESS" or "ADDRESS:PORT"), empty for none.
    std::string leftPlateSender, rightPlateSender, matSender, mat2Sender;
    // Sender networks every link accepts (CIDR).
    std::vector<std::string> acceptedSenders = DefaultAcceptedSenderNetworks();
    // Recordings, the catalogue and the log file; empty for the platform's (PlatformDataRoot()).
    std::filesystem::path dataRoot;
    // A camera's name, "test-pattern", or empty for the default camera.
    std::string camera;
    // Plate geometry in cm.
    double plateWidthCm = PlateGeometry{}.plateWidthCm;
    double plateLengthCm = PlateGeometry{}.plateLengthCm;
    double plateDistanceCm = PlateGeometry{}.plateDistanceCm;
    // When a plate counts as silent.
    PlateSilence plateSilence;
    // Each plate's plausible calibration factors, kg per total unit: a calibration outside is
    // refused, and a settings or side file holding one is refused whole (measure/plate_calibration.h).
    PlateFactorRange leftFactorRange, rightFactorRange;
    // One device per plate (by address): while it sends, another address's readings on the
    // plate's port are refused and named. False: every accepted sender's readings are taken.
    bool oneDevicePerPlate = true;
    // The catalogue of subjects and trials: empty for catalogue.db in the data root, or a clinic's
    // server, postgresql://USER@HOST:PORT/DB (its password never here: from PGPASSFILE, ~/.pgpass
    // or cataloguePasswordFile, a file readable by its owner alone).
    std::string catalogue;
    std::filesystem::path cataloguePasswordFile;
    // This station's ID, kept with each of its trials; empty for the host name.
    std::string stationId;

    static std::vector<std::string> DefaultAcceptedSenderNetworks();
    // dataRoot, or the platform's when it is empty.
    std::filesystem::path DataRootOrPlatforms() const;
    // The calibration limits of this installation: the defaults with its plates' factor ranges.
    CalibrationSettings Calibration() const;
};

// The platform's data root (on Linux ~/.local/share/footstation), whatever the data-root setting.
std::filesystem::path PlatformDataRoot();

struct InstallationOption {
    std::string_view name;       // without the dashes: "right-port"
    std::string_view valueName;  // "port"
    std::string_view help;       // one sentence without the default: "UDP port of the right-foot plate"
    // The default as the help text shows it.
    std::string (*defaultText)(const Installation& defaults);
    // Takes `value` into `into`; returns what the option takes ("a UDP port 0..65535") when the
    // value is not one, empty when it was taken.
    std::string (*read)(std::string_view value, Installation& into);
};

const std::vector<InstallationOption>& InstallationOptions();
const InstallationOption* FindInstallationOption(std::string_view name);

// "UDP port of the right-foot plate (default 1012)."
std::string InstallationOptionHelp(const InstallationOption& option);

// Takes option `name` with `value` into `into`; the error ("--right-port takes a UDP port
// 0..65535, not \"x\"") when it is not a valid value or no such option.
std::optional<std::string> ReadInstallationOption(std::string_view name, std::string_view value, Installation& into);

// The usage lines of the options `names`, for a command's help:
// "  --right-port PORT     UDP port of the right-foot plate (default 1012).\n"
std::string InstallationUsage(const std::vector<std::string_view>& names);

}  // namespace footstation
