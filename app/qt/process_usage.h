#pragma once
// CPU time this process has used so far, in seconds (user and system, all threads).

namespace fsqt {

double ProcessCpuSeconds();

}  // namespace fsqt
