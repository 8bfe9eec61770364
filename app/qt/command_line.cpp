/*
 * Turns the program's arguments into either a RunOptions to start with or a message and exit code
 * to end with. ParseCommandLine declares the options, parses, then reads the values into a local
 * RunOptions; installation values are read by the station into a footstation::Installation, which
 * InstallationSettings copies into Qt types. Syntax errors, help and stray arguments return at
 * once. Value errors go into one string that keeps the first, so later checks test error.isEmpty()
 * before writing to it. The options are handed over only if that string is still empty at the end.
 */
#include "qt/command_line.h"

#include <QCommandLineParser>

#include "platform/folders.h"
#include "station/installation.h"

namespace fsqt {
namespace {

QString Qt(const std::string& s) { return QString::fromStdString(s); }

QStringList QtList(const std::vector<std::string>& list) {
    QStringList out;
    for (const auto& s : list) out << Qt(s);
    return out;
}

}  // namespace

// Copies the station's settings field by field, strings and paths as QString. An empty path
// becomes an empty QString, which is how ParseCommandLine later sees that no data root was given.
InstallationSettings::InstallationSettings(const footstation::Installation& i)
    : leftPlatePort(i.leftPlatePort),
      leftPlateBind(Qt(i.leftPlateBind)),
      rightPlatePort(i.rightPlatePort),
      rightPlateBind(Qt(i.rightPlateBind)),
      matPort(i.matPort),
      matBind(Qt(i.matBind)),
      mat2Port(i.mat2Port),
      mat2Bind(Qt(i.mat2Bind)),
      diagAddress(Qt(i.diagAddress)),
      diagPort(i.diagPort),
      diag1Port(i.diag1Port),
      leftPlateSender(Qt(i.leftPlateSender)),
      rightPlateSender(Qt(i.rightPlateSender)),
      matSender(Qt(i.matSender)),
      mat2Sender(Qt(i.mat2Sender)),
      oneDevicePerPlate(i.oneDevicePerPlate),
      acceptedSenders(QtList(i.acceptedSenders)),
      dataRoot(i.dataRoot.empty() ? QString() : Qt(footstation::PathToUtf8(i.dataRoot))),
      catalogue(Qt(i.catalogue)),
      cataloguePasswordFile(i.cataloguePasswordFile.empty() ? QString() : Qt(footstation::PathToUtf8(i.cataloguePasswordFile))),
      stationId(Qt(i.stationId)),
      camera(Qt(i.camera)),
      plateWidthCm(i.plateWidthCm),
      plateLengthCm(i.plateLengthCm),
      plateDistanceCm(i.plateDistanceCm),
      plateSilence(i.plateSilence),
      leftMinKgPerUnit(i.leftFactorRange.minKgPerUnit),
      leftMaxKgPerUnit(i.leftFactorRange.maxKgPerUnit),
      rightMinKgPerUnit(i.rightFactorRange.minKgPerUnit),
      rightMaxKgPerUnit(i.rightFactorRange.maxKgPerUnit) {}

QString DefaultDataRoot() { return Qt(footstation::PathToUtf8(footstation::PlatformDataRoot())); }

#ifdef FOOTSTATION_HAVE_CATALOGUE
// The way back from the Qt copy to the station's types, for the three catalogue fields only.
// ParseCommandLine uses it too, so the settings it checks are converted the same way as those a
// caller opens.
footstation::CatalogueSettings CatalogueSettingsOf(const InstallationSettings& s) {
    footstation::CatalogueSettings c;
    c.url = s.catalogue.toStdString();
    c.passwordFile = footstation::PathFromUtf8(s.cataloguePasswordFile.toStdString());
    c.stationId = s.stationId.toStdString();
    return c;
}
#endif

CommandLineResult ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Footstation: the live screen of the foot-pressure and balance station.\n"
        "Every device link listens on a UDP port of this computer; the defaults suit the usual installation."));
    // With this mode "-size" is read as "--size"; the parser's default would take it as the
    // bundled short options s, i, z and e.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Help is an ordinary option here, so it comes back to the caller as a message with exit code
    // 0 and nothing is printed or exited from inside the parser.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
    p.addOption(helpOption);
    // The installation settings: the station's one table of them.
    std::vector<std::pair<const footstation::InstallationOption*, QCommandLineOption>> installationOptions;
    for (const footstation::InstallationOption& o : footstation::InstallationOptions()) {
        QCommandLineOption option(Qt(std::string(o.name)), Qt(footstation::InstallationOptionHelp(o)), Qt(std::string(o.valueName)));
        p.addOption(option);
        // Each option stays paired with its table entry, because the values are read by the
        // entry's name after parsing. The stored pointer requires that the table outlives this
        // loop.
        installationOptions.emplace_back(&o, option);
    }
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("Start a recording as soon as the camera is ready and both plates send (after 5 s "
                                                   "with a plate silent the screen asks first; Stop, or closing the station, ends it)."));
    p.addOption(record);
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size (default 1600x900)."),
                                  QStringLiteral("WxH"), QStringLiteral("1600x900"));
    p.addOption(size);
    const QCommandLineOption fullScreen(QStringLiteral("full-screen"), QStringLiteral("Show the window on the whole screen."));
    p.addOption(fullScreen);
    const QCommandLineOption softwareRendering(
        QStringLiteral("software-rendering"),
        QStringLiteral("Draw the screen without the graphics card, redrawing only what changed: for a PC whose graphics card "
                       "cannot draw the screen fast enough (or that has none); the review's 3D view is not shown."));
    p.addOption(softwareRendering);
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Grab the window into this PNG file and exit (0 when the scene loaded without a QML error or warning)."),
                                        QStringLiteral("file"));
    p.addOption(screenshot);
    const QCommandLineOption after(QStringLiteral("after"), QStringLiteral("Seconds after start at which --screenshot grabs (default 3)."),
                                   QStringLiteral("seconds"), QStringLiteral("3"));
    p.addOption(after);
    const QCommandLineOption bench(QStringLiteral("bench"),
                                   QStringLiteral("Run this many seconds, then print frames per second, CPU share and time to the first frame, and exit."),
                                   QStringLiteral("seconds"));
    p.addOption(bench);
    const QCommandLineOption latency(QStringLiteral("latency"),
                                     QStringLiteral("Run this many seconds with a 0.6 s stall halfway, then print the latency from a plate datagram's arrival to the first frame presented with it, and exit."),
                                     QStringLiteral("seconds"));
    p.addOption(latency);
    const QCommandLineOption open(QStringLiteral("open"),
                                  QStringLiteral("Open this recording (its video's file name, as the recordings list shows it) for review at start-up."),
                                  QStringLiteral("name"));
    p.addOption(open);
    const QCommandLineOption playFrom(QStringLiteral("play-from"),
                                      QStringLiteral("Play the recording --open opens from this second on (for screenshots and benchmarks)."),
                                      QStringLiteral("seconds"));
    p.addOption(playFrom);

    CommandLineResult r;
    // Parsed before the application object exists, so the parser does not know the program's name.
    const QString help = p.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("footstation"));
    // The common error exit: the message, a blank line and the full help, with exit code 2.
    // r.options stays absent, which tells the caller to print and exit.
    auto fail = [&](const QString& message) {
        r.message = message + QStringLiteral("\n\n") + help;
        r.exitCode = 2;
        return r;
    };
    // parse() reports a bad option through errorText(), whereas process() would end the program
    // itself and needs an application object.
    if (!p.parse(arguments)) return fail(p.errorText());
    // Tested before stray arguments and values, so "--help --size abc" still shows the help with
    // exit code 0. An unknown option beside --help has already failed above.
    if (p.isSet(helpOption)) {
        r.message = help;
        return r;
    }
    if (!p.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().first()));

    RunOptions o;
    QString error;
    footstation::Installation installation;
    // Options that were not given keep the defaults of Installation. The loop goes on after a bad
    // value, but only the first error is kept. For an option given twice, value() returns the last
    // one.
    for (const auto& [setting, option] : installationOptions) {
        if (!p.isSet(option)) continue;
        const auto e = footstation::ReadInstallationOption(setting->name, p.value(option).toStdString(), installation);
        if (e && error.isEmpty()) error = Qt(*e);
    }
    o.installation = InstallationSettings(installation);
    // Filled in after the conversion, so an empty data root, whether left out or given as empty,
    // ends up as the platform's folder.
    if (o.installation.dataRoot.isEmpty()) o.installation.dataRoot = DefaultDataRoot();
