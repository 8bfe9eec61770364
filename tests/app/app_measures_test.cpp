// The review's measures panel in a real window: a data file in a temporary data root, the panel
// opened on it with the station's installation (plates 25 cm apart), its table, load text and
// stabilogram following the zoom window, the Export control writing CSV beside the recordings,
// and no QML warning. Grabs a PNG to look at.

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/number_format.h"
#include "qt/balance_measures_object.h"
#include "qt/stabilogram_item.h"
#include "qt/station.h"
#include "exchange/c3d_file.h"
#include "review/recording_csv.h"
#include "storage/data_file.h"
#include "gui_test_support.h"
#include "support/swaying_recording.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

namespace {

using footstation::test::SceneCentre;

const char* kName = "recording_2024_03_07_10_11_12_123.mp4";

// 20 s of a person swaying in a slow ellipse, the left foot lifted for the first second.
footstation::Pressure1 Recording() { return footstation::test::SwayingRecording({.leftLifted = 50}); }

}  // namespace

class AppMeasuresTest : public QObject, footstation::test::GuiStationFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void tableShowsTheMeasuresOfTheWholeRecording();
    void zoomWindowChangesTheSpan();
    void stabilogramDrawsThePathAndItsEllipse();
    void exportWritesCsvBesideTheRecordings();
    void exportWritesThePickedFormat();
    void missingRecordingSaysWhy();
    void screenGrabsAndRaisedNoQmlWarning();
    void cleanupTestCase();

private:
    template <typename T>
    T* Object(const char* name) {
        T* o = window_->findChild<T*>(QString::fromLatin1(name));
        if (!o) qWarning("no object %s", name);
        return o;
    }
    static QQuickItem* Item(QQuickItem* in, const QString& name) { return footstation::test::FindItem(in, name); }
    QString Cell(const char* key, const char* foot) {
        const QString name = QStringLiteral("cell_%1_%2").arg(QLatin1String(key), QLatin1String(foot));
        QQuickItem* t = Item(window_->contentItem(), name);
        return t ? t->property("text").toString() : QStringLiteral("(no %1)").arg(name);
    }
    void Click(QQuickItem* item) {
        QVERIFY(item);
        QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, SceneCentre(item).toPoint());
        QCoreApplication::processEvents();
    }
    footstation::BalanceMeasures Expected(footstation::SampleSpan span) const {
        return footstation::RecordingMeasures(recording_, plates_).Measure(span);
    }

    std::unique_ptr<QObject> root_;
    QQuickWindow* window_ = nullptr;
    fsqt::BalanceMeasuresObject* measures_ = nullptr;
    fsqt::StabilogramItem* stabilogram_ = nullptr;
    const footstation::Pressure1 recording_ = Recording();
    const footstation::PlateGeometry plates_{16.0, 30.0, 25.0};
};

void AppMeasuresTest::initTestCase() {
    std::filesystem::create_directories(dataRoot_.path() / "yalidian");
    std::ofstream(dataRoot_.path() / "yalidian" / (std::string(kName) + ".txt"), std::ios::binary)
        << footstation::WriteDataFileText(recording_);

    fsqt::InstallationSettings s;
    s.dataRoot = DataRootSetting();
    s.plateDistanceCm = 25.0;
    MakeStation(s);
    // Where the module's own QML files are (the scene finds them beside itself).
    station_->Engine().addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&station_->Engine());
    component.setData(QByteArrayLiteral("import QtQuick\n"
                                        "import QtQuick.Window\n"
                                        "import Footstation\n"
                                        "Window {\n"
                                        "  width: 1200; height: 700; visible: true; color: Theme.background\n"
                                        "  MeasuresPanel { objectName: \"panel\"; x: 30; y: 30; recording: \"") +
                          QByteArray(kName) + QByteArrayLiteral("\" }\n}\n"),
                      QUrl(QStringLiteral("qrc:/measures_test.qml")));
    root_.reset(component.create());
    QVERIFY2(root_, qPrintable(component.errorString()));
    window_ = qobject_cast<QQuickWindow*>(root_.get());
    QVERIFY(window_);
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QObject* panel = Object<QObject>("panel");
    QVERIFY(panel);
    measures_ = qvariant_cast<fsqt::BalanceMeasuresObject*>(panel->property("measures"));
    stabilogram_ = Object<fsqt::StabilogramItem>("stabilogram");
    QVERIFY(measures_ && stabilogram_);
}

