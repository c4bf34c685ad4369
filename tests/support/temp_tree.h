#pragma once
// A real folder tree, made with the wide calls so that any name can be made
// (names the ANSI code page cannot hold, names ending in a dot), and removed
// with everything in it at the end. It stands in the temp folder, or below
// the folder the environment variable VELMORA_TEST_ROOT names (a network
// share: "Z:\...\share\mnt" or "\\velmora\share"), so that the same tests
// run on a share.
#include <string>
#include <vector>

namespace velmora::test_support {

class TempTree {
public:
    // Where a tree stands: below the tests' root (the share, when one is
    // given), or on the local disk whatever the root (a run's journal).
    enum class Where { test_root, local_disk };
    explicit TempTree(Where where = Where::test_root);
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // Relative paths use backslashes. Files hold their contents; missing
    // parent folders are made.
    void file(const std::wstring& relative, const std::string& contents);
    void folder(const std::wstring& relative);
    // Many files at once, made by the system's own shell (much faster than
    // one call at a time, on a share above all): f<i>\x<j>.txt for i below
    // folders and j below per_folder, holding the number i * per_folder + j.
    void numbered_files(int folders, int per_folder);
    // A directory link (a Unix symlink under Wine) at relative, to target.
    void link(const std::wstring& relative, const std::wstring& target);
    void set_attributes(const std::wstring& relative, unsigned long attributes);

    bool exists(const std::wstring& relative) const;
    // Every byte of a file; "<missing>" when it cannot be read.
    std::string contents(const std::wstring& relative) const;
    // The contents of every file, sorted: equal before and after a run means
    // no file was lost or changed, whatever the names.
    std::vector<std::string> all_contents() const;
    // Every file, relative, sorted; links are not followed.
    std::vector<std::wstring> all_files() const;

    // The root (or a path below it) in the ANSI code page, as a user types it.
    std::string ansi(const std::wstring& relative = L"") const;
    const std::wstring& root() const { return root_; }

private:
    // With the \\?\ prefix (\\?\UNC\ for a share).
    std::wstring full(const std::wstring& relative) const;
    void walk(const std::wstring& relative, std::vector<std::wstring>& files) const;

    std::wstring root_;
};

// The folder VELMORA_TEST_ROOT names, or empty when the tests run on the
// local disk.
std::wstring test_root();

// Runs a Unix command line (split by the Windows rules) and waits up to 30
// seconds for it; Wine does not always wait for a Unix program to end, so a
// caller that needs its work done checks for it.
void run_unix(const std::string& command);

// For a test that needs what the share cannot carry: on the share it is
// skipped, with the reason shown.
#define VELMORA_NOT_ON_THE_SHARE(reason)               \
    if (!::velmora::test_support::test_root().empty()) \
    GTEST_SKIP() << "not applicable on the share: " << reason

// The wide text in the ANSI code page, failing the test when it is not exact.
std::string to_ansi(const std::wstring& text);
// An ANSI text as UTF-16, failing the test when it is no valid text.
std::wstring from_ansi(const std::string& ansi);

}  // namespace velmora::test_support