#ifdef FOOTSTATION_HAVE_CATALOGUE
    // Looks at the catalogue settings together, so it waits until each option has been read
    // without error; otherwise it could complain about a value that was never taken over.
    if (error.isEmpty()) {
        if (const std::string e = footstation::CheckCatalogueSettings(CatalogueSettingsOf(o.installation)); !e.empty())
            error = QStringLiteral("--catalogue: %1").arg(QString::fromStdString(e));
    }
#endif

    // "1280x720" splits into 1280 and 720. "1280" gives one part and "1x2x3" three, so both flags
    // stay false and the check below rejects them. The separator is a lower-case x, so "1280X720"
    // is rejected too.
    const QStringList wh = p.value(size).split(QLatin1Char('x'));
    bool okW = false, okH = false;
    if (wh.size() == 2) {
        o.windowWidth = wh[0].toInt(&okW);
        o.windowHeight = wh[1].toInt(&okH);
    }
    if ((!okW || !okH || o.windowWidth < 320 || o.windowHeight < 180) && error.isEmpty())
        error = QStringLiteral("--size takes WIDTHxHEIGHT, at least 320x180, not \"%1\"").arg(p.value(size));
    o.fullScreen = p.isSet(fullScreen);
    o.softwareRendering = p.isSet(softwareRendering);
    o.record = p.isSet(record);

    auto readSeconds = [&](const QCommandLineOption& opt, double& out) {
        bool ok = false;
        const double v = p.value(opt).toDouble(&ok);
        if (!ok || !(v > 0) || v > 86400) {
            if (error.isEmpty()) error = QStringLiteral("--%1 takes a number of seconds, not \"%2\"").arg(opt.names().first(), p.value(opt));
            return;
        }
        out = v;
    };
    if (p.isSet(screenshot)) {
        o.screenshotFile = p.value(screenshot);
        // Without --after, value() returns the option's own default of "3", so this call is right
        // whether or not it was given.
        readSeconds(after, o.screenshotAfter);
    } else if (p.isSet(after) && error.isEmpty()) {
        error = QStringLiteral("--after goes with --screenshot");
    }
    // When --bench or --latency is absent its field stays 0.0, which RunOptions defines as not
    // measuring.
    if (p.isSet(bench)) readSeconds(bench, o.benchSeconds);
    if (p.isSet(latency)) readSeconds(latency, o.latencySeconds);
    if (p.isSet(open)) {
        o.openRecording = p.value(open);
        // A bare file name: the recording is looked up in the data root's folders, never elsewhere.
        if ((o.openRecording.isEmpty() || o.openRecording.contains(QLatin1Char('/')) ||
             o.openRecording.contains(QLatin1Char('\\')) || o.openRecording == QStringLiteral(".") ||
             o.openRecording == QStringLiteral("..")) &&
            error.isEmpty())
            error = QStringLiteral("--open takes a recording's file name, not a path: \"%1\"").arg(o.openRecording);
    }
    // Not read with readSeconds, because 0 is valid here: it plays from the very start. Without
    // the option the field stays at -1, which means opened but paused.
    if (p.isSet(playFrom)) {
        bool ok = false;
        o.playFrom = p.value(playFrom).toDouble(&ok);
        if ((!ok || !(o.playFrom >= 0) || o.playFrom > 86400) && error.isEmpty())
            error = QStringLiteral("--play-from takes a number of seconds, not \"%1\"").arg(p.value(playFrom));
        if (o.openRecording.isEmpty() && error.isEmpty()) error = QStringLiteral("--play-from goes with --open");
    }
    // benchSeconds is above 0 only if --bench was given with a valid number, so testing the fields
    // is enough here.
    if (!o.screenshotFile.isEmpty() && o.benchSeconds > 0 && error.isEmpty())
        error = QStringLiteral("--screenshot and --bench exclude each other");
    // Value errors all leave through this one exit, after every option has been looked at. Past it
    // r.options is set, and its presence is the caller's sign to run.
    if (!error.isEmpty()) return fail(error);
    r.options = std::move(o);
    return r;
}

}  // namespace fsqt
