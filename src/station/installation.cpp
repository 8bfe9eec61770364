/*
 * Turns named text settings into fields of an Installation, and describes the same settings as
 * help text. MakeOptions builds a table that pairs, for each setting, a function giving its
 * default as text with one that checks and stores a value; ReadInstallationOption and
 * InstallationUsage both reach it through FindInstallationOption. A reader returns an empty string
 * once it has stored the value, otherwise the words that complete "--name takes ...". It writes to
 * the Installation only after its check, so a refused value leaves the earlier one in place.
 */
#include "station/installation.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "links/sender_filter.h"
#include "links/udp_receiver.h"
#include "platform/udp_socket.h"
#include "review/plate_geometry.h"
#include "storage/storage_layout.h"

namespace footstation {
namespace {

// %g keeps six significant digits and drops trailing zeros, so 40.0 becomes "40" and 0.25 stays
// "0.25". The text is for display in the help; a value with more digits is shown rounded.
std::string Number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// The whole text must be the number: from_chars skips no leading blanks and takes no plus sign,
// and the end check refuses "80x". 70000 fits an int and falls to the range test, while a number
// too large for int already fails through ec. Port 0 is accepted.
std::optional<int> ParsePort(std::string_view text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > 65535) return std::nullopt;
    return v;
}

// Strips spaces and tabs only, not line ends. The result is a copy, so it may be stored after the
// viewed text is gone; a text of blanks alone comes back empty, which the callers test for.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return std::string(text);
}

// The member name is pasted into both lambdas, so the default shown and the value stored concern
// the same field and neither lambda needs a capture.
#define FOOTSTATION_PORT_OPTION(optionName, help, field)                                               \
    InstallationOption {                                                                              \
        optionName, "port", help, [](const Installation& d) { return std::to_string(d.field); },       \
            [](std::string_view v, Installation& i) -> std::string {                                  \
                const auto p = ParsePort(v);                                                          \
                if (!p) return "a UDP port 0..65535";                                                 \
                i.field = *p;                                                                         \
                return {};                                                                            \
            }                                                                                         \
    }
// The address is kept as the text that was given, once ParseIpv4 has accepted it; the parsed form
// is discarded. The value is not trimmed first.
#define FOOTSTATION_ADDRESS_OPTION(optionName, help, field)                                            \
    InstallationOption {                                                                              \
        optionName, "address", help, [](const Installation& d) { return d.field; },                   \
            [](std::string_view v, Installation& i) -> std::string {                                  \
                if (!ParseIpv4(v)) return "an IPv4 address";                                          \
                i.field = std::string(v);                                                             \
                return {};                                                                            \
            }                                                                                         \
    }
// A blank value is accepted and clears the field, which takes back a sender set earlier. The
// device argument must be a string literal, because it is joined to its neighbours at compile
// time.
#define FOOTSTATION_SENDER_OPTION(optionName, device, field)                                           \
    InstallationOption {                                                                              \
        optionName, "address",                                                                        \
            "Address (ADDRESS or ADDRESS:PORT) of the " device                                        \
            ": its datagrams alone are taken, the system drops every other sender's",                 \
            [](const Installation&) { return std::string("any sender in --accept"); },                \
            [](std::string_view v, Installation& i) -> std::string {                                  \
                const std::string t = Trimmed(v);                                                     \
                if (!t.empty() && !ParseExpectedSender(t)) return "ADDRESS or ADDRESS:PORT";          \
                i.field = t;                                                                          \
                return {};                                                                            \
            }                                                                                         \
    }

// The default is printed as min:max, the form the reader takes. The plate argument has to be a
// string literal, as it is spliced into the help text.
#define FOOTSTATION_FACTOR_RANGE_OPTION(optionName, plate, field)                                      \
    InstallationOption {                                                                              \
        optionName, "min:max",                                                                        \
            "The " plate " plate's plausible calibration factors in kg per total unit: a calibration outside " \
            "is refused, a settings or side file holding one is refused whole",                        \
            [](const Installation& d) { return Number(d.field.minKgPerUnit) + ":" + Number(d.field.maxKgPerUnit); }, \
            [](std::string_view v, Installation& i) -> std::string {                                  \
                const auto range = ParsePlateFactorRange(Trimmed(v));                                 \
                if (!range) return "MIN:MAX kg per unit, 0 < MIN < MAX";                              \
                i.field = *range;                                                                     \
                return {};                                                                            \
            }                                                                                         \
    }

