// The station's own drawn items, by the graphics card's renderer or by Qt Quick's software
// adaptation (the whole process renders with one; FOOTSTATION_TEST_RENDERER=software chooses the
// latter): a cell grid, a line of a line layer and a stabilogram in a real window (under a virtual
// X server). Each grab of the window shows what the items hold now: the cells' colours, places,
// visibility and scale, the line where its points are, the stabilogram's path, ellipse and axes in
// their colours; what they showed before is gone (the renderer repaints only what changed).

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#include <cmath>
#include <memory>
#include <vector>

#include "qt/balance_measures_object.h"
#include "qt/cell_grid_item.h"
#include "qt/screen_line_item.h"
#include "qt/stabilogram_item.h"
#include "support/swaying_recording.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

namespace {

// The background; the grid at (20, 20), two cells of 40 × 40 with a gap of 4 (each cell's square
// is 36 wide about its centre); the stabilogram at (220, 20).
const QColor kBackground(0x10, 0x18, 0x20);
constexpr int kWindowHeight = 300;

const char* kScene = R"(
import QtQuick
import QtQuick.Window
import Footstation
Window {
    width: 400; height: 300; visible: true; color: "#101820"
    CellGrid { objectName: "grid"; x: 20; y: 20; width: 80; height: 40; columns: 2; gap: 4; color: "transparent" }
    LineLayer { objectName: "lines"; anchors.fill: parent }
    BalanceMeasures { id: measures; objectName: "measures" }
    Stabilogram {
        objectName: "stabilogram"; x: 220; y: 20; width: 160; height: 160; measures: measures
        pathColor: "#ff0000"; ellipseColor: "#0000ff"; axisColor: "#00ff00"
    }
}
)";

// A pixel and what the window shows there.
struct Probe {
    QPoint at;
    QColor color;
};
using Probes = std::vector<Probe>;

// A sway in slow ellipses on both plates, 10 s.
footstation::RecordingRead Sway() {
    footstation::Pressure1 p = footstation::test::SwayingRecording({.samples = 500, .steadyLoads = true});
    return {std::move(p.zuoList), std::move(p.youList)};
}

// Pixels of the image in `area` whose colour is near `c` in hue: its strong channels bright, the
// others dark (an antialiased edge over the dark background keeps its hue).
int CountOf(const QImage& image, QRect area, QColor c) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            const auto near = [](int channel, int want) { return want > 128 ? channel > 110 : channel < 70; };
            n += near(p.red(), c.red()) && near(p.green(), c.green()) && near(p.blue(), c.blue());
        }
    return n;
}

// The software adaptation was asked for.
bool Software() { return qEnvironmentVariable("FOOTSTATION_TEST_RENDERER") == QLatin1String("software"); }

}  // namespace

Q_DECLARE_METATYPE(Probes)

class AppDrawnItemsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cellsShowTheirState_data();
    void cellsShowTheirState();
    void lineShowsItsPoints_data();
    void lineShowsItsPoints();
    void stabilogramShowsItsLinesInTheirColours();
    void cleanupTestCase();

private:
    QImage Grab() {
        const QImage image = window_->grabWindow();
        if (image.size() != window_->size()) qWarning("the grab is %dx%d", image.width(), image.height());
        return image;
    }
    static void Check(const QImage& image, const Probes& probes) {
        for (const Probe& p : probes) {
            const QColor got = image.pixelColor(p.at);
            const int off = std::max({std::abs(got.red() - p.color.red()), std::abs(got.green() - p.color.green()),
                                      std::abs(got.blue() - p.color.blue())});
            QVERIFY2(off <= 2, qPrintable(QStringLiteral("at %1,%2: %3, not %4")
                                              .arg(p.at.x())
                                              .arg(p.at.y())
                                              .arg(got.name(), p.color.name())));
        }
    }

    std::unique_ptr<QQmlApplicationEngine> engine_;
    QStringList warnings_;  // the QML warnings raised
    QQuickWindow* window_ = nullptr;
    fsqt::CellGridItem* grid_ = nullptr;
    std::vector<std::unique_ptr<footstation::CellImage>> cells_;
    std::unique_ptr<footstation::ScreenPolyline> line_;
    fsqt::StabilogramItem* stabilogram_ = nullptr;
    fsqt::BalanceMeasuresObject* measures_ = nullptr;
};

