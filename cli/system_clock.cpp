/*
 * Milliseconds since system start, from GetTickCount64, as a run's Clock.
 */
#include "cli/system_clock.h"

#include <windows.h>

namespace velmora::cli {

std::uint64_t SystemClock::milliseconds() {
    return GetTickCount64();
}

}  // namespace velmora::cli
