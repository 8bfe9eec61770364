#pragma once
// CPU time this process has used so far, in seconds (user and system, all threads).

namespace fsqt {

double ProcessCpuSeconds();
// CPU time the calling thread has used so far, in seconds (the GUI thread: the station's frame
// loop, QML and the scene-graph sync, without the renderer's threads).
double ThreadCpuSeconds();

}  // namespace fsqt
