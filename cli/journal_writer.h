#pragma once
// Where a run's journal goes: a file (journal_file.h), or memory in the tests.
#include <string>

namespace velmora::cli {

class JournalWriter {
public:
    virtual ~JournalWriter() = default;
    // Each write is handed to the system before the call returns; false means
    // it could not be.
    virtual bool write(const std::string& entry) = 0;
    // Everything written so far onto the disk.
    virtual bool flush() = 0;
};

}  // namespace velmora::cli
