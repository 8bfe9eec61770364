// What every GUI test of the station needs: a test clock driving the frame loop, the station on a
// temporary data root, and the small steps a test takes in its window (a frame, an object by name,
// a click). A test class derives from it beside QObject.

#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>
#include <QtTest/QtTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/frame_loop.h"
#include "qt/station.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace footstation::test {

// An item's centre in scene coordinates (where a click on it lands).
inline QPointF SceneCentre(const QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// An item by its object name among the visual children of `in`, at any depth (a Repeater's items
// have no QObject parent, so findChild misses them); null when there is none.
inline QQuickItem* FindItem(QQuickItem* in, const QString& name) {
    for (QQuickItem* child : in->childItems()) {
        if (child->objectName() == name) return child;
        if (QQuickItem* found = FindItem(child, name)) return found;
    }
    return nullptr;
}

// Writes `seconds` of ffmpeg's test picture (320 × 240 at 30 frames a second, H.264) to `path`,
// fragmented as the station's capture writes it; `options` are further encoder settings. The
// command's exit code and what it printed.
inline CommandResult MakeTestVideo(const std::filesystem::path& path, int seconds, const std::string& options = {}) {
    return RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=30:duration=" + std::to_string(seconds) +
                      " -c:v libx264 -pix_fmt yuv420p " + options + " -movflags frag_keyframe+empty_moov+default_base_moof " +
                      ShellQuote(path.string()) + " 2>&1");
}

class GuiStationFixture {
protected:
    // Settings with every link on a free port of 127.0.0.1 and the data root in the temporary folder.
    fsqt::InstallationSettings LoopbackSettings() const {
        fsqt::InstallationSettings s;
        s.leftPlatePort = s.rightPlatePort = s.matPort = s.mat2Port = s.diagPort = s.diag1Port = 0;
        s.leftPlateBind = s.rightPlateBind = s.matBind = s.mat2Bind = s.diagAddress = QStringLiteral("127.0.0.1");
        s.dataRoot = DataRootSetting();
        return s;
    }
    QString DataRootSetting() const { return QString::fromStdString(dataRoot_.path().string()); }
    // The frame loop on the test clock and the station on it (its scene not loaded yet).
    void MakeStation(const fsqt::InstallationSettings& s) {
        loop_ = std::make_unique<footstation::FrameLoop>(clock_);
        station_ = std::make_unique<fsqt::Station>(s, *loop_);
    }
    // Loads the station's scene and shows its window at `size`; false (with Warnings() to tell why)
    // when the scene did not load or the window was not exposed. No frame is run.
    bool LoadAndShow(QSize size) {
        if (!station_->Load()) return false;
        station_->Window()->resize(size);
        station_->Window()->show();
        return QTest::qWaitForWindowExposed(station_->Window());
    }
    QString Warnings() const { return station_->QmlWarnings().join(QLatin1Char('\n')); }
    // Ends the station and its loop; the QML warnings raised until then.
    QStringList CloseStation() {
        const QStringList warnings = station_ ? station_->QmlWarnings() : QStringList();
        station_.reset();
        loop_->RemoveAll();
        return warnings;
    }

    // `n` frames of the station, 20 ms of test time each (one fixed step), then the events.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock_.Advance(0.02);
            station_->Tick();
        }
        QCoreApplication::processEvents();
    }
    // Frames until `done` holds, for at most `seconds` of real time, letting the window draw between
    // them (for what runs on threads of its own: a camera filming, a player decoding, a file read).
    bool FramesUntil(const std::function<bool()>& done, double seconds = 30.0) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > seconds * 1000) return false;
            Frame();
            QTest::qWait(5);
        }
        return true;
    }
    // An object of the station's window by name; stops the test run when there is none.
    template <class T = QQuickItem>
    T* Object(const char* name) {
        T* o = station_->Window()->findChild<T*>(QString::fromLatin1(name));
        if (!o) qFatal("no %s in the scene", name);
        return o;
    }
    // A left click at the item's centre in the station's window, then the events (no frame).
    void Click(QQuickItem* item) {
        QVERIFY(item);
        QTest::mouseClick(station_->Window(), Qt::LeftButton, Qt::NoModifier, SceneCentre(item).toPoint());
        QCoreApplication::processEvents();
    }
    // A left click at the item's centre, then one frame (what the click changed is drawn).
    void ClickAndFrame(QQuickItem* item) {
        QVERIFY(item);
        QTest::mouseClick(station_->Window(), Qt::LeftButton, Qt::NoModifier, SceneCentre(item).toPoint());
        Frame();
    }

    footstation::TestClock clock_;
    std::unique_ptr<footstation::FrameLoop> loop_;
    std::unique_ptr<fsqt::Station> station_;
    footstation::test::TempDir dataRoot_;
};

}  // namespace footstation::test
