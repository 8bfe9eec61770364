// The station's command line: the installation's defaults, every setting, and the errors.

#include <QCoreApplication>
#include <QtTest/QtTest>

#include "qt/command_line.h"

// Hands argument lists straight to fsqt::ParseCommandLine and checks the result it returns. A list
// that parses yields options, which hold the installation's settings next to the start-up choices;
// help and errors yield no options, but an exit code and a message. The lists begin with the
// program's name, as argv does. No test keeps state for another, so their order doesn't matter. Qt
// Test pairs helpAndErrors with helpAndErrors_data by name and runs it once per row.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Only the program's name is passed, so each value checked below is one the parser supplies by
    // itself.
    void defaultsAreTheInstallationsUsualOnes() {
        const auto r = fsqt::ParseCommandLine({QStringLiteral("footstation")});
        // QVERIFY leaves the test when it fails, so the dereference below never meets empty
        // options.
        QVERIFY(r.options);
        const fsqt::InstallationSettings& s = r.options->installation;
        QCOMPARE(s.leftPlatePort, 1010);
        QCOMPARE(s.rightPlatePort, 1012);
        QCOMPARE(s.matPort, 1014);
        QCOMPARE(s.mat2Port, 1016);
        // Expected to equal the left plate's port, though it is a setting of its own: changing one
        // default must not be assumed to change the other.
        QCOMPARE(s.diagPort, 1010);
        QCOMPARE(s.diag1Port, 1011);
        QCOMPARE(s.leftPlateBind, QStringLiteral("0.0.0.0"));
        // Checks membership, not the whole list, so further default networks would not fail this
        // test.
        QVERIFY(s.acceptedSenders.contains(QStringLiteral("127.0.0.0/8")));
        QVERIFY(s.acceptedSenders.contains(QStringLiteral("192.168.0.0/16")));
        QVERIFY(!s.dataRoot.isEmpty());
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QList<double>{s.plateWidthCm, s.plateLengthCm, s.plateDistanceCm}), (QList<double>{16.0, 30.0, 20.0}));
        QCOMPARE(s.plateSilence.seconds, 0.5);
        QCOMPARE((QList<double>{s.leftMinKgPerUnit, s.leftMaxKgPerUnit, s.rightMinKgPerUnit, s.rightMaxKgPerUnit}),
                 (QList<double>{0.04, 0.25, 0.04, 0.25}));
        QVERIFY(r.options->screenshotFile.isEmpty());
        QVERIFY(!r.options->softwareRendering);  // the graphics card draws
        QVERIFY(s.oneDevicePerPlate);
    }

    void everySettingIsRead() {
        // Covers both spellings of a value: as the next list entry (--left-port 2010) and joined
        // with an equals sign (--mat2-port=3016).
        const auto r = fsqt::ParseCommandLine(
            {QStringLiteral("footstation"), QStringLiteral("--left-port"), QStringLiteral("2010"), QStringLiteral("--right-bind"),
             QStringLiteral("192.168.1.5"), QStringLiteral("--mat2-port=3016"), QStringLiteral("--diag-address"),
             QStringLiteral("10.0.0.2"), QStringLiteral("--accept"), QStringLiteral("10.0.0.0/8, 127.0.0.1"),
             QStringLiteral("--data-root"), QStringLiteral("var/station"), QStringLiteral("--screenshot"),
             QStringLiteral("shot.png"), QStringLiteral("--after"), QStringLiteral("1.5"), QStringLiteral("--open"),
             QStringLiteral("recording_2024_03_07_10_11_12_123.mp4"), QStringLiteral("--play-from"), QStringLiteral("12.5"),
             QStringLiteral("--plate-size"), QStringLiteral("20x40"), QStringLiteral("--plate-distance"), QStringLiteral("25.5"),
             QStringLiteral("--left-sender"), QStringLiteral("192.168.1.20"), QStringLiteral("--mat-sender"),
             QStringLiteral("192.168.1.30:4001"), QStringLiteral("--software-rendering"), QStringLiteral("--plate-silence"),
             QStringLiteral("1.5"), QStringLiteral("--plate-devices"), QStringLiteral("any"),
             QStringLiteral("--right-factor-range"), QStringLiteral("0.05:0.2")});
        QVERIFY2(r.options, qPrintable(r.message));
        const fsqt::InstallationSettings& s = r.options->installation;
        QCOMPARE(s.leftPlatePort, 2010);
        QCOMPARE(s.rightPlateBind, QStringLiteral("192.168.1.5"));
        QCOMPARE(s.mat2Port, 3016);
        QCOMPARE(s.diagAddress, QStringLiteral("10.0.0.2"));
        QCOMPARE(s.acceptedSenders, (QStringList{QStringLiteral("10.0.0.0/8"), QStringLiteral("127.0.0.1")}));
        QCOMPARE(s.dataRoot, QStringLiteral("var/station"));
        QCOMPARE(r.options->screenshotFile, QStringLiteral("shot.png"));
        QCOMPARE(r.options->screenshotAfter, 1.5);
        QCOMPARE(r.options->openRecording, QStringLiteral("recording_2024_03_07_10_11_12_123.mp4"));
        QCOMPARE(r.options->playFrom, 12.5);
        // Width comes first: 20x40 gives width 20 and length 40.
        QCOMPARE(s.plateWidthCm, 20.0);
        QCOMPARE(s.plateLengthCm, 40.0);
        QCOMPARE(s.plateDistanceCm, 25.5);
        QCOMPARE(s.leftPlateSender, QStringLiteral("192.168.1.20"));
        QCOMPARE(s.matSender, QStringLiteral("192.168.1.30:4001"));
        // Senders that were not named stay empty; setting the left plate's or the mat's does not
        // spill over.
        QVERIFY(s.rightPlateSender.isEmpty() && s.mat2Sender.isEmpty());
        QVERIFY(r.options->softwareRendering);
        QCOMPARE(s.plateSilence.seconds, 1.5);
        QVERIFY(!s.oneDevicePerPlate);
        // Only the right range was given (0.05:0.2), so the left one keeps its default, 0.04 to
        // 0.25.
        QCOMPARE((QList<double>{s.leftMinKgPerUnit, s.leftMaxKgPerUnit, s.rightMinKgPerUnit, s.rightMaxKgPerUnit}),
                 (QList<double>{0.04, 0.25, 0.05, 0.2}));
    }

    void helpAndErrors_data() {
        // Column names and types must match the QFETCH calls in helpAndErrors, or the fetch fails
        // at run time.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        // Help is no error: it exits with 0, yet still returns no options, so a caller must look
        // at exitCode and not take missing options for a failure.
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("--left-port");
        // A UDP port has 16 bits, so 65535 is the largest.
        QTest::newRow("port too large") << QStringList{QStringLiteral("--mat-port"), QStringLiteral("70000")} << 2
                                        << QStringLiteral("--mat-port takes a UDP port");
        QTest::newRow("not an address") << QStringList{QStringLiteral("--left-bind"), QStringLiteral("plate.local")} << 2
                                        << QStringLiteral("--left-bind takes an IPv4 address");
        // An IPv4 prefix has at most 32 bits.
        QTest::newRow("not a network") << QStringList{QStringLiteral("--accept"), QStringLiteral("10.0.0.0/40")} << 2
                                       << QStringLiteral("--accept");
        QTest::newRow("open a path") << QStringList{QStringLiteral("--open"), QStringLiteral("../secret.mp4")} << 2
                                     << QStringLiteral("--open takes a recording's file name, not a path");
        QTest::newRow("play without open") << QStringList{QStringLiteral("--play-from"), QStringLiteral("3")} << 2
                                           << QStringLiteral("--play-from goes with --open");
        QTest::newRow("not a sender") << QStringList{QStringLiteral("--right-sender"), QStringLiteral("192.168.1.20:x")} << 2
                                      << QStringLiteral("--right-sender takes ADDRESS or ADDRESS:PORT");
        QTest::newRow("after alone") << QStringList{QStringLiteral("--after"), QStringLiteral("2")} << 2
                                     << QStringLiteral("--after goes with --screenshot");
        QTest::newRow("plate size") << QStringList{QStringLiteral("--plate-size"), QStringLiteral("16")} << 2
                                    << QStringLiteral("--plate-size takes WIDTHxLENGTH");
        // Zero itself is refused, not just negative distances.
        QTest::newRow("plate distance") << QStringList{QStringLiteral("--plate-distance"), QStringLiteral("0")} << 2
                                        << QStringLiteral("--plate-distance takes");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--colour")} << 2 << QStringLiteral("colour");
    }
    void helpAndErrors() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        // The rows list only the options; without this entry the first option would stand in the
        // program name's place.
        args.prepend(QStringLiteral("footstation"));
        const auto r = fsqt::ParseCommandLine(args);
        QVERIFY(!r.options);
        QCOMPARE(r.exitCode, exitCode);
        // Looks for a fragment, so the wording around it may change freely.
        QVERIFY2(r.message.contains(says), qPrintable(r.message));
    }
};

// Builds a main with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
