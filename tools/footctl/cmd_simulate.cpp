// footctl simulate: sends plate datagrams as two real foot plates would, from a built-in scenario
// or replayed from a two-plate force recording, and optionally the pressure mat's datagrams of the
// same two feet.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "footctl/command.h"
#include "platform/udp_socket.h"
#include "sim/mat_simulator.h"
#include "sim/plate_simulator.h"

namespace footctl {
namespace {

// Plays the part of the plates, and of the mat if asked, by sending datagrams at fixed rates until
// the time is up or a signal comes. Run first turns the options into one source, a function from
// seconds since the start to the state of both plates, fed by a replay or by a scenario. Each kind
// of datagram then becomes a Stream with a period and a send function, and one loop on a single
// thread serves them in turn. The streams share the latest plate state, which is why their order
// matters.
std::atomic<bool> gStop{false};
// Does no more than set the flag, as little else is allowed inside a signal handler. The sending
// loop tests it on each pass and then ends in the ordinary way, with the closing count printed.
void OnSignal(int) { gStop = true; }

// Where the datagrams go by default: the station's own ports on this computer.
const footstation::Installation kStation;
// These defaults follow the ports of a default Installation, so they change with it. They must be
// defined above kUsage, which puts them into its text while the program starts.
const std::string kLeftDefault = "127.0.0.1:" + std::to_string(kStation.leftPlatePort);
const std::string kRightDefault = "127.0.0.1:" + std::to_string(kStation.rightPlatePort);

const std::string kUsage = std::string() +
    "usage: footctl simulate --left HOST:PORT --right HOST:PORT [--rate HZ] [--duration SECONDS]\n"
    "                        [--scenario empty|stand | --replay FILE [--loop]] [--seed N]\n"
    "                        [--mat HOST:PORT [--mat-rate HZ]]\n"
    "\n"
    "Sends plate datagrams as the two foot plates do: four load-cell readings per datagram, in\n"
    "reading units of 0.1 kg (so the station's totals read in kilograms).\n"
    "\n"
    "  --left HOST:PORT    where the left-foot plate's datagrams go (default " + kLeftDefault + ")\n"
    "  --right HOST:PORT   where the right-foot plate's datagrams go (default " + kRightDefault + ")\n"
    "  --rate HZ           datagrams per second and plate (default 50)\n"
    "  --duration SECONDS  stop after this long (default: a replay's length; a scenario runs until\n"
    "                      stopped, 0 also means until stopped)\n"
    "  --scenario NAME     empty: nobody on the plates; stand (default): a person of 70 kg steps on\n"
    "                      after 1 s, stands with natural sway and, with --duration, steps off 2 s\n"
    "                      before the end\n"
    "  --replay FILE       replay a two-plate force recording (tab-separated; Time, LGRF_Y, RGRF_Y,\n"
    "                      LCOP_X, LCOP_Z, RCOP_X, RCOP_Z in seconds, newtons and metres)\n"
    "  --loop              start the replay again at its end\n"
    "  --seed N            seed of the scenario's random sway (default 1)\n"
    "  --mat HOST:PORT     also send pressure-mat datagrams of the same two feet there (the\n"
    "                      station's mat port is " + std::to_string(kStation.matPort) + "): 32 x 32 cells, swaying with the plates;\n"
    "                      several comma-separated addresses each get the same image\n"
    "  --mat-rate HZ       mat datagrams per second (default 30)";

Command MakeCommand();
// Must come after kUsage, because MakeCommand reads that string during start-up and objects in one
// file are initialised in the order they are written.
const CommandRegistration registration(MakeCommand());

// Something sent at a fixed rate.
struct Stream {
    // One divided by the rate, so 0.02 s at 50 Hz. It must be above zero, or the due time would
    // never move on and the loop would send without a pause.
    double periodSeconds;
    // Gets the time at which the datagram was due, not the time at which it is really sent, so the
    // motion stays evenly spaced when the loop runs late.
    std::function<void(double secondsFromStart)> send;
};

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("simulate");
    Options o(args, {"left", "right", "rate", "duration", "scenario", "replay", "seed", "mat", "mat-rate"}, {"loop"});
    if (!o.ok()) return UsageError(self, o.error());
    const auto left = footstation::Ipv4Endpoint::Parse(o.ValueOr("left", kLeftDefault));
    const auto right = footstation::Ipv4Endpoint::Parse(o.ValueOr("right", kRightDefault));
    if (!left || !right) return UsageError(self, "--left and --right take HOST:PORT");
    const double rate = o.Number("rate", 50.0);
    // -1 stands for "not given" and is settled further down, once it is known whether a replay or
    // a scenario runs. From there on, 0 means until stopped.
    double duration = o.Number("duration", -1.0);
    const double seed = o.Number("seed", 1.0);
    const double matRate = o.Number("mat-rate", 30.0);
    if (!o.ok()) return UsageError(self, o.error());
    if (rate <= 0 || rate > 1000) return UsageError(self, "--rate takes 0 < HZ <= 1000");
    // One mat, or several that show the same feet ("--mat 127.0.0.1:1014,127.0.0.1:1016").
    std::vector<footstation::Ipv4Endpoint> mats;
    if (auto text = o.Value("mat")) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = text->find(',', start);
            const auto endpoint = footstation::Ipv4Endpoint::Parse(text->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (!endpoint) return UsageError(self, "--mat takes HOST:PORT[,HOST:PORT…]");
            mats.push_back(*endpoint);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    const bool mat = !mats.empty();
    if (o.Has("mat-rate") && !mat) return UsageError(self, "--mat-rate needs --mat");
    if (matRate <= 0 || matRate > 1000) return UsageError(self, "--mat-rate takes 0 < HZ <= 1000");
    if (o.Has("replay") && o.Has("scenario")) return UsageError(self, "--scenario and --replay exclude each other");

    // One of the two pointers below is filled and the other stays null. The function held here
    // refers to that pointer by reference, so both have to stay in Run's own scope for as long as
    // datagrams are sent.
    std::function<footstation::sim::PlatesState(double)> source;
    std::unique_ptr<footstation::sim::ForceRecordingReplay> replay;
    std::unique_ptr<footstation::sim::StandingScenario> scenario;
    if (auto file = o.Value("replay")) {
        try {
            replay = std::make_unique<footstation::sim::ForceRecordingReplay>(footstation::sim::ForceRecordingReplay::Load(*file, {}));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "footctl simulate: %s\n", e.what());
            return 1;
        }
        const bool loop = o.Has("loop");
        const double length = replay->Duration();
        // Without --duration a single replay lasts as long as its recording, while a looped one
        // gets 0 and runs until stopped.
        if (duration < 0) duration = loop ? 0 : length;
        // Looping wraps the time round: with a 10 s recording, 23.5 s reads the row at 3.5 s. The
        // test for a length above 0 is needed because fmod by zero gives NaN.
        source = [&replay, loop, length](double t) { return replay->At(loop && length > 0 ? std::fmod(t, length) : t); };
        std::printf("replaying %s: %zu rows, %.1f s\n", file->c_str(), replay->Rows(), length);
    } else {
        const auto kind = footstation::sim::StandingScenario::ParseKind(o.ValueOr("scenario", "stand"));
        if (!kind) return UsageError(self, "unknown scenario \"" + o.ValueOr("scenario", "") + "\"");
        footstation::sim::StandingScenario::Settings s;
        s.kind = *kind;
        s.seed = static_cast<unsigned>(seed);
        if (duration < 0) duration = 0;
        // Steps off 2 s before the end, but not before stepping on is finished. With --duration 2
        // the difference is 0, so the end of stepping on is taken instead.
        if (duration > 0) s.stepOffAt = std::max(s.stepOnAt + s.stepOnSeconds, duration - 2.0);
        scenario = std::make_unique<footstation::sim::StandingScenario>(s);
        source = [&scenario](double t) { return scenario->At(t); };
    }

