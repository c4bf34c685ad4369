#pragma once
// The clock by which a run tells how old its look at a file is: the system's
// steady clock (system_clock.h), or one a test moves by hand.
#include <cstdint>

namespace velmora::cli {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since some fixed moment; never goes back. Asked from two
    // threads at once.
    virtual std::uint64_t milliseconds() = 0;
};

}  // namespace velmora::cli
