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

}  // namespace velmora::test_support
#endif