    footstation::UdpSocket socket;
    try {
        // Port 0 lets the system choose a free sending port, so the station can hold its own ports
        // on the same computer. Broadcast has to be switched on before a broadcast address can be
        // a target.
        socket.Bind(footstation::kAnyAddress, 0);
        socket.SetBroadcast(true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "footctl simulate: %s\n", e.what());
        return 1;
    }
    // A failed send is reported and that datagram is dropped, while the run carries on; a target
    // that is away for a moment does not end a long simulation.
    auto send = [&socket](const std::string& d, const footstation::Ipv4Endpoint& to) {
        try {
            socket.SendTo({reinterpret_cast<const std::uint8_t*>(d.data()), d.size()}, to);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "footctl simulate: %s\n", e.what());
        }
    };

    // The mat shows the state the plates sent last, so that mat and plates agree (the scenario's
    // sway is a random walk: sampling it twice would make two different people).
    std::optional<footstation::sim::PlatesState> latest;
    std::vector<Stream> streams;
    // The plates must stay the first stream. The loop serves the streams in this order, so on the
    // first pass this one fills the shared state before the mat needs it, and the closing count
    // reads the plates at index 0.
    streams.push_back({1.0 / rate, [&](double t) {
                           latest = source(t);
                           send(footstation::sim::PlateDatagram(footstation::sim::CornerReadings(latest->left)), *left);
                           send(footstation::sim::PlateDatagram(footstation::sim::CornerReadings(latest->right)), *right);
                       }});
    if (mat) {
        streams.push_back({1.0 / matRate, [&](double t) {
                               // Only a fallback for a mat that is served before any plate.
                               // Otherwise the mat repeats the last plate state: at 50 and 30 Hz,
                               // the mat image due at 0.033 s shows the plates of 0.02 s.
                               if (!latest) latest = source(t);
                               const std::string d = footstation::sim::MatDatagram(footstation::sim::MatPressureImage(*latest));
                               for (const footstation::Ipv4Endpoint& to : mats) send(d, to);
                           }});
    }
    std::printf("sending plates to %s (left) and %s (right) at %.0f Hz", left->ToString().c_str(),
                right->ToString().c_str(), rate);
    if (mat) {
        std::string to;
        for (const footstation::Ipv4Endpoint& m : mats) to += (to.empty() ? "" : ", ") + m.ToString();
        std::printf(", the mat to %s at %.0f Hz", to.c_str(), matRate);
    }
    std::printf("%s\n", duration > 0 ? "" : "; Ctrl-C stops");
    // Output to a pipe or a file is held back in a buffer, so without this a waiting script would
    // not see the line until the run ends.
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    using Clock = std::chrono::steady_clock;
    // The steady clock is not moved when the computer's time is set, which would otherwise cause a
    // burst or a gap.
    const auto start = Clock::now();
    std::vector<long long> sent(streams.size(), 0);
    while (!gStop) {
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        if (duration > 0 && now >= duration) break;
        double next = 1e300;
        for (std::size_t i = 0; i < streams.size(); ++i) {
            // The due time comes from the count and not from adding up periods or sleeps, so small
            // delays do not pile up: at 50 Hz datagram 150 is due at 3.0 s however late the
            // earlier ones were. A stream that is behind sends one datagram per pass, and the loop
            // does not sleep until it has caught up.
            double due = static_cast<double>(sent[i]) * streams[i].periodSeconds;
            if (due <= now) {
                streams[i].send(due);
                ++sent[i];
                due = static_cast<double>(sent[i]) * streams[i].periodSeconds;
            }
            next = std::min(next, due);
        }
        // The clock is read again because the sending itself took time.
        const double wait = next - std::chrono::duration<double>(Clock::now() - start).count();
        // Sleeps at most 0.1 s at a time, so that a stop signal or the end of the duration is
        // noticed soon even when the next datagram is seconds away, as at 0.2 Hz.
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, 0.1)));
    }
    std::printf("sent %lld datagrams per plate", sent[0]);
    if (mat) std::printf(" and %lld mat datagrams", sent[1]);
    std::printf("\n");
    return 0;
}

Command MakeCommand() {
    return {"simulate", "send plate (and mat) datagrams from a scenario or a recorded trial", kUsage, Run};
}

}  // namespace
}  // namespace footctl
