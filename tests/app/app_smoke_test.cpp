// The station's screen as an operator sees it: the real scene in a real window, fed with plate,
// mat and diagnostic datagrams on loopback, the frame loop driven by a test clock. Checks that the
// markers sit where the engine put them, the texts read the load split, the pressure cells take
// their colours, the zero button zeroes, the diagnostics page shows a taken port's error, and
// that the scene raised no QML warning.

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#include <cmath>
#include <memory>
#include <string>

#include "qt/capture_ui_object.h"
#include "qt/cell_grid_item.h"
#include "qt/color_gradient_object.h"
#include "qt/diag_objects.h"
#include "qt/mat_objects.h"
#include "qt/plate_link_object.h"
#include "qt/screen_line_item.h"
#include "qt/station.h"
#include "qt/widget_items.h"
#include "gui_test_support.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

namespace {

using footstation::test::MatDatagram;
using footstation::test::PlateDatagram;
using footstation::test::SceneCentre;
using footstation::test::WaitFor;

}  // namespace

class AppSmokeTest : public QObject, footstation::test::GuiStationFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void markersSitWhereTheEngineAndTheLinePutThem();
    void percentTextsReadTheLoadSplit();
    void pressureCellsTakeTheirGradientColours();
    void zeroButtonZeroesTheNextReading();
    void diagnosticsPageShowsATakenPortAndTheMessage();
    void screenGrabsAndRaisedNoQmlWarning();
    void cleanupTestCase();

private:
    // An item by name among `parent`'s descendants in the visual tree.
    static QQuickItem* Child(QQuickItem* parent, const char* name) {
        for (QQuickItem* child : parent->childItems()) {
            if (child->objectName() == QLatin1String(name)) return child;
            if (QQuickItem* found = Child(child, name)) return found;
        }
        return nullptr;
    }
    // Sends a datagram to each plate, waits until both are queued, runs one frame.
    void Plates(const std::string& left, const std::string& right) {
        sender_->Send(leftPlate_->link().BoundPort(), left);
        sender_->Send(rightPlate_->link().BoundPort(), right);
        QVERIFY(WaitFor([&] {
            return leftPlate_->link().weighingScaleQueue.Count() > 0 && rightPlate_->link().weighingScaleQueue.Count() > 0;
        }));
        Frame();
    }

    std::unique_ptr<footstation::test::LoopbackSender> sender_;
    std::unique_ptr<footstation::UdpSocket> takenPort_;
    fsqt::PlateLinkObject* leftPlate_ = nullptr;
    fsqt::PlateLinkObject* rightPlate_ = nullptr;
    fsqt::CaptureUIObject* capture_ = nullptr;
};

void AppSmokeTest::initTestCase() {
    // A port held by someone else: the byte counter is told to use it.
    takenPort_ = std::make_unique<footstation::UdpSocket>();
    takenPort_->Bind(footstation::kLoopbackAddress, 0);

    fsqt::InstallationSettings s = LoopbackSettings();
    s.diagPort = takenPort_->LocalPort();
    MakeStation(s);
    // Smaller than the scene's reference size: the scene is scaled down as a whole.
    QVERIFY2(LoadAndShow(QSize(1280, 720)), qPrintable(Warnings()));
    Frame();  // start-up: the links bind their ports

    leftPlate_ = Object<fsqt::PlateLinkObject>("leftPlate");
    rightPlate_ = Object<fsqt::PlateLinkObject>("rightPlate");
    capture_ = Object<fsqt::CaptureUIObject>("capture");
    QVERIFY(leftPlate_->error().isEmpty() && rightPlate_->error().isEmpty());
    QVERIFY(leftPlate_->boundPort() > 0 && rightPlate_->boundPort() > 0);
    sender_ = std::make_unique<footstation::test::LoopbackSender>();
}

