// The yardstick of the live screen's cost: a bare Qt Quick window of the same size animating one
// rectangle, as cheap as a Qt Quick window that presents every frame gets. Prints the frames it
// presented per second and its CPU share of one core over the measured seconds (after a settling
// second), in the form of the station's --bench line.
//
// usage: bare_window_bench [SECONDS [WIDTHxHEIGHT]]   (defaults 20 and 1600x900)

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const char* kScene = R"(
import QtQuick
Window {
    visible: true
    color: "#101820"
    Rectangle {
        width: 120; height: 120; radius: 16; color: "#3d8bfd"
        y: parent.height / 2 - 60
        NumberAnimation on x { from: 0; to: 1400; duration: 2000; loops: Animation.Infinite }
    }
}
)";

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    int width = 1600, height = 900;
    if (argc > 2) std::sscanf(argv[2], "%dx%d", &width, &height);
    QQmlApplicationEngine engine;
    engine.loadData(kScene);
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) return 1;
    window->resize(width, height);
    std::atomic<long long> presented{0};
    // The wall clock (µs since the epoch) of the first frame presented: a script that noted the
    // time before starting the program gets the start-up from exec.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (presented.fetch_add(1) == 0)
                std::printf("bench: first frame presented at %lld us\n",
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                       std::chrono::system_clock::now().time_since_epoch())
                                                       .count()));
        },
        Qt::DirectConnection);
    long long frames0 = 0;
    double cpu0 = 0;
    QElapsedTimer wall;
    QTimer::singleShot(1000, [&] {
        frames0 = presented.load();
        cpu0 = CpuSeconds();
        wall.start();
    });
    QTimer::singleShot(static_cast<int>((1.0 + seconds) * 1000.0), [&] {
        const double s = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
        const long long frames = presented.load() - frames0;
        std::printf("bench: %.1f s, %lld frames presented (%.1f fps), CPU %.1f %% of one core\n", s, frames,
                    static_cast<double>(frames) / s, 100.0 * (CpuSeconds() - cpu0) / s);
        std::fflush(stdout);
        QGuiApplication::exit(0);
    });
    return QGuiApplication::exec();
}
