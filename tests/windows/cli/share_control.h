#pragma once
// The tests' network share (scripts/share of this build), dropped and
// restored from a test program that runs on it.
#ifdef VELMORA_SHARE_COMMAND
#include <string>

#include "temp_tree.h"

namespace velmora::test_support {

// Runs the share script: "drop" or "restore".
inline void share_control(const char* command) {
    run_unix(std::string(VELMORA_SHARE_COMMAND) + " " + command + " " + VELMORA_SHARE_BUILD);
}

// The share dropped for a part of a test: back for the tests after it,
// whatever happens in this one.
class DroppedShare {
public:
    DroppedShare() { share_control("drop"); }
    ~DroppedShare() {
        if (dropped_) share_control("restore");
    }
    DroppedShare(const DroppedShare&) = delete;
    DroppedShare& operator=(const DroppedShare&) = delete;

    void restore() {
        share_control("restore");
        dropped_ = false;
    }

private:
    bool dropped_ = true;
};

}  // namespace velmora::test_support
#endif
