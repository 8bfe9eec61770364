#include "platform/stop_signals.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace footstation {

namespace {

std::atomic<int> gSignal{0};  // the first signal's number, 0 before
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

#ifndef SIGHUP
constexpr int kHangUp = 1;  // Windows has no SIGHUP: its number on POSIX stands for the console's close
#else
constexpr int kHangUp = SIGHUP;
#endif

extern "C" void OnStopSignal(int number) {
    int none = 0;
    gSignal.compare_exchange_strong(none, number);
}

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: OnStopSignal(SIGINT); return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: OnStopSignal(kHangUp); return TRUE;
        default: return FALSE;
    }
}
#endif

}  // namespace

void InstallStopSignals() {
    static const bool installed = [] {
#ifdef _WIN32
        SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
        std::signal(SIGTERM, OnStopSignal);
#else
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
        // A reader of our output that went away must not kill us before the recording is saved:
        // the write fails instead.
        std::signal(SIGPIPE, SIG_IGN);
#endif
        return true;
    }();
    (void)installed;
}

bool StopRequested() { return gSignal.load() != 0; }

const char* StopSignalName() {
    const int number = gSignal.load();
    if (number == 0) return "";
    if (number == SIGINT) return "SIGINT";
    if (number == SIGTERM) return "SIGTERM";
    if (number == kHangUp) return "SIGHUP";
    return "a signal";
}

void RequestStop(int signalNumber) { OnStopSignal(signalNumber); }

}  // namespace footstation
