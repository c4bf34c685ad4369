#pragma once
// The system's steady clock as a run's Clock.
#include "cli/clock.h"

namespace velmora::cli {

class SystemClock : public Clock {
public:
    // GetTickCount64: the C++ steady clock would import SetSystemTime and
    // others that the shipped programs do not need.
    std::uint64_t milliseconds() override;
};

}  // namespace velmora::cli