// Entries are filled by position: name, value placeholder, help, default text, reader. The
// placeholder is stored as written here and put in capitals by InstallationUsage. A new setting
// needs its entry here to be found by name; the reader must keep to the rule of checking first and
// storing last.
std::vector<InstallationOption> MakeOptions() {
    return {
        FOOTSTATION_PORT_OPTION("left-port", "UDP port of the left-foot plate", leftPlatePort),
        FOOTSTATION_ADDRESS_OPTION("left-bind", "Local address the left-foot plate is received on", leftPlateBind),
        FOOTSTATION_PORT_OPTION("right-port", "UDP port of the right-foot plate", rightPlatePort),
        FOOTSTATION_ADDRESS_OPTION("right-bind", "Local address the right-foot plate is received on", rightPlateBind),
        FOOTSTATION_PORT_OPTION("mat-port", "UDP port of the pressure mat", matPort),
        FOOTSTATION_ADDRESS_OPTION("mat-bind", "Local address the pressure mat is received on", matBind),
        FOOTSTATION_PORT_OPTION("mat2-port", "UDP port of the second pressure mat, compared with the first", mat2Port),
        FOOTSTATION_ADDRESS_OPTION("mat2-bind", "Local address the second pressure mat is received on", mat2Bind),
        FOOTSTATION_ADDRESS_OPTION("diag-address", "Local address of the diagnostic byte counter", diagAddress),
        FOOTSTATION_PORT_OPTION("diag-port", "UDP port of the diagnostic byte counter", diagPort),
        FOOTSTATION_PORT_OPTION("diag1-port", "UDP port of the diagnostic message receiver", diag1Port),
        FOOTSTATION_SENDER_OPTION("left-sender", "left-foot plate", leftPlateSender),
        FOOTSTATION_SENDER_OPTION("right-sender", "right-foot plate", rightPlateSender),
        FOOTSTATION_SENDER_OPTION("mat-sender", "pressure mat", matSender),
        FOOTSTATION_SENDER_OPTION("mat2-sender", "second pressure mat", mat2Sender),
        {"accept", "networks", "Comma-separated sender networks every link accepts",
         [](const Installation& d) {
             // Joined with bare commas, the form the reader below splits again.
             std::string out;
             for (const std::string& n : d.acceptedSenders) out += (out.empty() ? "" : ",") + n;
             return out;
         },
         [](std::string_view v, Installation& i) -> std::string {
             std::vector<std::string> nets;
             std::size_t start = 0;
             while (start <= v.size()) {
                 const std::size_t comma = std::min(v.find(',', start), v.size());
                 std::string n = Trimmed(v.substr(start, comma - start));
                 // Empty pieces are dropped, so doubled or trailing commas do no harm. A value of
                 // blanks alone reaches the filter below as an empty list.
                 if (!n.empty()) nets.push_back(std::move(n));
                 start = comma + 1;
             }
             try {
                 // Built only for its constructor's verdict and then discarded. If it throws, the
                 // whole list is refused, not just the network at fault.
                 SenderFilter check(nets);
             } catch (const std::exception&) {
                 return "comma-separated networks in CIDR form (192.168.0.0/16)";
             }
             // Replaces the earlier list, defaults included; networks are not added to it.
             i.acceptedSenders = std::move(nets);
             return {};
         }},
        {"data-root", "folder", "Folder of the recordings, the catalogue and the log file",
         [](const Installation& d) { return PathToUtf8(d.DataRootOrPlatforms()); },
         [](std::string_view v, Installation& i) -> std::string {
             // An empty path is refused because an empty dataRoot stands for the platform's
             // folder. The text is not trimmed, so blanks at its ends are passed on.
             if (v.empty()) return "a folder";
             i.dataRoot = PathFromUtf8(v);
             return {};
         }},
        {"camera", "name",
         "The camera that films the person: its name as the diagnostics page lists it, or test-pattern",
         [](const Installation&) { return std::string("the first camera found; the test pattern when there is none"); },
         [](std::string_view v, Installation& i) -> std::string {
             // Only a blank name is refused; whether such a camera exists is not looked up here.
             const std::string t = Trimmed(v);
             if (t.empty()) return "a camera's name or test-pattern";
             i.camera = t;
             return {};
         }},
        {"plate-size", "WxL", "A plate's load cells apart in cm, left to right x front to back",
         [](const Installation& d) { return Number(d.plateWidthCm) + "x" + Number(d.plateLengthCm); },
         [](std::string_view v, Installation& i) -> std::string {
             // Both measures come from one parse, so the width cannot change without the length.
             const auto size = ParsePlateSize(v);
             if (!size) return "WIDTHxLENGTH in cm (each above 0, at most 1000)";
             i.plateWidthCm = size->widthCm;
             i.plateLengthCm = size->lengthCm;
             return {};
         }},
        {"plate-distance", "cm", "The two plates' centres apart in cm",
         [](const Installation& d) { return Number(d.plateDistanceCm); },
         [](std::string_view v, Installation& i) -> std::string {
             const auto distance = ParsePlateDistance(v);
             if (!distance) return "a distance in cm (above 0, at most 1000)";
             i.plateDistanceCm = *distance;
             return {};
         }},
        {"plate-silence", "seconds",
         "A plate that has sent nothing this long is silent: its readouts say no data, its load shows -, "
         "a recording notes the span",
         [](const Installation& d) { return Number(d.plateSilence.seconds); },
         [](std::string_view v, Installation& i) -> std::string {
             double s = 0;
             const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
             // Written as !(s >= 0.04) rather than s < 0.04 so that NaN, which from_chars can read
             // from "nan", is refused as well. Infinity fails the upper bound, and "5s" fails
             // because text is left over.
             if (ec != std::errc() || end != v.data() + v.size() || !(s >= 0.04) || s > 60.0)
                 return "a number of seconds from 0.04 (two fixed steps) to 60";
             i.plateSilence.seconds = s;
             return {};
         }},
        {"plate-devices", "one|any",
         "one: a plate takes the readings of one device (by address) and refuses and names a second while the "
         "first sends; any: every accepted sender's readings",
         [](const Installation& d) { return std::string(d.oneDevicePerPlate ? "one" : "any"); },
         [](std::string_view v, Installation& i) -> std::string {
             // The comparison is case-sensitive: "One" is refused, while " one " passes after
             // trimming.
             const std::string t = Trimmed(v);
             if (t != "one" && t != "any") return "one or any";
             i.oneDevicePerPlate = t == "one";
             return {};
         }},
        FOOTSTATION_FACTOR_RANGE_OPTION("left-factor-range", "left", leftFactorRange),
        FOOTSTATION_FACTOR_RANGE_OPTION("right-factor-range", "right", rightFactorRange),
        {"catalogue", "url",
         "The catalogue of subjects and trials on a clinic's server, postgresql://USER@HOST:PORT/DB "
         "(?sslmode=require: TLS or nothing; the password from PGPASSFILE, ~/.pgpass or --catalogue-password-file, "
         "never in the URL); its changes wait in the data root's catalogue-queue.db while the server is away",
         [](const Installation&) { return std::string("catalogue.db in the data root"); },
         [](std::string_view v, Installation& i) -> std::string {
             const std::string t = Trimmed(v);
             if (t.empty()) return "a postgresql:// URL";
             i.catalogue = t;
             return {};
         }},
        {"catalogue-password-file", "file", "A file readable by its owner alone whose first line is the catalogue server's password",
         [](const Installation&) { return std::string("none"); },
         [](std::string_view v, Installation& i) -> std::string {
             // Only the path is stored; the file is not opened at this point.
             if (v.empty()) return "a file";
             i.cataloguePasswordFile = PathFromUtf8(v);
             return {};
         }},
        {"station-id", "id", "This station's ID, kept with each of its trials",
         [](const Installation&) { return std::string("the host name"); },
         [](std::string_view v, Installation& i) -> std::string {
             const std::string t = Trimmed(v);
             if (t.empty()) return "an ID";
             i.stationId = t;
             return {};
         }},
    };
}