void AppMeasuresTest::tableShowsTheMeasuresOfTheWholeRecording() {
    QVERIFY2(measures_->loaded(), qPrintable(measures_->status()));
    QCOMPARE(measures_->samples(), 1000);
    QCOMPARE(measures_->plateDistanceCm(), 25.0);  // the installation's, not the built-in 20
    const footstation::BalanceMeasures m = Expected({0, 1000});
    QCOMPARE(Cell("samples", "left"), QStringLiteral("950"));  // lifted for the first second
    QCOMPARE(Cell("samples", "combined"), QStringLiteral("1000"));
    QCOMPARE(Cell("meanVelocityCmPerS", "combined"), QString::fromStdString(footstation::FormatF2(*m.combined.meanVelocityCmPerS)));
    QCOMPARE(Cell("ellipseArea95Cm2", "right"), QString::fromStdString(footstation::FormatF2(*m.right.ellipseArea95Cm2)));
    QCOMPARE(Cell("meanXCm", "combined"), QStringLiteral("(no cell_meanXCm_combined)"));  // not a row of the table
    QCOMPARE(measures_->combined().value(QStringLiteral("rmsDistanceCm")).toDouble(), *m.combined.rmsDistanceCm);
    const QString load = Object<QQuickItem>("loadText")->property("text").toString();
    QVERIFY2(load.startsWith(QStringLiteral("Left share %1 % ± ").arg(QString::fromStdString(footstation::FormatF1(*m.load.meanLeftSharePercent)))),
             qPrintable(load));
}

void AppMeasuresTest::zoomWindowChangesTheSpan() {
    // 20 % … 40 % of indices 0 … 999: samples 200 (199.8 rounded up) to 399.
    measures_->setSpanStart(20.0);
    measures_->setSpanEnd(40.0);
    QCOMPARE(measures_->spanFirst(), 200);
    QCOMPARE(measures_->spanCount(), 200);
    QCOMPARE(measures_->spanFromSeconds(), 4.0);
    const footstation::BalanceMeasures m = Expected({200, 200});
    QCOMPARE(Cell("pathLengthCm", "left"), QString::fromStdString(footstation::FormatF1(*m.left.pathLengthCm)));
    QCOMPARE(Cell("samples", "left"), QStringLiteral("200"));

    // A window of two samples: no ellipse, shown as a dash, and none drawn.
    measures_->setSpanStart(50.0);
    measures_->setSpanEnd(50.2);  // indices 499.5 … 501.5: samples 500 and 501
    QCOMPARE(measures_->spanCount(), 2);
    QCOMPARE(Cell("ellipseArea95Cm2", "combined"), QStringLiteral("–"));
    QVERIFY(Cell("pathLengthCm", "combined") != QStringLiteral("–"));
    QVERIFY(!stabilogram_->ellipseShown());
    QCOMPARE(stabilogram_->drawnSegments(), 1);

    measures_->setSpanStart(0.0);
    measures_->setSpanEnd(100.0);
}