void AppSmokeTest::markersSitWhereTheEngineAndTheLinePutThem() {
    // Left: load towards the top-left corner; right: towards the bottom-right.
    Plates(PlateDatagram(300, 100, 100, 100), PlateDatagram(100, 100, 100, 300));
    const footstation::WeighingScaleCaptureUI& ui = capture_->ui();
    QVERIFY(ui.zuojiaoX != 0.0f && ui.zuojiaoY != 0.0f && ui.youjiaoX != 0.0f && ui.youjiaoY != 0.0f);

    auto* zuoPoint = Object<fsqt::ScreenElementItem>("leftFootMarker");
    auto* youPoint = Object<fsqt::ScreenElementItem>("rightFootMarker");
    auto* leftFoot = Object<QQuickItem>("leftFoot");
    QCOMPARE(zuoPoint->AnchoredPosition(), glm::vec2(ui.zuojiaoX, ui.zuojiaoY));
    QCOMPARE(youPoint->AnchoredPosition(), glm::vec2(ui.youjiaoX, ui.youjiaoY));

    // On the screen: the marker's centre is off the plate's centre by the centre of pressure, in
    // plate units (548 to the side edge) scaled to the drawn plate; y is up on the plate.
    const double unit = leftFoot->property("unit").toDouble();  // plate units per reference pixel
    const double canvasScale = Object<QQuickItem>("canvas")->scale();
    const QPointF offset = SceneCentre(zuoPoint) - SceneCentre(leftFoot);
    QVERIFY(std::abs(offset.x() - ui.zuojiaoX / unit * canvasScale) < 0.01);
    QVERIFY(std::abs(offset.y() + ui.zuojiaoY / unit * canvasScale) < 0.01);

    // The combined centre lies on the segment between the two markers at the right foot's share.
    const glm::vec3 P = zuoPoint->WorldPosition(), Q = youPoint->WorldPosition();
    const float t = ui.youjiaoSum / (ui.zuojiaoSum + ui.youjiaoSum);
    const glm::vec3 C = Object<fsqt::ScreenElementItem>("combinedMarker")->WorldPosition();
    QVERIFY(std::abs(C.x - (P.x + t * (Q.x - P.x))) < 1e-3f && std::abs(C.y - (P.y + t * (Q.y - P.y))) < 1e-3f);

    // The green line runs from marker to marker.
    auto* line = qobject_cast<fsqt::ScreenLineItem*>(Object<fsqt::LineLayer>("lineLayer")->line(QStringLiteral("PointLine")));
    QVERIFY(line && line->isVisible());
    QCOMPARE(line->Color(), (footstation::Color32{0, 255, 0, 255}));
    QCOMPARE(line->DrawnPoints().size(), std::size_t{2});
    const QPointF lineStart = line->mapToScene(line->DrawnPoints()[0]), lineEnd = line->mapToScene(line->DrawnPoints()[1]);
    QVERIFY(QLineF(lineStart, SceneCentre(zuoPoint)).length() < 0.01);
    QVERIFY(QLineF(lineEnd, SceneCentre(youPoint)).length() < 0.01);

    // World positions belong to the reference canvas: resizing the window leaves them alone.
    station_->Window()->resize(1600, 900);
    QTRY_COMPARE(station_->Window()->width(), 1600);
    Frame();
    QCOMPARE(zuoPoint->WorldPosition(), P);
    QCOMPARE(youPoint->WorldPosition(), Q);
}

void AppSmokeTest::percentTextsReadTheLoadSplit() {
    // Left 5 and right 35 total units: 12.5 % rounds to the even 12, 87.5 % to 88.
    Plates(PlateDatagram(13, 13, 12, 12), PlateDatagram(88, 88, 87, 87));
    QCOMPARE(capture_->zuojiaoSum(), 5.0);
    QCOMPARE(capture_->youjiaoSum(), 35.0);
    QCOMPARE(Object<fsqt::TextElement>("textZuoBili")->text(), QStringLiteral("12%"));
    QCOMPARE(Object<fsqt::TextElement>("textYouBili")->text(), QStringLiteral("88%"));
    QCOMPARE(Object<fsqt::SliderElement>("sliderZuoBili")->value(), 12.0);
    QCOMPARE(Object<fsqt::SliderElement>("sliderYouBili")->value(), 88.0);
    // Below 5 on one foot the split is not shown.
    Plates(PlateDatagram(12, 12, 12, 12), PlateDatagram(150, 150, 150, 150));
    QCOMPARE(Object<fsqt::TextElement>("textZuoBili")->text(), QStringLiteral("0%"));
    QCOMPARE(Object<fsqt::TextElement>("textYouBili")->text(), QStringLiteral("0%"));
}