void AppDrawnItemsTest::initTestCase() {
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    connect(engine_.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError>& list) {
        for (const QQmlError& e : list) warnings_ << e.toString();
    });
    engine_->loadData(kScene);
    QVERIFY2(!engine_->rootObjects().isEmpty(), qPrintable(warnings_.join(QLatin1Char('\n'))));
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().constFirst());
    QVERIFY(window_);
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QCOMPARE(window_->rendererInterface()->graphicsApi() == QSGRendererInterface::Software, Software());

    grid_ = window_->findChild<fsqt::CellGridItem*>(QStringLiteral("grid"));
    auto* lines = window_->findChild<fsqt::LineLayer*>(QStringLiteral("lines"));
    stabilogram_ = window_->findChild<fsqt::StabilogramItem*>(QStringLiteral("stabilogram"));
    measures_ = window_->findChild<fsqt::BalanceMeasuresObject*>(QStringLiteral("measures"));
    QVERIFY(grid_ && lines && stabilogram_ && measures_);
    // As the mats make their cells and the live page its line between the markers.
    for (int i = 0; i < 2; ++i) cells_.push_back(grid_->Clone());
    line_ = lines->MakeLine("PointLine", {}, nullptr, 12.0f, footstation::LineType::Continuous);
    line_->SetColor({0, 255, 0, 255});
}

void AppDrawnItemsTest::cellsShowTheirState_data() {
    QTest::addColumn<int>("cell");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<double>("scale");
    QTest::addColumn<Probes>("probes");
    // Cell 0's centre (40, 40), cell 1's (80, 40); the gap between them at x = 60; (26, 26) lies in
    // cell 0's square but outside it at half scale. Each row changes one cell of the grid as the
    // rows before left it.
    const QPoint c0(40, 40), c1(80, 40), gap(60, 40), corner0(26, 26), outside(40, 70);
    QTest::newRow("red") << 0 << QColor(Qt::red) << true << 1.0 << Probes{{c0, Qt::red}, {corner0, Qt::red}, {gap, kBackground}, {c1, kBackground}, {outside, kBackground}};
    QTest::newRow("blue beside it") << 1 << QColor(Qt::blue) << true << 1.0 << Probes{{c0, Qt::red}, {c1, Qt::blue}, {gap, kBackground}};
    QTest::newRow("recoloured") << 0 << QColor(Qt::yellow) << true << 1.0 << Probes{{c0, Qt::yellow}, {c1, Qt::blue}};
    QTest::newRow("half scale") << 0 << QColor(Qt::yellow) << true << 0.5 << Probes{{c0, Qt::yellow}, {corner0, kBackground}};
    QTest::newRow("hidden") << 0 << QColor(Qt::yellow) << false << 1.0 << Probes{{c0, kBackground}, {corner0, kBackground}, {c1, Qt::blue}};
    QTest::newRow("transparent") << 1 << QColor(Qt::transparent) << true << 1.0 << Probes{{c1, kBackground}};
    QTest::newRow("shown again") << 0 << QColor(Qt::magenta) << true << 1.0 << Probes{{c0, Qt::magenta}, {corner0, Qt::magenta}, {c1, kBackground}};
}

void AppDrawnItemsTest::cellsShowTheirState() {
    QFETCH(int, cell);
    QFETCH(QColor, color);
    QFETCH(bool, visible);
    QFETCH(double, scale);
    QFETCH(Probes, probes);
    footstation::CellImage& c = *cells_[static_cast<std::size_t>(cell)];
    c.SetColor({color.redF(), color.greenF(), color.blueF(), color.alphaF()});
    c.SetVisible(visible);
    c.SetLocalScale(static_cast<float>(scale));
    Check(Grab(), probes);
}

