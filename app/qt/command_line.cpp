#include "qt/command_line.h"

#include <tuple>
#include <QCommandLineParser>

#include "links/sender_filter.h"
#include "links/udp_receiver.h"
#include "platform/folders.h"
#include "platform/udp_socket.h"
#include "measure/plate_calibration.h"
#include "review/plate_geometry.h"
#include "storage/storage_layout.h"

namespace fsqt {
QStringList DefaultAcceptedSenderNetworks() {
    QStringList out;
    for (const auto& s : footstation::DefaultAcceptedSenders()) out << QString::fromStdString(s);
    return out;
}

QString DefaultDataRoot() {
    footstation::ScopedDataRoot platformsOwn{std::filesystem::path()};
    return QString::fromStdString(footstation::PathToUtf8(footstation::StorageLayout::DataRoot()));
}

CommandLineResult ParseCommandLine(const QStringList& arguments) {
    const InstallationSettings d;
    const QString defaultAccept = d.acceptedSenders.join(QLatin1Char(','));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Footstation: the live screen of the foot-pressure and balance station.\n"
        "Every device link listens on a UDP port of this computer; the defaults suit the usual installation."));
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
    p.addOption(helpOption);
    auto port = [&](const char* name, const char* what, int def) {
        QCommandLineOption o(QString::fromLatin1(name),
                             QStringLiteral("%1 (default %2).").arg(QString::fromLatin1(what)).arg(def),
                             QStringLiteral("port"), QString::number(def));
        p.addOption(o);
        return o;
    };
    auto address = [&](const char* name, const char* what, const QString& def) {
        QCommandLineOption o(QString::fromLatin1(name), QStringLiteral("%1 (default %2).").arg(QString::fromLatin1(what), def),
                             QStringLiteral("address"), def);
        p.addOption(o);
        return o;
    };
    const auto leftPort = port("left-port", "UDP port of the left-foot plate", d.leftPlatePort);
    const auto leftBind = address("left-bind", "Local address the left-foot plate is received on", d.leftPlateBind);
    const auto rightPort = port("right-port", "UDP port of the right-foot plate", d.rightPlatePort);
    const auto rightBind = address("right-bind", "Local address the right-foot plate is received on", d.rightPlateBind);
    const auto matPort = port("mat-port", "UDP port of the pressure mat", d.matPort);
    const auto matBind = address("mat-bind", "Local address the pressure mat is received on", d.matBind);
    const auto mat2Port = port("mat2-port", "UDP port of the second pressure mat, compared with the first", d.mat2Port);
    const auto mat2Bind = address("mat2-bind", "Local address the second pressure mat is received on", d.mat2Bind);
    const auto diagAddress = address("diag-address", "Local address of the diagnostic byte counter", d.diagAddress);
    const auto diagPort = port("diag-port", "UDP port of the diagnostic byte counter", d.diagPort);
    const auto diag1Port = port("diag1-port", "UDP port of the diagnostic message receiver", d.diag1Port);
    auto sender = [&](const char* name, const char* device) {
        QCommandLineOption o(QString::fromLatin1(name),
                             QStringLiteral("Address (ADDRESS or ADDRESS:PORT) of the %1: its datagrams alone are taken, "
                                            "the system drops every other sender's (default: any sender in --accept).")
                                 .arg(QString::fromLatin1(device)),
                             QStringLiteral("address"));
        p.addOption(o);
        return o;
    };
    const auto leftSender = sender("left-sender", "left-foot plate");
    const auto rightSender = sender("right-sender", "right-foot plate");
    const auto matSender = sender("mat-sender", "pressure mat");
    const auto mat2Sender = sender("mat2-sender", "second pressure mat");
    const QCommandLineOption accept(QStringLiteral("accept"),
                                    QStringLiteral("Comma-separated sender networks every link accepts (default %1).").arg(defaultAccept),
                                    QStringLiteral("networks"), defaultAccept);
    p.addOption(accept);
    const QCommandLineOption dataRoot(QStringLiteral("data-root"),
                                      QStringLiteral("Folder of the recordings and the log file (default %1).").arg(DefaultDataRoot()),
                                      QStringLiteral("folder"), DefaultDataRoot());
    p.addOption(dataRoot);
    const QCommandLineOption camera(QStringLiteral("camera"),
                                    QStringLiteral("The camera that films the person: its name as the diagnostics page lists it, or "
                                                   "test-pattern (default: the first camera found; the test pattern when there is none)."),
                                    QStringLiteral("name"));
    p.addOption(camera);
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("Start a recording as soon as the camera is ready (Stop, or closing the station, ends it)."));
    p.addOption(record);
    const QCommandLineOption plateSize(QStringLiteral("plate-size"),
                                       QStringLiteral("A plate's load cells apart in cm, left to right x front to back (default 16x30)."),
                                       QStringLiteral("WxL"), QStringLiteral("16x30"));
    p.addOption(plateSize);
    const QCommandLineOption plateDistance(QStringLiteral("plate-distance"),
                                           QStringLiteral("The two plates' centres apart in cm (default 20)."),
                                           QStringLiteral("cm"), QStringLiteral("20"));
    p.addOption(plateDistance);
    const QCommandLineOption leftFactorRange(QStringLiteral("left-factor-range"),
                                             QStringLiteral("The left plate's plausible calibration factors, kg per total unit (default 0.04:0.25)."),
                                             QStringLiteral("MIN:MAX"), QStringLiteral("%1:%2").arg(d.leftMinKgPerUnit).arg(d.leftMaxKgPerUnit));
    p.addOption(leftFactorRange);
    const QCommandLineOption rightFactorRange(QStringLiteral("right-factor-range"),
                                              QStringLiteral("The right plate's plausible calibration factors, kg per total unit (default 0.04:0.25)."),
                                              QStringLiteral("MIN:MAX"), QStringLiteral("%1:%2").arg(d.rightMinKgPerUnit).arg(d.rightMaxKgPerUnit));
    p.addOption(rightFactorRange);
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
    auto fail = [&](const QString& message) {
        r.message = message + QStringLiteral("\n\n") + help;
        r.exitCode = 2;
        return r;
    };
    if (!p.parse(arguments)) return fail(p.errorText());
    if (p.isSet(helpOption)) {
        r.message = help;
        return r;
    }
    if (!p.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().first()));

    RunOptions o;
    InstallationSettings& s = o.installation;
    QString error;
    auto readPort = [&](const QCommandLineOption& opt, int& out) {
        bool ok = false;
        const int v = p.value(opt).toInt(&ok);
        if (!ok || v < 0 || v > 65535) {
            if (error.isEmpty()) error = QStringLiteral("--%1 takes a UDP port 0..65535, not \"%2\"").arg(opt.names().first(), p.value(opt));
            return;
        }
        out = v;
    };
    auto readAddress = [&](const QCommandLineOption& opt, QString& out) {
        const QString v = p.value(opt);
        if (!footstation::ParseIpv4(v.toStdString())) {
            if (error.isEmpty()) error = QStringLiteral("--%1 takes an IPv4 address, not \"%2\"").arg(opt.names().first(), v);
            return;
        }
        out = v;
    };
    readPort(leftPort, s.leftPlatePort);
    readAddress(leftBind, s.leftPlateBind);
    readPort(rightPort, s.rightPlatePort);
    readAddress(rightBind, s.rightPlateBind);
    readPort(matPort, s.matPort);
    readAddress(matBind, s.matBind);
    readPort(mat2Port, s.mat2Port);
    readAddress(mat2Bind, s.mat2Bind);
    readAddress(diagAddress, s.diagAddress);
    readPort(diagPort, s.diagPort);
    readPort(diag1Port, s.diag1Port);
    auto readSender = [&](const QCommandLineOption& opt, QString& out) {
        const QString v = p.value(opt).trimmed();
        if (!v.isEmpty() && !footstation::ParseExpectedSender(v.toStdString())) {
            if (error.isEmpty()) error = QStringLiteral("--%1 takes ADDRESS or ADDRESS:PORT, not \"%2\"").arg(opt.names().first(), v);
            return;
        }
        out = v;
    };
    readSender(leftSender, s.leftPlateSender);
    readSender(rightSender, s.rightPlateSender);
    readSender(matSender, s.matSender);
    readSender(mat2Sender, s.mat2Sender);
    s.acceptedSenders = p.value(accept).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& n : s.acceptedSenders) n = n.trimmed();
    try {
        std::vector<std::string> nets;
        for (const QString& n : s.acceptedSenders) nets.push_back(n.toStdString());
        footstation::SenderFilter check(nets);
    } catch (const std::exception& e) {
        if (error.isEmpty()) error = QStringLiteral("--accept: %1").arg(QString::fromUtf8(e.what()));
    }
    s.dataRoot = p.value(dataRoot);
    if (s.dataRoot.isEmpty() && error.isEmpty()) error = QStringLiteral("--data-root takes a folder");
    if (p.isSet(camera)) {
        s.camera = p.value(camera).trimmed();
        if (s.camera.isEmpty() && error.isEmpty()) error = QStringLiteral("--camera takes a camera's name or test-pattern");
    }
    if (const auto plate = footstation::ParsePlateSize(p.value(plateSize).toStdString())) {
        s.plateWidthCm = plate->widthCm;
        s.plateLengthCm = plate->lengthCm;
    } else if (error.isEmpty()) {
        error = QStringLiteral("--plate-size takes WIDTHxLENGTH in cm, not \"%1\"").arg(p.value(plateSize));
    }
    if (const auto distance = footstation::ParsePlateDistance(p.value(plateDistance).toStdString()))
        s.plateDistanceCm = *distance;
    else if (error.isEmpty())
        error = QStringLiteral("--plate-distance takes a distance in cm, not \"%1\"").arg(p.value(plateDistance));

    for (const auto& [opt, min, max] : {std::tuple{&leftFactorRange, &s.leftMinKgPerUnit, &s.leftMaxKgPerUnit},
                                        std::tuple{&rightFactorRange, &s.rightMinKgPerUnit, &s.rightMaxKgPerUnit}}) {
        if (const auto range = footstation::ParsePlateFactorRange(p.value(*opt).toStdString())) {
            *min = range->minKgPerUnit;
            *max = range->maxKgPerUnit;
        } else if (error.isEmpty()) {
            error = QStringLiteral("--%1 takes MIN:MAX kg per unit, 0 < MIN < MAX, not \"%2\"").arg(opt->names().first(), p.value(*opt));
        }
    }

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
        readSeconds(after, o.screenshotAfter);
    } else if (p.isSet(after) && error.isEmpty()) {
        error = QStringLiteral("--after goes with --screenshot");
    }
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
    if (p.isSet(playFrom)) {
        bool ok = false;
        o.playFrom = p.value(playFrom).toDouble(&ok);
        if ((!ok || !(o.playFrom >= 0) || o.playFrom > 86400) && error.isEmpty())
            error = QStringLiteral("--play-from takes a number of seconds, not \"%1\"").arg(p.value(playFrom));
        if (o.openRecording.isEmpty() && error.isEmpty()) error = QStringLiteral("--play-from goes with --open");
    }
    if (!o.screenshotFile.isEmpty() && o.benchSeconds > 0 && error.isEmpty())
        error = QStringLiteral("--screenshot and --bench exclude each other");
    if (!error.isEmpty()) return fail(error);
    r.options = std::move(o);
    return r;
}

}  // namespace fsqt