void AppSmokeTest::pressureCellsTakeTheirGradientColours() {
    auto* mat = Object<fsqt::MatLinkObject>("mat1");
    auto* grid = Object<fsqt::CellGridItem>("leftMatGrid");
    auto* gradient = Object<fsqt::PressureImageObject>("pressure1")->colorGradient();
    auto* ratio = Object<fsqt::SliderElement>("matRatio");
    QVERIFY(mat->error().isEmpty() && mat->boundPort() > 0);
    QCOMPARE(grid->count(), 1024);
    QCOMPARE(ratio->value(), 0.5);  // both mats empty
    const QColor before = grid->cellColor(5 * 32 + 3);

    // Row 5 at 40 (the gradient's end), row 6 at 20 (its middle), the rest at 2 (below the
    // threshold: the colour at 0).
    sender_->Send(mat->boundPort(), MatDatagram([](int r, int) { return r == 5 ? 40 : r == 6 ? 20 : 2; }));
    QVERIFY(WaitFor([&] { return mat->link().colorQueue.Count() > 0; }));
    Frame();
    QVERIFY(grid->cellColor(5 * 32 + 3) != before);
    QCOMPARE(grid->cellColor(5 * 32 + 3), gradient->at(1.0));
    QCOMPARE(grid->cellColor(6 * 32 + 31), gradient->at(0.5));
    QCOMPARE(grid->cellColor(0), gradient->at(0.0));
    QCOMPARE(grid->cellColor(0).alpha(), 0);  // no pressure: clear
    // The comparison slider leans to the left mat, which now has 64 opaque cells and the right none.
    QVERIFY(std::abs(ratio->value() - 0.5 * 20.078428 / (64 + 20.078428)) < 1e-4);
}

void AppSmokeTest::zeroButtonZeroesTheNextReading() {
    const std::string left = PlateDatagram(400, 300, 200, 100), right = PlateDatagram(120, 140, 160, 180);
    Plates(left, right);
    QVERIFY(capture_->zuojiaoSum() > 0 && capture_->youjiaoSum() > 0);
    auto* zero = Object<QQuickItem>("zeroButton");
    auto* dialog = Object<QQuickItem>("zeroDialog");
    QCOMPARE(Object<QQuickItem>("lastZeroText")->property("text").toString(), QStringLiteral("not zeroed yet"));

    // With a load on the plates it asks first; Escape cancels and nothing is zeroed.
    Click(zero);
    Frame();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->property("question").toString(), QStringLiteral("Zero with a load on the plates?"));
    // Not calibrated: the load in total units, never called kg.
    QVERIFY2(dialog->property("detail").toString().startsWith(
                 QStringLiteral("The plates carry %1 total units. ").arg(capture_->zuojiaoSum() + capture_->youjiaoSum(), 0, 'f', 1)),
             qPrintable(dialog->property("detail").toString()));
    QTest::keyClick(station_->Window(), Qt::Key_Escape);
    Frame();
    QVERIFY(!dialog->isVisible());
    Plates(left, right);
    QVERIFY(capture_->zuojiaoSum() > 0);

    // From the keyboard: Tab reaches the button, which shows it has the focus; Space presses it.
    for (int i = 0; i < 40 && !zero->hasActiveFocus(); ++i) QTest::keyClick(station_->Window(), Qt::Key_Tab);
    QVERIFY(zero->hasActiveFocus());
    QVERIFY(Child(zero, "focusRing")->isVisible());
    QTest::keyClick(station_->Window(), Qt::Key_Space);
    Frame();
    QVERIFY(dialog->isVisible());
    QTest::keyClick(station_->Window(), Qt::Key_Escape);
    Frame();
    QVERIFY(!dialog->isVisible());

    // Confirmed, it zeroes the next reading and the page says when.
    Click(zero);
    Frame();
    ClickAndFrame(Child(dialog, "confirmButton"));
    QVERIFY(!dialog->isVisible());
    Plates(left, right);
    QCOMPARE(capture_->zuojiaoSum(), 0.0);
    QCOMPARE(capture_->youjiaoSum(), 0.0);
    QCOMPARE(Object<fsqt::ScreenElementItem>("leftFootMarker")->AnchoredPosition(), glm::vec2(0.0f, 0.0f));
    QCOMPARE(Object<fsqt::TextElement>("textZuoBili")->text(), QStringLiteral("0%"));
    QCOMPARE(Object<QQuickItem>("lastZeroText")->property("text").toString(), "zeroed at " + capture_->lastZeroTime());
    QCOMPARE(capture_->zeroCount(), 1);

    // While a recording runs Zero is not offered, and a click on it changes nothing.
    capture_->ui().On_Start_Capture();
    Plates(PlateDatagram(500, 500, 500, 500), right);
    QVERIFY(!zero->property("interactable").toBool());
    Click(zero);
    Frame();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(capture_->zeroCount(), 1);
    QVERIFY(capture_->zuojiaoSum() > 0);
    QVERIFY(station_->SaveRunningCaptures() == 1);
    Frame();
    QVERIFY(zero->property("interactable").toBool());
}

