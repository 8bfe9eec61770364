// The live page when a device falls silent: after half a second without a datagram a plate's
// marker and percentages are greyed, "no data" stands where its numbers were and the standing
// indicator stops claiming a person stands; the next datagram brings it all back. The engine's
// state is left as it was. And a capture still running when the station ends is saved.

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#include <memory>

#include "core/clock.h"
#include "core/frame_loop.h"
#include "qt/capture_ui_object.h"
#include "qt/plate_link_object.h"
#include "qt/station.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

class LiveStaleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aSilentPlateIsShownAsSuchAndRecoversAtTheNextDatagram();
    void aRunningCaptureIsSavedWhenTheStationEnds();
    void cleanupTestCase();

private:
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock_.Advance(0.02);
            station_->Tick();
        }
        QCoreApplication::processEvents();
    }
    void Send(fsqt::PlateLinkObject* plate, const std::string& datagram) {
        sender_->Send(plate->link().BoundPort(), datagram);
        QVERIFY(fs::test::WaitFor([&] { return plate->link().ReceivedCount() > 0 && plate->link().weighingScaleQueue.Count() > 0; }));
    }
    template <class T = QQuickItem>
    T* Object(const char* name) {
        T* o = station_->Window()->findChild<T*>(QString::fromLatin1(name));
        if (!o) qFatal("no %s in the scene", name);
        return o;
    }
    // The text a ReadoutText draws.
    QString Drawn(const char* name) {
        for (QQuickItem* child : Object(name)->childItems())
            if (child->property("text").isValid()) return child->property("text").toString();
        return {};
    }

    fs::TestClock clock_;
    std::unique_ptr<fs::FrameLoop> loop_;
    std::unique_ptr<fsqt::Station> station_;
    std::unique_ptr<fs::test::LoopbackSender> sender_;
    fs::test::TempDir dataRoot_;
    fsqt::PlateLinkObject* left_ = nullptr;
    fsqt::PlateLinkObject* right_ = nullptr;
};

void LiveStaleTest::initTestCase() {
    fsqt::InstallationSettings s;
    s.leftPlatePort = s.rightPlatePort = s.matPort = s.mat2Port = s.diagPort = s.diag1Port = 0;
    s.leftPlateBind = s.rightPlateBind = s.matBind = s.mat2Bind = s.diagAddress = QStringLiteral("127.0.0.1");
    s.dataRoot = QString::fromStdString(dataRoot_.path().string());
    loop_ = std::make_unique<fs::FrameLoop>(clock_);
    station_ = std::make_unique<fsqt::Station>(s, *loop_);
    QVERIFY2(station_->Load(), qPrintable(station_->QmlWarnings().join(QLatin1Char('\n'))));
    station_->Window()->resize(1280, 720);
    station_->Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(station_->Window()));
    Frame();
    left_ = Object<fsqt::PlateLinkObject>("leftPlate");
    right_ = Object<fsqt::PlateLinkObject>("rightPlate");
    sender_ = std::make_unique<fs::test::LoopbackSender>();
}

void LiveStaleTest::aSilentPlateIsShownAsSuchAndRecoversAtTheNextDatagram() {
    const fs::WeighingScaleCaptureUI& ui = Object<fsqt::CaptureUIObject>("capture")->ui();
    // Both plates loaded for over a second: a person stands.
    for (int i = 0; i < 60; ++i) {
        Send(left_, fs::test::PlateDatagram(200, 200, 200, 200));
        Send(right_, fs::test::PlateDatagram(200, 200, 200, 200));
        Frame();
    }
    QVERIFY(ui.isZhanding);
    QVERIFY(Object("leftFoot")->property("live").toBool());
    QCOMPARE(Object("feetCard")->property("subtitle").toString(), QStringLiteral("person standing"));
    QCOMPARE(Drawn("textZuoBili"), QStringLiteral("50%"));

    // The left plate falls silent; the right goes on. 0.46 s: still live; past 0.5 s: stale.
    for (int i = 0; i < 23; ++i) {
        Send(right_, fs::test::PlateDatagram(200, 200, 200, 200));
        Frame();
    }
    QVERIFY(Object("leftFoot")->property("live").toBool());
    for (int i = 0; i < 4; ++i) {
        Send(right_, fs::test::PlateDatagram(200, 200, 200, 200));
        Frame();
    }
    QVERIFY(left_->stale());
    QVERIFY(!right_->stale());
    QVERIFY(!Object("leftFoot")->property("live").toBool());
    QVERIFY(!Object("leftFootMarker")->property("live").toBool());
    QVERIFY(!Object("combinedMarker")->property("live").toBool());
    QVERIFY(Object("rightFoot")->property("live").toBool());
    QCOMPARE(Drawn("textZuoBili"), QStringLiteral("no data"));
    QCOMPARE(Drawn("textYouBili"), QStringLiteral("50%"));
    QCOMPARE(Object("feetCard")->property("subtitle").toString(), QStringLiteral("no data from the left plate"));
    QVERIFY(Object("sliderZuoBili")->opacity() < 0.5);
    // The engine's state is what it was: the screen alone says the data is old.
    QVERIFY(ui.isZhanding);

    // The next datagram brings the plate back at once.
    Send(left_, fs::test::PlateDatagram(200, 200, 200, 200));
    Send(right_, fs::test::PlateDatagram(200, 200, 200, 200));
    Frame();
    QVERIFY(!left_->stale());
    QVERIFY(Object("leftFoot")->property("live").toBool());
    QCOMPARE(Drawn("textZuoBili"), QStringLiteral("50%"));
    QCOMPARE(Object("feetCard")->property("subtitle").toString(), QStringLiteral("person standing"));
}

void LiveStaleTest::aRunningCaptureIsSavedWhenTheStationEnds() {
    fs::WeighingScaleCaptureUI& ui = Object<fsqt::CaptureUIObject>("capture")->ui();
    std::filesystem::create_directories(dataRoot_.path() / "yalidian");
    ui.On_Start_Capture();
    Frame(10);
    QVERIFY(ui.isJilu);
    QCOMPARE(station_->SaveRunningCaptures(), 1);
    QVERIFY(!ui.isJilu);
    QCOMPARE(station_->SaveRunningCaptures(), 0);
    QVERIFY2(!ui.lastDataFilePath.empty() && std::filesystem::exists(ui.lastDataFilePath), ui.lastError.c_str());
    QCOMPARE(std::filesystem::path(ui.lastDataFilePath).parent_path(), dataRoot_.path() / "yalidian");
}

void LiveStaleTest::cleanupTestCase() {
    const QStringList warnings = station_ ? station_->QmlWarnings() : QStringList();
    station_.reset();
    loop_->RemoveAll();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(LiveStaleTest)
#include "live_stale_test.moc"
