// footctl monitor: the live measurement without a screen. Receives both plates (and the pressure
// mat, when asked), runs the centre-of-pressure engine and the pressure image on the real frame
// loop and prints what the live screen would show once a second, or every mat frame as JSON.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/frame_loop.h"
#include "core/number_format.h"
#include "footctl/command.h"
#include "footctl/live_measurement.h"
#include "links/udp_manager.h"
#include "links/weighing_scale.h"
#include "measure/load_split.h"
#include "measure/weighing_scale_capture_ui.h"
#include "platform/screen_element.h"
#include "platform/stop_signals.h"

namespace footctl {
namespace {

// Shows the live measurement on a terminal by driving the frame loop by hand. Run sets up the
// links and, if asked, the mat, then ticks the loop about every 10 ms on its own thread and after
// each tick reads the results from the objects the loop has updated. Plain mode prints a line a
// second; JSON mode prints a mat frame whenever the image has taken a new one and moves the
// messages to standard error. The loop ends on a stop signal or when the duration is over.
const char* kUsageHead =
    "usage: footctl monitor [--left-port P] [--right-port P] [--bind ADDRESS] [--accept NETS]\n"
    "                       [--left-sender A] [--right-sender A] [--plate-silence SECONDS]\n"
    "                       [--mat-port P [--mat-sender A] [--json]] [--duration SECONDS]\n"
    "\n"
    "Receives the two foot plates and prints once a second each foot's total (in total units: a\n"
    "tenth of the reading sum, kilograms with 0.1 kg readings), the left/right split as the live\n"
    "screen shows it, both centres of pressure (screen units: 548 at the plate's side edge, 1057\n"
    "at its front or back edge), whether a person stands, and the link counters.\n"
    "\n";
const char* kUsageTail =
    "  --mat-sender A      the mat's own address (ADDRESS or ADDRESS:PORT), as for the plates\n"
    "  --mat-port P        also receive the pressure mat on this UDP port (as footstation's --mat-port)\n"
    "                      and add a line a second: the mat's frame rate, its largest cell value\n"
    "                      and the mat datagrams dropped\n"
    "  --json              with --mat-port: print instead every mat frame the pressure image\n"
    "                      takes as one JSON line, an array of its 1024 cell values (row x 32 +\n"
    "                      column); nothing else goes to standard output\n"
    "  --duration SECONDS  stop after this long (default: until stopped)\n"
    "\n"
    "\"dropped\" counts every datagram a link did not deliver: the system's drops for a full\n"
    "receive buffer (Linux), senders not accepted, datagrams that are too short or unusable, and\n"
    "the oldest dropped when the station fell a second behind.";

Command MakeCommand();
// Runs before main. kUsageHead and kUsageTail are pointers to literals and so are ready before any
// constructor runs, wherever they stand in the file.
const CommandRegistration registration(MakeCommand());

// Every datagram a link did not deliver: the system's drops, senders, failures and the queue's cap.
template <class Link>
std::uint64_t NotDelivered(const Link& link) {
    // The sum is a running total since the start, not a rate. As a template it serves the plates'
    // links and the mat's alike; a link type needs just these four counters.
    return link.KernelDroppedCount() + link.RejectedSenderCount() + link.FailedCount() + link.DroppedCount();
}

// Zero counts as positive and gets a "+"; for a negative value the sign is left to FormatF1.
std::string Signed(float v) { return (v >= 0 ? "+" : "") + footstation::FormatF1(v); }

// One mat frame as a JSON array of its cell values.
std::string CellsJson(const footstation::MatCellList& cells) {
    std::string out;
    // Room for three digits and a comma per cell plus the brackets: 4098 characters for 1024
    // cells. Larger values still fit, as the string grows.
    out.reserve(cells.size() * 4 + 2);
    out += '[';
    // A 32-bit value needs at most 11 characters with its sign, so to_chars cannot run out of room
    // and its error code is not looked at.
    char number[16];
    for (std::size_t k = 0; k < cells.size(); ++k) {
        // The comma goes before each cell but the first, so 3, 0, 12 gives [3,0,12] and an empty
        // list gives [].
        if (k) out += ',';
        const auto r = std::to_chars(number, number + sizeof number, cells[k]);
        // to_chars writes no terminating zero; r.ptr marks the end of the digits.
        out.append(number, r.ptr);
    }
    out += ']';
    return out;
}

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("monitor");
    std::vector<std::string> valueOptions = LiveMeasurement::kLinkOptions;
    valueOptions.insert(valueOptions.end(), {"duration", "mat-port", "mat-sender"});
    Options o(args, valueOptions, {"json"});
    if (!o.ok()) return UsageError(self, o.error());
    footstation::Installation installation;
    std::vector<std::string_view> settings = LiveMeasurement::kInstallationOptions;
    settings.insert(settings.end(), {"mat-port", "mat-sender"});
    if (const auto error = ReadInstallation(o, settings, installation)) return UsageError(self, *error);
    const int matPort = o.Has("mat-port") ? installation.matPort : 0;
    // Zero, the default, means no time limit: the loop below compares the time only with a
    // duration above 0.
    const double duration = o.Number("duration", 0.0);
    // Asked a second time because reading the number can itself fail, after the first check has
    // passed.
    if (!o.ok()) return UsageError(self, o.error());
    const bool withMat = o.Has("mat-port");
    const bool json = o.Has("json");
    // Without the mat there would be no frames to print, and JSON mode prints no plate lines
    // either.
    if (json && !withMat) return UsageError(self, "--json needs --mat-port");
    // With --json standard output carries the frames only.
    std::FILE* human = json ? stderr : stdout;

