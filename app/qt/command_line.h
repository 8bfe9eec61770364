#pragma once
// The station's command line: installation settings (ports, bind addresses, accepted senders, the
// data root; their names, defaults and checks are the station's table, station/installation.h)
// and the options of a run (window size, screenshot, bench).

#include <QString>
#include <QStringList>
#include <optional>

#include "qt/installation.h"
#ifdef FOOTSTATION_HAVE_CATALOGUE
#include "recordings/station_catalogue.h"
#endif

namespace fsqt {

struct RunOptions {
    InstallationSettings installation;
    int windowWidth = 1600;
    int windowHeight = 900;
    bool fullScreen = false;
    bool softwareRendering = false;  // draw with Qt Quick's software renderer, not the graphics card
    QString screenshotFile;     // grab the window into this PNG ...
    double screenshotAfter = 3.0;  // ... this many seconds after start, then exit
    double benchSeconds = 0.0;  // > 0: measure frames, CPU and the first frame, print, exit
    double latencySeconds = 0.0;  // > 0: measure datagram-to-screen latency with a stall, print, exit
    QString openRecording;      // a recording (its video's file name) to review at start-up ...
    double playFrom = -1.0;     // ... played from this second on (< 0: opened paused at its start)
    bool record = false;        // start a recording as soon as the camera is ready
};

struct CommandLineResult {
    std::optional<RunOptions> options;  // absent: print `message` and exit with `exitCode`
    QString message;
    int exitCode = 0;
};

// Parses the arguments (the program name first, as in argv).
CommandLineResult ParseCommandLine(const QStringList& arguments);

#ifdef FOOTSTATION_HAVE_CATALOGUE
// The installation's catalogue settings, as the station's catalogue opens them.
footstation::CatalogueSettings CatalogueSettingsOf(const InstallationSettings& installation);
#endif

// The data root used when none is given: the platform's (on Linux ~/.local/share/footstation),
// worked out without touching the data-root setting.
QString DefaultDataRoot();

}  // namespace fsqt
