// footstation: the station's live screen. Parses the installation settings from the command line,
// loads the scene and drives the frame loop from the window until the window is closed.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTimer>
#include <QtQuick3D/qquick3d.h>
#include <QtQml/QQmlExtensionPlugin>
#include <atomic>
#include <cstdio>

#include "core/clock.h"
#include "core/frame_loop.h"
#include "platform/stop_signals.h"
#include "qt/capture_ui_object.h"
#include "qt/command_line.h"
#include "qt/latency_probe.h"
#include "qt/data_panel_object.h"
#include "qt/frame_driver.h"
#include "qt/my_capture_object.h"
#include "qt/process_usage.h"
#include "qt/qt_log_sink.h"
#include "qt/station.h"

// The scene and its types are one static QML module.
Q_IMPORT_QML_PLUGIN(FootstationPlugin)

namespace {

void Print(FILE* to, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(to, "%s\n", bytes.constData());
    std::fflush(to);
}

void PrintWarnings(const QStringList& warnings) {
    for (const QString& w : warnings) Print(stderr, QStringLiteral("footstation: QML: %1").arg(w));
}

// The graphics card's compiled shaders and pipelines are kept between runs (Qt Quick's pipeline
// cache, in the user's cache folder), so that a start does not compile them again. A cache file
// that cannot be written only costs the compilation; QSG_RHI_PIPELINE_CACHE_LOAD/_SAVE given by
// the caller win.
void KeepCompiledShaders() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return;
    const QByteArray file = QDir(folder).filePath(QStringLiteral("pipelines.bin")).toLocal8Bit();
    if (qEnvironmentVariableIsEmpty("QSG_RHI_PIPELINE_CACHE_LOAD") && QFile::exists(QString::fromLocal8Bit(file)))
        qputenv("QSG_RHI_PIPELINE_CACHE_LOAD", file);
    if (qEnvironmentVariableIsEmpty("QSG_RHI_PIPELINE_CACHE_SAVE")) qputenv("QSG_RHI_PIPELINE_CACHE_SAVE", file);
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();

    // The command line first: --help and mistakes are answered without opening a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const fsqt::CommandLineResult parsed = fsqt::ParseCommandLine(arguments);
    if (!parsed.options) {
        Print(parsed.exitCode == 0 ? stdout : stderr, parsed.message);
        return parsed.exitCode;
    }

    // The review's video: Qt Multimedia's FFmpeg backend reports exact durations and lands paused
    // seeks; it must be chosen before the application object exists.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // SIGTERM, SIGINT and SIGHUP end the run like closing the window: a running capture is saved.
    footstation::InstallStopSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("footstation"));
    QApplication::setApplicationDisplayName(QStringLiteral("Footstation"));
#ifdef Q_OS_WIN
    // A Windows PC need not have the scene's font: the installation brings it in fonts\ beside the program.
    const QDir fonts(QApplication::applicationDirPath() + QStringLiteral("/fonts"));
    for (const QString& font : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(font));
    // Texts that name no font (the charts' axes) as well.
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))) QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
#endif
    const fsqt::RunOptions& options = *parsed.options;
    if (!options.softwareRendering) KeepCompiledShaders();
    if (options.softwareRendering) {
        // Qt Quick's software renderer repaints only the parts of the window that changed.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    } else {
        // The 3D views draw inline with the screen: the window needs the depth and stencil buffers
        // Quick 3D asks for.
        QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    }
    const QString logFile = fsqt::AttachStationLog(options.installation.dataRoot);
    if (logFile.isEmpty())
        qCWarning(lcStation).noquote() << "no log file: the data root" << options.installation.dataRoot << "cannot hold one";

#ifdef FOOTSTATION_HAVE_CATALOGUE
    footstation::StationCatalogueSettings() = fsqt::CatalogueSettingsOf(options.installation);
