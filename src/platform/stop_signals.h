#pragma once
// The signals that ask a program to stop: SIGINT (Ctrl-C), SIGTERM (a service manager, kill) and
// SIGHUP (the terminal was closed). All three mean the same here: finish what is running, save it,
// and exit. The handler only sets a flag; the program polls StopRequested() from its own loop.
// On Windows (no SIGHUP) the console's close, log-off and shut-down events count as SIGHUP.
// SIGPIPE is ignored: a reader of the output that went away makes a write fail, not the program.

namespace footstation {

// Installs the handlers (once per process; calling again does nothing more).
void InstallStopSignals();
// True once one of the signals arrived.
bool StopRequested();
// The signal that arrived first ("SIGHUP"), or "" when none has.
const char* StopSignalName();
// Sets the flag as a signal would (tests, and a window's close).
void RequestStop(int signalNumber);

}  // namespace footstation