    // Declared before the live measurement, whose loop it joins: the loop lets go of it first.
    footstation::HeadlessMatScene matScene;
    // These names refer into matScene, and the ones below into live; nothing is copied, so they
    // show the state after the latest tick.
    footstation::UDPManager& mat = matScene.mat;
    footstation::PressureMeasurement& image = matScene.image;
    LiveMeasurement live;
    footstation::FrameLoop& loop = live.loop;
    footstation::WeighingScale& left = live.left;
    footstation::WeighingScale& right = live.right;
    footstation::WeighingScaleCaptureUI& ui = live.ui;
    if (withMat) {
        // Set before live.Open, after which the mat's error is looked at. The mat shares the
        // plates' bind address and accepted networks but has its own expected sender.
        mat.port = matPort;
        mat.ip = o.ValueOr("bind", "0.0.0.0");
        mat.expectedSender = installation.matSender;
        mat.acceptedSenders = installation.acceptedSenders;
        matScene.AddTo(loop);
    }
    if (!live.Open("monitor", installation, o)) return 1;
    // A mat that cannot open its port ends the command, even though the plates' links are open by
    // now.
    if (withMat && !mat.error.empty()) {
        std::fprintf(stderr, "footctl monitor: mat on port %d: %s\n", matPort, mat.error.c_str());
        return 1;
    }
    // Before the line that says it monitors: a signal sent on reading it ends it as any other does.
    footstation::InstallStopSignals();  // Ctrl-C, kill and a closed terminal all end it the same way
    // BoundPort gives the port really in use, which differs from the requested one when port 0
    // asked for any free port.
    std::fprintf(human, "monitoring plates on ports %d (left) and %d (right)", live.left.BoundPort(), live.right.BoundPort());
    if (withMat) std::fprintf(human, ", the mat on port %d", mat.BoundPort());
    std::fprintf(human, "\n");
    // Output into a pipe is held back in a buffer; without the flush a script waiting for this
    // line would not see it in time.
    std::fflush(human);

    double nextPrint = 1.0;
    std::uint64_t lastLeft = 0, lastRight = 0, lastMat = 0, shown = 0;
    while (!footstation::StopRequested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        loop.Tick();
        // The count changes when the image takes a frame. Without this test the same frame would
        // be printed again on each 10 ms pass.
        if (json && image.ShownCount() != shown) {
            shown = image.ShownCount();
            std::printf("%s\n", CellsJson(image.receiveList).c_str());
            std::fflush(stdout);
        }
        const double t = loop.RealtimeSinceStartup();
        // In JSON mode the second still passes, but nothing is printed for it.
        if (t >= nextPrint && !json) {
            const footstation::LoadSplit split = footstation::ComputeLoadSplit(ui.zuojiaoSum, ui.youjiaoSum);
            // Each counter is read once, and the same value serves for the rate and as the next
            // starting point. Read twice, a datagram arriving in between would be missing from
            // both seconds. With 100 before and 150 now the line shows 50.
            const std::uint64_t l = left.ReceivedCount(), r = right.ReceivedCount();
            std::printf("%5.0fs  left %s  right %s  split %s / %s  cop left (%s, %s) right (%s, %s)  standing %s"
                        "  rate %llu/%llu Hz  dropped %llu/%llu\n",
                        nextPrint, footstation::FormatF1(ui.zuojiaoSum).c_str(), footstation::FormatF1(ui.youjiaoSum).c_str(),
                        footstation::FormatPercent(static_cast<long long>(split.left)).c_str(),
                        footstation::FormatPercent(static_cast<long long>(split.right)).c_str(), Signed(ui.zuojiaoX).c_str(),
                        Signed(ui.zuojiaoY).c_str(), Signed(ui.youjiaoX).c_str(), Signed(ui.youjiaoY).c_str(),
                        ui.isZhanding ? "yes" : "no", static_cast<unsigned long long>(l - lastLeft),
                        static_cast<unsigned long long>(r - lastRight),
                        static_cast<unsigned long long>(NotDelivered(left)), static_cast<unsigned long long>(NotDelivered(right)));
            if (withMat) {
                const std::uint64_t frames = mat.FrameCount();
                // max_element of an empty list returns its end, which must not be dereferenced, so
                // before the first frame the line shows 0.
                const std::int32_t largest =
                    image.receiveList.empty() ? 0 : *std::max_element(image.receiveList.begin(), image.receiveList.end());
                // The mat has one counter more than the plates' sum takes in: the datagrams it
                // ignored.
                const std::uint64_t dropped = NotDelivered(mat) + mat.IgnoredCount();
                std::printf("       mat %llu Hz  max %d  dropped %llu\n", static_cast<unsigned long long>(frames - lastMat),
                            static_cast<int>(largest), static_cast<unsigned long long>(dropped));
                lastMat = frames;
            }
            std::fflush(stdout);
            lastLeft = l;
            lastRight = r;
        }
        // Steps from the planned time, not from t, so lateness does not add up: a line printed at
        // 1.008 s is followed by one due at 2.0 s.
        if (t >= nextPrint) nextPrint += 1.0;
        // Tested after printing, so with a duration of 3 the line for the third second still
        // appears before the loop ends.
        if (duration > 0 && t >= duration) break;
    }
    // A stop signal and the end of the duration both count as success.
    return 0;
}

// The sum works because LinkUsage gives a string object; two bare literals could not be added, so
// it has to stay between them.
Command MakeCommand() {
    return {"monitor", "show the live measurement of both plates (and the mat) once a second",
            kUsageHead + LiveMeasurement::LinkUsage() + kUsageTail, Run};
}

}  // namespace
}  // namespace footctl
