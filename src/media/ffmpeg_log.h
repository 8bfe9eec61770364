#pragma once
// FFmpeg's own messages into the station's log: its errors only (the encoder's statistics and
// notes would fill the log at every recording).

namespace footstation {

// Installs the forwarding once; any thread, any number of times.
void RouteFfmpegLog();

}  // namespace footstation