#undef FOOTSTATION_PORT_OPTION
#undef FOOTSTATION_FACTOR_RANGE_OPTION
#undef FOOTSTATION_ADDRESS_OPTION
#undef FOOTSTATION_SENDER_OPTION

}  // namespace

std::vector<std::string> Installation::DefaultAcceptedSenderNetworks() { return DefaultAcceptedSenders(); }

// Resolved at each call and not written back, so dataRoot stays empty as long as nobody has chosen
// a folder.
std::filesystem::path Installation::DataRootOrPlatforms() const {
    return dataRoot.empty() ? PlatformDataRoot() : dataRoot;
}

// Hands on just the two factor ranges; whatever else CalibrationSettings holds keeps its own
// default.
CalibrationSettings Installation::Calibration() const {
    CalibrationSettings s;
    s.leftRange = leftFactorRange;
    s.rightRange = rightFactorRange;
    return s;
}

// The StorageLayout qualifier is needed: without it the function would call itself.
std::filesystem::path PlatformDataRoot() { return StorageLayout::PlatformDataRoot(); }

// Built on the first call and kept unchanged for the rest of the program; C++ makes that first
// construction safe between threads. FindInstallationOption hands out pointers into this vector,
// so it must not be rebuilt or extended later.
const std::vector<InstallationOption>& InstallationOptions() {
    static const std::vector<InstallationOption> options = MakeOptions();
    return options;
}

