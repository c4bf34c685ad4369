#pragma once
// Stand-ins for what velmora-cli's runs talk to, for tests on any tree: a
// reporter that records, a journal in memory that can refuse a write, and a
// clock a test moves by hand.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/clock.h"
#include "cli/journal_writer.h"
#include "cli/reporter.h"

namespace velmora::test_support {

// Everything a run reports, as copies.
class Recorder : public cli::Reporter {
public:
    struct File {
        Text old_path, new_path;
        RenameOutcome outcome;
        bool moves, nothing_to_do;
    };
    void journal(const std::wstring& path) override { journal_path = path; }
    void found(const Text& path) override { paths.push_back(path); }
    void folder_unreadable(const Text& folder) override { unreadable.push_back(folder); }
    // A report's paths last as long as the call: they are kept as copies.
    void file(const cli::FileReport& r) override {
        files.push_back({Text(r.old_path), Text(r.new_path), r.outcome, r.moves, r.nothing_to_do});
    }
    void summary(int files_done, int ok, int failed, bool) override {
        totals = {files_done, ok, failed};
    }

    std::wstring journal_path;
    std::vector<Text> paths;       // found by a scan
    std::vector<Text> unreadable;  // folders the walk could not read
    std::vector<File> files;
    std::vector<int> totals;  // files, ok, failed
};

// A journal in memory. Write 0 is the header; in a run, write k + 1 holds
// file k's intent.
class MemoryJournal : public cli::JournalWriter {
public:
    bool write(const std::string& entry) override {
        int n = writes++;
        if (n == refuse_at) return false;
        if (n == call_at && call) call();
        bytes += entry;
        return true;
    }
    bool flush() override { return true; }

    std::string bytes;
    int writes = 0;
    int refuse_at = -1;          // this write is refused, as a full disk would
    int call_at = -1;            // before this write is taken, call runs
    std::function<void()> call;  // (something that happens while the journal writes)
};

// A clock that stands still until a test moves it.
class ManualClock : public cli::Clock {
public:
    std::uint64_t milliseconds() override { return now_; }
    void advance(std::uint64_t milliseconds) { now_ += milliseconds; }

private:
    std::atomic<std::uint64_t> now_{0};
};

}  // namespace velmora::test_support