void AppSmokeTest::diagnosticsPageShowsATakenPortAndTheMessage() {
    auto* page = Object<QQuickItem>("diagnosticsPage");
    QVERIFY(!page->isVisible());
    Click(Object<QQuickItem>("diagnosticsTab"));
    QVERIFY(page->isVisible());
    Frame();
    const QString status = Object<QQuickItem>("serverStatus")->property("text").toString();
    QVERIFY2(status.startsWith(QStringLiteral("error: ")), qPrintable(status));

    auto* server1 = Object<fsqt::Server1Object>("server1");
    QVERIFY(server1->boundPort() > 0);
    sender_->Send(static_cast<std::uint16_t>(server1->boundPort()), std::string("plates on"));
    QVERIFY(WaitFor([&] { return server1->server().ssssssdsdsd.Get() == "plates on"; }));
    Frame();
    QCOMPARE(Object<fsqt::TextElement>("messageText")->text(), QStringLiteral("plates on"));
    // Who draws the screen: the graphics card's renderer (OpenGL here, Direct3D 11 on Windows).
    const QString renderer = Object<QQuickItem>("screenRenderer")->property("text").toString();
    QVERIFY2(renderer == QStringLiteral("Drawn by the graphics card through OpenGL") ||
                 renderer == QStringLiteral("Drawn by the graphics card through Direct3D 11"),
             qPrintable(renderer));
    Click(Object<QQuickItem>("liveTab"));
    QVERIFY(!page->isVisible());
}

void AppSmokeTest::screenGrabsAndRaisedNoQmlWarning() {
    Plates(PlateDatagram(300, 250, 200, 150), PlateDatagram(200, 250, 300, 350));
    const QImage image = station_->Window()->grabWindow();
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), station_->Window()->size() * station_->Window()->devicePixelRatio());
    QVERIFY(image.save(QStringLiteral(APP_SMOKE_PNG), "PNG"));
    // Not a blank frame: the scene drew something other than its background.
    const QRgb background = image.pixel(2, image.height() - 2);
    int differing = 0;
    for (int y = 0; y < image.height(); y += 16)
        for (int x = 0; x < image.width(); x += 16) differing += image.pixel(x, y) != background;
    QVERIFY(differing > 100);
    QVERIFY2(station_->QmlWarnings().isEmpty(), qPrintable(station_->QmlWarnings().join(QLatin1Char('\n'))));
}

void AppSmokeTest::cleanupTestCase() {
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(AppSmokeTest)
#include "app_smoke_test.moc"