#endif

    footstation::SteadyClock clock;
    footstation::FrameLoop loop(clock);
    int exitCode = 0;
    {
        fsqt::Station station(options.installation, loop);
        if (!station.Load()) {
            PrintWarnings(station.QmlWarnings());
            Print(stderr, QStringLiteral("footstation: the scene did not load"));
            return 1;
        }
        QQuickWindow& window = *station.Window();
        window.resize(options.windowWidth, options.windowHeight);
        if (options.fullScreen)
            window.showFullScreen();
        else
            window.show();

        if (options.record) fsqt::RecordWhenReady(station);
        fsqt::WindowFrameDriver driver(station, window);
        double firstFrameMs = -1.0;
        QObject::connect(&driver, &fsqt::WindowFrameDriver::firstFramePresented, &app,
                         [&] { firstFrameMs = static_cast<double>(sinceStart.nsecsElapsed()) * 1e-6; });
        driver.Start();
        // The first frame has started the components: the review can open a recording.
        // When the review has its data and its chart is on the screen, in ms since start (bench).
        const double openedMs = static_cast<double>(sinceStart.nsecsElapsed()) * 1e-6;
        double loadedMs = -1.0, chartDrawnMs = -1.0;
        std::atomic<std::int64_t> presentedAtLoad{-1};
        if (!options.openRecording.isEmpty()) {
            QMetaObject::invokeMethod(&window, "openRecording", Q_ARG(QVariant, QVariant(options.openRecording)));
            auto* review = window.findChild<fsqt::DataPanelObject*>(QStringLiteral("review"));
            if (review && options.playFrom >= 0) review->playFrom(options.playFrom);
            if (review)
                QObject::connect(review, &fsqt::DataPanelObject::stateChanged, &app, [&, review] {
                    if (loadedMs >= 0 || review->loading() || !review->hasRecording()) return;
                    loadedMs = static_cast<double>(sinceStart.nsecsElapsed()) * 1e-6;
                    presentedAtLoad = driver.FramesPresented();
                });
            QObject::connect(
                &window, &QQuickWindow::frameSwapped, &app,
                [&] {
                    if (chartDrawnMs < 0 && presentedAtLoad >= 0 && driver.FramesPresented() > presentedAtLoad)
                        chartDrawnMs = static_cast<double>(sinceStart.nsecsElapsed()) * 1e-6;
                },
                Qt::QueuedConnection);
        }

        if (!options.screenshotFile.isEmpty()) {
            QTimer::singleShot(static_cast<int>(options.screenshotAfter * 1000.0), &app, [&] {
                const QImage image = window.grabWindow();
                if (image.isNull() || !image.save(options.screenshotFile, "PNG")) {
                    Print(stderr, QStringLiteral("footstation: could not write the screenshot %1").arg(options.screenshotFile));
                    QApplication::exit(4);
                    return;
                }
                const QStringList warnings = station.QmlWarnings();
                PrintWarnings(warnings);
                QApplication::exit(warnings.isEmpty() ? 0 : 3);
            });
        }
        if (options.latencySeconds > 0) {
            if (auto* capture = window.findChild<fsqt::CaptureUIObject*>(QStringLiteral("capture")))
                fsqt::StartLatencyBench(window, capture->ui(), clock, options.latencySeconds);
        }
        if (options.benchSeconds > 0) {
            // Measured after a settling second, so that loading the scene is not counted as running.
            struct Mark {
                double wall = 0, cpu = 0, guiCpu = 0;
                std::int64_t frames = 0, ticks = 0, tickNs = 0;
                std::vector<std::pair<QString, std::uint64_t>> links;
            };
            auto mark = std::make_shared<Mark>();
            QTimer::singleShot(1000, &app, [&, mark] {
                *mark = {static_cast<double>(sinceStart.nsecsElapsed()) * 1e-9, fsqt::ProcessCpuSeconds(),
                         fsqt::ThreadCpuSeconds(), driver.FramesPresented(), driver.Ticks(), driver.TickNs(),
                         station.LinkDeliveries()};
                driver.ResetLongestTick();
            });
            QTimer::singleShot(static_cast<int>((1.0 + options.benchSeconds) * 1000.0), &app, [&, mark] {
                const double wall = static_cast<double>(sinceStart.nsecsElapsed()) * 1e-9 - mark->wall;
                const double cpu = fsqt::ProcessCpuSeconds() - mark->cpu;
                const double guiCpu = fsqt::ThreadCpuSeconds() - mark->guiCpu;
                Print(stdout, QStringLiteral("bench: %1 s, %2 frames presented (%3 fps), %4 loop frames (%5 per second), "
                                             "CPU %6 % of one core (GUI thread %8 %), first frame %7 ms after start")
                                  .arg(wall, 0, 'f', 1)
                                  .arg(driver.FramesPresented() - mark->frames)
                                  .arg(static_cast<double>(driver.FramesPresented() - mark->frames) / wall, 0, 'f', 1)
                                  .arg(driver.Ticks() - mark->ticks)
                                  .arg(static_cast<double>(driver.Ticks() - mark->ticks) / wall, 0, 'f', 1)
                                  .arg(100.0 * cpu / wall, 0, 'f', 1)
                                  .arg(firstFrameMs, 0, 'f', 0)
                                  .arg(100.0 * guiCpu / wall, 0, 'f', 1));
                // What each link delivered a second over the same time.
                QStringList rates;
                const auto links = station.LinkDeliveries();
                for (std::size_t k = 0; k < links.size() && k < mark->links.size(); ++k)
                    rates << QStringLiteral("%1 %2 Hz").arg(links[k].first).arg(
                        static_cast<double>(links[k].second - mark->links[k].second) / wall, 0, 'f', 1);
                Print(stdout, QStringLiteral("bench: links delivered %1").arg(rates.join(QStringLiteral(", "))));
                const double ticks = static_cast<double>(std::max<std::int64_t>(1, driver.Ticks() - mark->ticks));
                Print(stdout, QStringLiteral("bench: GUI thread %1 ms CPU per loop frame; a loop frame takes %2 ms on average, %3 ms at most")
                                  .arg(1000.0 * guiCpu / ticks, 0, 'f', 2)
                                  .arg(static_cast<double>(driver.TickNs() - mark->tickNs) * 1e-6 / ticks, 0, 'f', 2)
                                  .arg(static_cast<double>(driver.LongestTickNs()) * 1e-6, 0, 'f', 2));
                // For a script that noted the time before starting the station: the start-up from exec.
                Print(stdout, QStringLiteral("bench: first frame presented at %1 us").arg(driver.FirstFrameWallUs()));
                // A frame held up (a blocking load, a stall) shows in every run.
                Print(stdout, QStringLiteral("bench: longest frame gap %1 ms (%2 ms from the second frame on, start-up included)")
                                  .arg(static_cast<double>(driver.LongestFrameGapNs()) * 1e-6, 0, 'f', 1)
                                  .arg(static_cast<double>(driver.LongestFrameGapSinceStartNs()) * 1e-6, 0, 'f', 1));
                if (!options.openRecording.isEmpty())
                    Print(stdout, QStringLiteral("bench: review opened %1 ms after start, data loaded %2 ms and chart drawn %3 ms after opening")
                                      .arg(openedMs, 0, 'f', 0)
                                      .arg(loadedMs < 0 ? -1.0 : loadedMs - openedMs, 0, 'f', 0)
                                      .arg(chartDrawnMs < 0 ? -1.0 : chartDrawnMs - openedMs, 0, 'f', 0));
                PrintWarnings(station.QmlWarnings());
                QApplication::exit(station.QmlWarnings().isEmpty() ? 0 : 3);
            });
        }
        QTimer stopSignals;
        QObject::connect(&stopSignals, &QTimer::timeout, &app, [] {
            if (!footstation::StopRequested()) return;
            qCInfo(lcStation).noquote() << "stopping on" << footstation::StopSignalName();
            QApplication::quit();
        });
        stopSignals.start(100);
        exitCode = QApplication::exec();
        // The window was closed, or a signal asked to stop: what is being recorded is kept (the
        // video completed first, which ends its capture too).
        fsqt::FinishRecordingOnExit(station);
        if (const int saved = station.SaveRunningCaptures())
            qCInfo(lcStation).noquote() << "saved" << saved << "running capture(s) before exiting";
        driver.Stop();
    }
    loop.RemoveAll();
    footstation::Log::FlushRepeats();  // the counts of repeated lines not yet summarised
    return exitCode;
}