void AppMeasuresTest::stabilogramDrawsThePathAndItsEllipse() {
    const footstation::BalanceMeasures m = Expected({0, 1000});
    QCOMPARE(stabilogram_->foot(), 2);
    QCOMPARE(stabilogram_->drawnSegments(), 999);
    QVERIFY(stabilogram_->ellipseShown());
    // The path fits the item, and the mean point is inside it.
    const QRectF box(0, 0, stabilogram_->width(), stabilogram_->height());
    const footstation::RecordingMeasures prepared(recording_, plates_);
    for (const auto& p : prepared.CombinedPath())
        QVERIFY(box.contains(stabilogram_->toItem(p->x, p->y)));
    QVERIFY(box.contains(stabilogram_->toItem(*m.combined.meanXCm, *m.combined.meanYCm)));
    // Forwards is up.
    QVERIFY(stabilogram_->toItem(0, 1).y() < stabilogram_->toItem(0, 0).y());
    QVERIFY(stabilogram_->scaleBarPixels() > 10 && stabilogram_->scaleBarPixels() < stabilogram_->width());

    // The left foot's button draws the left path: the first second has no points. Its x counts
    // outwards, towards the person's left: drawn to the left.
    Click(Item(window_->contentItem(), QStringLiteral("footButton_left")));
    QCOMPARE(stabilogram_->foot(), 0);
    QCOMPARE(stabilogram_->drawnSegments(), 949);
    QVERIFY(stabilogram_->toItem(1, 0).x() < stabilogram_->toItem(0, 0).x());
    for (const auto& p : prepared.LeftPath())
        if (p) QVERIFY(box.contains(stabilogram_->toItem(p->x, p->y)));
    Click(Item(window_->contentItem(), QStringLiteral("footButton_combined")));
    QCOMPARE(stabilogram_->foot(), 2);
}

