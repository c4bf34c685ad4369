#pragma once
// The tests' network share (scripts/share of this build), dropped and
// restored from a test program that runs on it. Its programs are built with
// the script's command and the build's folder (VELMORA_SHARE_COMMAND and
// VELMORA_SHARE_BUILD).
#include <gtest/gtest.h>

#include <string>

#include "temp_tree.h"

namespace velmora::test_support {

// For a test of what only a share does: on the local disk it is skipped.
#define VELMORA_ONLY_ON_THE_SHARE() \
    if (::velmora::test_support::test_root().empty()) GTEST_SKIP() << "runs on the share only"

// A path in the share's state folder of this build (Unix): "mnt" (where it
// is mounted), "exported" (its server's folder), "small" (the disk that
// fills up).
inline std::string share_state(const std::string& below) {
    return std::string(VELMORA_SHARE_BUILD) + "/share/" + below;
}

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
