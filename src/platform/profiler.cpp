/*
 * Keeps one process-wide hook in an atomic, loaded once per marker, so removing it between test
 * and call is harmless.
 */
#include "platform/profiler.h"

#include <atomic>

namespace footstation {
namespace {
std::atomic<ProfilerMarkerHook> gHook{nullptr};
}  // namespace

void SetProfilerMarkerHook(ProfilerMarkerHook hook) { gHook.store(hook); }

void ProfilerMarker(std::string_view name) {
    if (ProfilerMarkerHook hook = gHook.load(std::memory_order_acquire)) hook(name);
}

}  // namespace footstation