void AppMeasuresTest::exportWritesCsvBesideTheRecordings() {
    // Named after the recording without its video's extension.
    const std::filesystem::path expected = dataRoot_.path() / "export" / (std::filesystem::path(kName).stem().string() + ".csv");
    // On a worker thread: the screen keeps running, and says so meanwhile (the worker may be
    // done before the click returns, so the states are recorded as they are announced).
    std::vector<bool> states;
    const auto connection = connect(measures_, &fsqt::BalanceMeasuresObject::exportChanged, this,
                                    [&] { states.push_back(measures_->exporting()); });
    Click(Object<QQuickItem>("exportButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!measures_->exporting(), 10000);
    disconnect(connection);
    QVERIFY(!states.empty() && states.front());
    QVERIFY2(std::filesystem::exists(expected), qPrintable(measures_->exportMessage()));
    QCOMPARE(footstation::test::ReadFile(expected), footstation::RecordingCsvText(recording_, plates_, footstation::kRecordingRateHz));
    const QString message = Object<QQuickItem>("exportMessage")->property("text").toString();
    QCOMPARE(message, QStringLiteral("Exported to %1").arg(QString::fromStdString(expected.string())));
    QVERIFY(!std::filesystem::exists(dataRoot_.path() / "video"));  // nothing in the video folder

    // Again: a new file beside the first, never a replaced one.
    Click(Object<QQuickItem>("exportButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!measures_->exporting(), 10000);
    QVERIFY(std::filesystem::exists(dataRoot_.path() / "export" / (std::filesystem::path(kName).stem().string() + "-2.csv")));
    QVERIFY(measures_->exportPath().endsWith(QStringLiteral("-2.csv")));
}

void AppMeasuresTest::exportWritesThePickedFormat() {
    const std::filesystem::path exportFolder = dataRoot_.path() / "export";
    const std::string stem = std::filesystem::path(kName).stem().string();
    Click(Item(window_->contentItem(), QStringLiteral("exportFormat_c3d")));
    QCOMPARE(measures_->exportFormat(), QStringLiteral("c3d"));
    // Made without a calibration: C3D wants newtons, and the message says so.
    Click(Object<QQuickItem>("exportButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!measures_->exporting(), 10000);
    QVERIFY2(measures_->exportMessage().contains(QStringLiteral("neither plate was calibrated")), qPrintable(measures_->exportMessage()));
    QVERIFY(!std::filesystem::exists(exportFolder / (stem + ".c3d")));

    // With the calibration beside its data file, the C3D of the shown span.
    const std::filesystem::path data = dataRoot_.path() / "yalidian" / (std::string(kName) + ".txt");
    std::ofstream(data.string() + ".meta", std::ios::binary)
        << R"({"calibration":{"left":{"kgPerUnit":0.1,"date":"2026-12-25T14:50:00"},"right":{"kgPerUnit":0.1,"date":"2026-12-25T14:50:00"}}})";
    measures_->setRecordingData(footstation::ReadDataFile(data), QString::fromLatin1(kName));
    Click(Object<QQuickItem>("exportButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!measures_->exporting(), 10000);
    QCOMPARE(measures_->exportPath(), QString::fromStdString((exportFolder / (stem + ".c3d")).string()));
    const footstation::C3dRead read = footstation::ReadC3d(footstation::test::ReadFile(exportFolder / (stem + ".c3d")));
    QVERIFY2(read.file.has_value(), read.error.c_str());
    QCOMPARE(read.file->frames, static_cast<std::size_t>(measures_->spanCount()));

    Click(Item(window_->contentItem(), QStringLiteral("exportFormat_tsv")));
    Click(Object<QQuickItem>("exportButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!measures_->exporting(), 10000);
    QVERIFY(std::filesystem::exists(exportFolder / (stem + ".tsv")));
    QVERIFY(std::filesystem::exists(exportFolder / (stem + ".json")));
    std::filesystem::remove(data.string() + ".meta");
    Click(Item(window_->contentItem(), QStringLiteral("exportFormat_csv")));
    measures_->setRecordingData(footstation::ReadDataFile(data), QString::fromLatin1(kName));
}

void AppMeasuresTest::missingRecordingSaysWhy() {
    measures_->setRecording(QStringLiteral("recording_gone.mp4"));
    QVERIFY(!measures_->loaded());
    QVERIFY2(measures_->status().contains(QStringLiteral("recording_gone.mp4.txt")), qPrintable(measures_->status()));
    QCOMPARE(Cell("meanVelocityCmPerS", "combined"), QStringLiteral("–"));
    QCOMPARE(stabilogram_->drawnSegments(), 0);
    QVERIFY(!measures_->exportCsv());
    QVERIFY(measures_->exportMessage().startsWith(QStringLiteral("Nothing to export")));

    // The review hands its loaded recording over directly.
    measures_->setRecordingData(footstation::ReadDataFile(dataRoot_.path() / "yalidian" / (std::string(kName) + ".txt")),
                                QString::fromLatin1(kName));
    QVERIFY(measures_->loaded());
    QCOMPARE(measures_->recording(), QString::fromLatin1(kName));
    QCOMPARE(Cell("samples", "combined"), QStringLiteral("1000"));
}

void AppMeasuresTest::screenGrabsAndRaisedNoQmlWarning() {
    measures_->setSpanStart(10.0);
    measures_->setSpanEnd(60.0);
    QVERIFY(measures_->exportCsv());  // the picture shows where the export went
    QTRY_VERIFY_WITH_TIMEOUT(!measures_->exporting(), 10000);
    QTRY_VERIFY(window_->isExposed());
    const QImage image = window_->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QStringLiteral(APP_MEASURES_PNG), "PNG"));
    // The path was drawn: the stabilogram's area holds pixels of the path's colour (white).
    const QRectF area = stabilogram_->mapRectToScene(QRectF(0, 0, stabilogram_->width(), stabilogram_->height()));
    const qreal dpr = window_->devicePixelRatio();
    int bright = 0;
    for (int y = static_cast<int>(area.top() * dpr); y < static_cast<int>(area.bottom() * dpr); ++y)
        for (int x = static_cast<int>(area.left() * dpr); x < static_cast<int>(area.right() * dpr); ++x)
            bright += qGray(image.pixel(x, y)) > 200;
    QVERIFY2(bright > 200, qPrintable(QString::number(bright)));
    QVERIFY2(station_->QmlWarnings().isEmpty(), qPrintable(station_->QmlWarnings().join(QLatin1Char('\n'))));
}

void AppMeasuresTest::cleanupTestCase() {
    root_.reset();
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(AppMeasuresTest)
#include "app_measures_test.moc"
