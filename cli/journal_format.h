#pragma once
// The journal of a run, written ahead of every rename so that an undo can
// reverse what was done, even after a run that was killed halfway.
//
// One entry a line: paths in hexadecimal (any byte but NUL survives; "-" for
// the empty path), each line, the header too, closed by a space and the
// CRC-32 of what precedes it (eight lower-case hexadecimal digits), so a
// damaged or cut line is found and nothing past it is guessed at.
//   velmora-journal 1 <crc>         paths in the ANSI code page
//   velmora-journal 2 wtf-8 <crc>   paths in WTF-8 (velmora-cli --unicode)
//   I <k> <old hex> <new hex> <size> <created> <written> <crc>   intent, before rename k
//   D <k> <crc>                                                  rename k done
//   F <k> <reason> <crc>                                         rename k failed
// A rename's outcome is written with the next intent, so the last intent may
// stand without an outcome (a run killed there): its rename may have been
// done or not.
#include <cstdint>
#include <string>
#include <vector>

#include "core/rename_outcome.h"
#include "core/text.h"
#include "platform/file_system.h"

namespace velmora::cli {

// How a journal's paths are held (core/text.h: in the ANSI code page, or in
// WTF-8): the header says, in its one line (a reader of version 1 alone
// refuses the other header outright).
std::string journal_header(TextWalk texts = TextWalk::code_page);
std::string intent_line(int k, const Text& old_path, const Text& new_path,
                        const DirectoryEntry& identity);
// The same line added to out (a run reuses one buffer for all its writes).
void append_intent_line(std::string& out, int k, const Text& old_path, const Text& new_path,
                        const DirectoryEntry& identity);
std::string outcome_line(int k, RenameOutcome outcome);
void append_outcome_line(std::string& out, int k, RenameOutcome outcome);

struct JournalEntry {
    int k = 0;
    Text old_path, new_path;
    std::uint64_t size = 0, created = 0, written = 0;
    enum class State { intended, done, failed } state = State::intended;
    // Why a failed rename failed, as the run reported it (a reason this
    // program does not know reads as failed).
    RenameOutcome failure = RenameOutcome::failed;
};

struct JournalContents {
    bool is_journal = false;  // the header was there
    TextWalk texts = TextWalk::code_page;
    std::vector<JournalEntry> entries;
    // Bytes past the last whole entry that could not be read (a cut or
    // damaged line): 0 for a whole journal.
    std::size_t unread_bytes = 0;
    int whole_lines = 0;  // whole lines read, the header included
};

// Reads a journal's bytes up to its last whole, undamaged entry.
JournalContents read_journal(const std::string& bytes);

}  // namespace velmora::cli
