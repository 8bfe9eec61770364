// The station always opens a window: the graphics interfaces are tried in order and the first
// that starts draws. In this process the first asked for (Metal) is not on this platform: the
// window is drawn through OpenGL, and the diagnostics page says so and why Metal did not start.
// Then the real program, where OpenGL cannot start (no GL on the X connection) or an unknown
// interface is asked for (not on Windows, where the variables would be set for the child by a
// POSIX shell; scripts/test-windows-app.sh shows the installed station falling back from
// Direct3D 11 to OpenGL under Wine).

#include <QApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#include <filesystem>
#include <string>

#include "qt/graphics_choice.h"
#include "gui_test_support.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

class AppGraphicsTest : public QObject, public footstation::test::GuiStationFixture {
    Q_OBJECT

private slots:
    void anInterfaceThatDoesNotStartFallsToTheNext();
#ifndef _WIN32
    void theProgramOpensItsWindowWhateverStarts_data();
    void theProgramOpensItsWindowWhateverStarts();
#endif
    void cleanupTestCase();
};

void AppGraphicsTest::anInterfaceThatDoesNotStartFallsToTheNext() {
    QCOMPARE(fsqt::ParseGraphicsOrder(QStringLiteral("metal, OpenGL")),
             (std::vector<fsqt::GraphicsInterface>{fsqt::GraphicsInterface::Metal, fsqt::GraphicsInterface::OpenGL}));
    QVERIFY(fsqt::ParseGraphicsOrder(QStringLiteral("opengl,glide")).empty());
    const fsqt::GraphicsChoice choice = fsqt::ChooseGraphics({fsqt::GraphicsInterface::Metal, fsqt::GraphicsInterface::OpenGL});
    QCOMPARE(choice.chosen, fsqt::GraphicsInterface::OpenGL);
    QCOMPARE(choice.failed.size(), std::size_t{1});
    QCOMPARE(choice.failed[0].api, fsqt::GraphicsInterface::Metal);
    QCOMPARE(QQuickWindow::graphicsApi(), QSGRendererInterface::OpenGL);

    MakeStation(LoopbackSettings());
    QVERIFY2(LoadAndShow(QSize(1280, 720)), qPrintable(Warnings()));
    QCOMPARE(station_->Window()->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
    const QString shown = Object<QQuickItem>("screenRenderer")->property("text").toString();
    QVERIFY2(shown.startsWith(QStringLiteral("Drawn by the graphics card through OpenGL (")) &&
                 shown.endsWith(QStringLiteral("; Metal did not start: Apple's own interface, not on this platform")),
             qPrintable(shown));
    // The window draws: the top bar and the diagnostics page, not the clear colour alone.
    ClickAndFrame(Object<QQuickItem>("diagnosticsTab"));
    Frame(3);
    const QImage grab = station_->Window()->grabWindow();
    QVERIFY(grab.save(QStringLiteral(APP_GRAPHICS_PNG), "PNG"));
    QSet<QRgb> colours;
    for (int y = 0; y < grab.height(); y += 7)
        for (int x = 0; x < grab.width(); x += 7) colours.insert(grab.pixel(x, y));
    QVERIFY2(colours.size() > 50, qPrintable(QString::number(colours.size())));
}

#ifndef _WIN32
void AppGraphicsTest::theProgramOpensItsWindowWhateverStarts_data() {
    QTest::addColumn<QString>("environment");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("logged");
    // Direct3D 11 asked for first: Windows' own, so OpenGL draws.
    QTest::newRow("d3d11 first") << "FOOTSTATION_GRAPHICS=d3d11,opengl" << 0
                                 << QStringList{"Direct3D 11 did not start: Windows' own interface, not on this platform",
                                                "drawn by the graphics card through OpenGL ("};
    // No OpenGL on the X connection: the default order ends in the software renderer.
    QTest::newRow("no OpenGL") << "QT_XCB_GL_INTEGRATION=none" << 0
                               << QStringList{"OpenGL did not start: no OpenGL context could be made",
                                              "drawn by Qt Quick's software renderer"};
    QTest::newRow("unknown") << "FOOTSTATION_GRAPHICS=opengl,glide" << 2 << QStringList{"names no graphics interface"};
}

void AppGraphicsTest::theProgramOpensItsWindowWhateverStarts() {
    QFETCH(QString, environment);
    QFETCH(int, exitCode);
    QFETCH(QStringList, logged);
    footstation::test::TempDir root;
    const std::filesystem::path shot = root.path() / "window.png";
    const auto run = footstation::test::RunCommand(
        "env -u QSG_RHI_BACKEND -u FOOTSTATION_GRAPHICS " + environment.toStdString() + " " + footstation::test::ShellQuote(FOOTSTATION_PATH) +
        " --size 960x540 --left-port 0 --right-port 0 --mat-port 0 --mat2-port 0 --diag-port 0 --diag1-port 0 --data-root " +
        footstation::test::ShellQuote(root.path().string()) + " --screenshot " + footstation::test::ShellQuote(shot.string()) + " --after 1 2>&1");
    QVERIFY2(run.exitCode == exitCode, run.output.c_str());
    const std::string log = run.output + footstation::test::ReadFile(root.path() / "footstation.log");
    for (const QString& line : logged) QVERIFY2(log.find(line.toStdString()) != std::string::npos, log.c_str());
    if (exitCode != 0) return;
    const QImage image(QString::fromStdString(shot.string()));
    QCOMPARE(image.size(), QSize(960, 540));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5) colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 50, qPrintable(QString::number(colours.size())));
}
#endif

void AppGraphicsTest::cleanupTestCase() {
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    AppGraphicsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "app_graphics_test.moc"