void AppDrawnItemsTest::lineShowsItsPoints_data() {
    QTest::addColumn<QPolygonF>("points");  // in the window (y down)
    QTest::addColumn<Probes>("probes");
    const QColor green(0, 255, 0);
    // A 12 wide line: its centre and 5 off it are green, 9 off it the background. Each row's probes
    // include where the row before drew.
    QTest::newRow("across") << QPolygonF{{150, 100}, {250, 100}, {350, 100}}
                            << Probes{{{200, 100}, green}, {{300, 105}, green}, {{200, 109}, kBackground}, {{120, 100}, kBackground}};
    QTest::newRow("moved down") << QPolygonF{{150, 150}, {350, 150}}
                                << Probes{{{250, 150}, green}, {{250, 100}, kBackground}, {{200, 100}, kBackground}};
    QTest::newRow("slanted") << QPolygonF{{100, 200}, {200, 250}}
                             << Probes{{{150, 225}, green}, {{150, 150}, kBackground}, {{150, 210}, kBackground}};
    // Points within one pixel: a dot of the line's width.
    QTest::newRow("a dot") << QPolygonF{{300, 250.2}, {300.3, 250.4}}
                           << Probes{{{300, 250}, green}, {{303, 251}, green}, {{297, 249}, green}, {{150, 225}, kBackground}, {{312, 250}, kBackground}};
    QTest::newRow("none") << QPolygonF{} << Probes{{{300, 250}, kBackground}};
}

void AppDrawnItemsTest::lineShowsItsPoints() {
    QFETCH(QPolygonF, points);
    QFETCH(Probes, probes);
    std::vector<glm::vec2> world;  // y up from the window's bottom
    for (const QPointF& p : points) world.push_back({static_cast<float>(p.x()), static_cast<float>(kWindowHeight - p.y())});
    line_->SetPoints(std::move(world));
    line_->Draw();
    Check(Grab(), probes);
}

void AppDrawnItemsTest::stabilogramShowsItsLinesInTheirColours() {
    measures_->setRecordingData(Sway(), QStringLiteral("sway.mp4"));
    QVERIFY(stabilogram_->drawnSegments() > 100 && stabilogram_->ellipseShown());
    const QRect area = stabilogram_->mapRectToScene(QRectF(0, 0, stabilogram_->width(), stabilogram_->height())).toAlignedRect();
    const QImage before = Grab();
    QVERIFY2(CountOf(before, area, Qt::red) > 200, "path");
    QVERIFY2(CountOf(before, area, Qt::blue) > 100, "ellipse");
    QVERIFY2(CountOf(before, area, Qt::green) > 100, "axes");
    // Outside the item: the background.
    Check(before, {{{210, 190}, kBackground}, {{390, 190}, kBackground}});

    stabilogram_->setProperty("pathColor", QColor(Qt::white));
    const QImage after = Grab();
    QCOMPARE(CountOf(after, area, Qt::red), 0);
    QVERIFY2(CountOf(after, area, Qt::white) > 200, "path recoloured");
    QVERIFY2(CountOf(after, area, Qt::blue) > 100, "ellipse");

    measures_->setRecordingData(footstation::RecordingRead{}, QStringLiteral("none.mp4"));  // nothing to draw
    const QImage empty = Grab();
    QCOMPARE(CountOf(empty, area, Qt::white), 0);
    QCOMPARE(CountOf(empty, area, Qt::blue), 0);
}

void AppDrawnItemsTest::cleanupTestCase() {
    cells_.clear();
    line_.reset();
    engine_.reset();
    QVERIFY2(warnings_.isEmpty(), qPrintable(warnings_.join(QLatin1Char('\n'))));
}

int main(int argc, char** argv) {
    // The renderer of the whole process, chosen before any window exists.
    if (Software()) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    AppDrawnItemsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "app_drawn_items_test.moc"