// Takes the name without its leading dashes and matches it exactly. The pointer belongs to the
// static table, so callers must not delete it; null means there is no such setting.
const InstallationOption* FindInstallationOption(std::string_view name) {
    for (const InstallationOption& o : InstallationOptions())
        if (o.name == name) return &o;
    return nullptr;
}

// The default is read from a freshly made Installation, so the help shows the built-in value even
// when the running station has been given another.
std::string InstallationOptionHelp(const InstallationOption& option) {
    return std::string(option.help) + " (default " + option.defaultText(Installation{}) + ").";
}

// The optional carries the complaint, so nullopt means success. For "left-port" with "70000" the
// result is: --left-port takes a UDP port 0..65535, not "70000".
std::optional<std::string> ReadInstallationOption(std::string_view name, std::string_view value, Installation& into) {
    const InstallationOption* o = FindInstallationOption(name);
    if (!o) return "--" + std::string(name) + " is no installation setting";
    const std::string takes = o->read(value, into);
    if (takes.empty()) return std::nullopt;
    return "--" + std::string(name) + " takes " + takes + ", not \"" + std::string(value) + "\"";
}

// Lists the settings in the order of the names given, which lets a program show just those it
// supports. A name that is not in the table is passed over silently.
std::string InstallationUsage(const std::vector<std::string_view>& names) {
    std::string out;
    for (std::string_view name : names) {
        const InstallationOption* o = FindInstallationOption(name);
        if (!o) continue;
        std::string head = "  --" + std::string(name) + " ";
        // Only ASCII letters are raised, without regard to the locale: "one|any" becomes
        // "ONE|ANY".
        for (char c : o->valueName) head += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        // Help starts in column 24, counted from 0, and at least two blanks must separate it from
        // the head. "  --left-port PORT" has 18 characters and is padded; "  --left-factor-range
        // MIN:MAX" has 29, so it gets a line of its own and the help begins on the next.
        if (head.size() < 23) {
            head.resize(24, ' ');
        } else {
            out += head + "\n";
            head = std::string(24, ' ');
        }
        // The help in lines of at most 98 characters, each indented as the first.
        std::string line = head;
        std::size_t start = 0;
        const std::string help = InstallationOptionHelp(*o);
        while (start < help.size()) {
            std::size_t end = help.find(' ', start);
            if (end == std::string::npos) end = help.size();
            const std::string word = help.substr(start, end - start);
            // A size above 24 means the line already holds a word, so an overlong word is not
            // preceded by an empty line. With 90 characters in place, a word of 7 still fits (90 +
            // 1 + 7 = 98) and one of 8 wraps. A word longer than 74 stands alone and overruns the
            // limit.
            if (line.size() > 24 && line.size() + 1 + word.size() > 98) {
                out += line + "\n";
                line = std::string(24, ' ');
            }
            // The first word follows the indent directly; later ones need the blank that the split
            // removed.
            if (line.size() > 24) line += ' ';
            line += word;
            // After the last word end equals the size, so start passes it and the loop stops.
            start = end + 1;
        }
        // The loop writes a line out only when the next word does not fit, so the last one is
        // still pending here.
        out += line + "\n";
    }
    return out;
}

}  // namespace footstation
