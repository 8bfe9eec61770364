// The live page when a device falls silent: after half a second without a datagram a plate's
// marker and percentages are greyed, "no data" stands where its numbers were and the standing
// indicator stops claiming a person stands; the next datagram brings it all back. The engine's
// state is left as it was. A second device sending to a plate's port is named under the foot. And
// a capture still running when the station ends is saved.

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#include <memory>

#include "qt/capture_ui_object.h"
#include "qt/plate_link_object.h"
#include "qt/station.h"
#include "gui_test_support.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

class LiveStaleTest : public QObject, fs::test::GuiStationFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void aSilentPlateIsShownAsSuchAndRecoversAtTheNextDatagram();
    void aSecondDeviceOnAPlatesPortIsNamedUnderItsFoot();
    void aRunningCaptureIsSavedWhenTheStationEnds();
    void cleanupTestCase();

private:
    void Send(fsqt::PlateLinkObject* plate, const std::string& datagram) {
        sender_->Send(plate->link().BoundPort(), datagram);
        QVERIFY(fs::test::WaitFor([&] { return plate->link().ReceivedCount() > 0 && plate->link().weighingScaleQueue.Count() > 0; }));
    }
    // The text a ReadoutText draws.
    QString Drawn(const char* name) {
        for (QQuickItem* child : Object(name)->childItems())
            if (child->property("text").isValid()) return child->property("text").toString();
        return {};
    }

    std::unique_ptr<fs::test::LoopbackSender> sender_;
    fsqt::PlateLinkObject* left_ = nullptr;
    fsqt::PlateLinkObject* right_ = nullptr;
};

void LiveStaleTest::initTestCase() {
    fsqt::InstallationSettings s = LoopbackSettings();
    MakeStation(s);
    QVERIFY2(LoadAndShow(QSize(1280, 720)), qPrintable(Warnings()));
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

void LiveStaleTest::aSecondDeviceOnAPlatesPortIsNamedUnderItsFoot() {
    Send(left_, fs::test::PlateDatagram(100, 100, 100, 100));
    Frame();
    QCOMPARE(left_->warning(), QString());
    fs::test::LoopbackSender second;
    second.Send(left_->link().BoundPort(), fs::test::PlateDatagram(900, 900, 900, 900));
    QVERIFY(fs::test::WaitFor([&] { return left_->link().RejectedSenderCount() > 0; }));
    Frame();
    const QString expected = QStringLiteral("two devices send to the left plate's port: taking 127.0.0.1:%1, refusing 127.0.0.1:%2")
                                 .arg(sender_->socket().LocalPort())
                                 .arg(second.socket().LocalPort());
    QCOMPARE(left_->warning(), expected);
    QCOMPARE(Object("leftFoot")->property("status").toString(), expected);
    QCOMPARE(right_->warning(), QString());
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
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(LiveStaleTest)
#include "live_stale_test.moc"
