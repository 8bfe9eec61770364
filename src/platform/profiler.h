#pragma once
// Instant markers for the host's profiler ("Button.onClick" when a button raises its click). The
// host may install a hook that records them; without one a marker costs one atomic load and does
// nothing. Callable from any thread.

#include <string_view>

namespace footstation {

using ProfilerMarkerHook = void (*)(std::string_view name);

// Installs the hook (null removes it).
void SetProfilerMarkerHook(ProfilerMarkerHook hook);
// Records one named marker with the installed hook, if any.
void ProfilerMarker(std::string_view name);

}  // namespace footstation
