// footctl monitor: the live measurement without a screen. Receives both plates, runs the
// centre-of-pressure engine on the real frame loop and prints what the live screen would show
// once a second.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "core/frame_loop.h"
#include "core/number_format.h"
#include "footctl/command.h"
#include "footctl/live_measurement.h"
#include "links/weighing_scale.h"
#include "measure/load_split.h"
#include "measure/weighing_scale_capture_ui.h"
#include "platform/screen_element.h"

namespace footctl {
namespace {

std::atomic<bool> gStop{false};
void OnSignal(int) { gStop = true; }

const char* kUsage =
    "usage: footctl monitor [--left-port P] [--right-port P] [--bind ADDRESS] [--accept NETS]\n"
    "                       [--duration SECONDS]\n"
    "\n"
    "Receives the two foot plates and prints once a second each foot's total (in total units: a\n"
    "tenth of the reading sum, kilograms with 0.1 kg readings), the left/right split as the live\n"
    "screen shows it, both centres of pressure (screen units: 548 at the plate's side edge, 1057\n"
    "at its front or back edge), whether a person stands, and the link counters.\n"
    "\n"
    "  --left-port P       UDP port of the left-foot plate (default 1010)\n"
    "  --right-port P      UDP port of the right-foot plate (default 1012)\n"
    "  --bind ADDRESS      local address to receive on (default 0.0.0.0, all)\n"
    "  --accept NETS       comma-separated sender networks accepted (default loopback, private\n"
    "                      and link-local: 127.0.0.0/8,10.0.0.0/8,172.16.0.0/12,192.168.0.0/16,\n"
    "                      169.254.0.0/16)\n"
    "  --duration SECONDS  stop after this long (default: until stopped)";

Command MakeCommand();
const CommandRegistration registration(MakeCommand());

std::string Signed(float v) { return (v >= 0 ? "+" : "") + fs::FormatF1(v); }

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("monitor");
    Options o(args, {"left-port", "right-port", "bind", "accept", "duration"}, {});
    if (!o.ok()) return UsageError(self, o.error());
    const int leftPort = o.Port("left-port", 1010);
    const int rightPort = o.Port("right-port", 1012);
    const double duration = o.Number("duration", 0.0);
    if (!o.ok()) return UsageError(self, o.error());

    LiveMeasurement live;
    if (!live.Open("monitor", leftPort, rightPort, o)) return 1;
    fs::FrameLoop& loop = live.loop;
    fs::WeighingScale& left = live.left;
    fs::WeighingScale& right = live.right;
    fs::WeighingScaleCaptureUI& ui = live.ui;
    std::printf("monitoring plates on ports %d (left) and %d (right)\n", leftPort, rightPort);
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    double nextPrint = 1.0;
    std::uint64_t lastLeft = 0, lastRight = 0;
    while (!gStop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        loop.Tick();
        const double t = loop.RealtimeSinceStartup();
        if (t >= nextPrint) {
            const fs::LoadSplit split = fs::ComputeLoadSplit(ui.zuojiaoSum, ui.youjiaoSum);
            const std::uint64_t l = left.ReceivedCount(), r = right.ReceivedCount();
            std::printf("%5.0fs  left %s  right %s  split %s / %s  cop left (%s, %s) right (%s, %s)  standing %s"
                        "  rate %llu/%llu Hz  dropped %llu/%llu\n",
                        nextPrint, fs::FormatF1(ui.zuojiaoSum).c_str(), fs::FormatF1(ui.youjiaoSum).c_str(),
                        fs::FormatPercent(static_cast<long long>(split.left)).c_str(),
                        fs::FormatPercent(static_cast<long long>(split.right)).c_str(), Signed(ui.zuojiaoX).c_str(),
                        Signed(ui.zuojiaoY).c_str(), Signed(ui.youjiaoX).c_str(), Signed(ui.youjiaoY).c_str(),
                        ui.isZhanding ? "yes" : "no", static_cast<unsigned long long>(l - lastLeft),
                        static_cast<unsigned long long>(r - lastRight),
                        static_cast<unsigned long long>(left.DroppedCount() + left.RejectedSenderCount()),
                        static_cast<unsigned long long>(right.DroppedCount() + right.RejectedSenderCount()));
            std::fflush(stdout);
            lastLeft = l;
            lastRight = r;
            nextPrint += 1.0;
        }
        if (duration > 0 && t >= duration) break;
    }
    return 0;
}

Command MakeCommand() {
    return {"monitor", "show the live measurement of both plates once a second", kUsage, Run};
}

}  // namespace
}  // namespace footctl
