/*
 * Models a Windows volume as a tree of Nodes under top_, in one of two text modes: code page 936
 * bytes, resolved as the system resolves such paths, or WTF-8, taken exactly. resolve walks the
 * split parts down from top_, matching children with same_name and following links. add builds
 * nodes from raw parts, open_search lists a snapshot of matching children, and rename runs the
 * checks in order before moving a node between parents. mutex_ guards the calls a run makes that
 * read or change the tree, and renames and search_texts record what the run asked for.
 */
#include "memory_file_system.h"

#include "cp936.h"

#include <functional>

#include "core/text.h"
#include "core/wtf8.h"
#include "platform/ascii.h"
#include "platform/exact_parts.h"

namespace velmora::test_support {
namespace {

// Splits at backslashes that begin a character (a second byte 0x5C is not a
// separator), as the system resolves a path: empty parts (a doubled
// backslash) and "." are dropped, ".." drops the part before it, and a
// name's trailing dots and spaces go.
std::vector<std::string> raw_split(const std::string& path, bool byte_walk) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (c == '\\') {
            parts.emplace_back();
        } else if (c >= 0x80 && i + 1 < path.size() && !byte_walk) {
            parts.back() += path.substr(i, 2);
            ++i;
        } else {
            parts.back() += path[i];
        }
    }
    return parts;
}

// Case as the tree compares names: ASCII, and in the Unicode variant also
// the small letters of Latin-1, Greek and Cyrillic.
char16_t folded(char16_t c, bool beyond_ascii) {
    if (c < 0x80) return upper_ascii(c);
    if (!beyond_ascii) return c;
    // Each range is a block of small letters lying 0x20 above its capitals, leaving out 0xF7 and
    // 0x3C2; for example, 0x3B1 folds to 0x391.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return static_cast<char16_t>(c - 0x20);
    return c;
}

std::string joined(const std::vector<std::string>& parts, std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < count; ++i) path += (i ? "\\" : "") + parts[i];
    return path;
}

}  // namespace

// Splits at backslashes that begin a character. In the code page, as the
// system resolves a path: empty parts (a doubled backslash) and "." are
// dropped, ".." drops the part before it, and a name's trailing dots and
// spaces go. In WTF-8, exactly: every part as written.
std::vector<std::string> MemoryFileSystem::split(const std::string& path) const {
    if (texts_ == TextWalk::wtf8) {
        std::vector<std::string> parts = raw_split(path, true);
        // Drops only the empty part that a trailing backslash leaves; doubled backslashes, . and
        // .. stay as written.
        if (!parts.empty() && parts.back().empty()) parts.pop_back();  // a folder's backslash
        return parts;
    }
    std::vector<std::string> resolved;
    for (std::string part : raw_split(path, false)) {
        if (part == "..") {
            // Never pops the drive part: D:\..\x gives D:, x.
            if (resolved.size() > 1) resolved.pop_back();
            continue;
        }
        if (part == ".") continue;
        while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
        if (!part.empty()) resolved.push_back(part);
    }
    return resolved;
}

std::string MemoryFileSystem::upper(const std::string& text) const {
    std::u16string units;
    // The code page, and any text that is not valid WTF-8, fold only ASCII letters, byte by byte.
    if (texts_ == TextWalk::code_page || !append_utf16(units, text)) {
        std::string result = text;
        for (char& c : result) c = upper_ascii(c);
        return result;
    }
    for (char16_t& c : units) c = folded(c, true);
    return wtf8_of(units);
}

bool wildcard_match(const std::string& pattern, const std::string& name) {
    // These two match any name, with a dot or without one.
    if (pattern == "*.*" || pattern == "*") return true;
    std::function<bool(std::size_t, std::size_t)> match = [&](std::size_t p, std::size_t n) {
        if (p == pattern.size()) return n == name.size();
        // A star first tries matching nothing, then takes one more byte of the name; for example,
        // a*.txt matches aTAG.TXT.
        if (pattern[p] == '*') return match(p + 1, n) || (n < name.size() && match(p, n + 1));
        if (n == name.size()) return false;
        // Without case, as the system matches.
        return (pattern[p] == '?' || upper_ascii(pattern[p]) == upper_ascii(name[n])) &&
               match(p + 1, n + 1);
    };
    return match(0, 0);
}

class MemoryFileSystem::Search : public DirectorySearch {
public:
    Search(MemoryFileSystem& fs, std::vector<DirectoryEntry> entries)
        : fs_(fs), entries_(std::move(entries)) {
        // open_searches_ counts live searches, so a test can find one left open; searches_opened_
        // only grows.
        ++fs_.open_searches_;
        ++fs_.searches_opened_;
    }
    ~Search() override { --fs_.open_searches_; }
    bool next(DirectoryEntry& entry) override {
        if (at_ >= entries_.size()) return false;
        entry = entries_[at_++];
        return true;
    }

private:
    MemoryFileSystem& fs_;
    std::vector<DirectoryEntry> entries_;
    std::size_t at_ = 0;
};

MemoryFileSystem::Node* MemoryFileSystem::resolve(const std::string& path, bool follow_last) const {
    Node* node = top_.get();
    std::vector<std::string> parts = split(path);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!node->is_folder) return nullptr;
        Node* child = nullptr;
        for (auto& c : node->children) {
            // There is no break: of several children matching the part, the last one added wins.
            if (same_name(c->name, parts[i])) child = c.get();
        }
        if (!child) return nullptr;
        bool last = i + 1 == parts.size();
        // Links are always followed inside a path, and at its end only when follow_last is set;
        // the target is resolved from the top as a whole path.
        if (!child->link_target.empty() && (!last || follow_last)) {
            child = resolve(child->link_target);
            if (!child) return nullptr;
        }
        node = child;
    }
    return node;
}

void MemoryFileSystem::add(const std::string& path, bool is_folder, const std::string& target) {
    // Made as written: a name may end in a dot, as names made outside
    // Windows do, and then no path resolves to it.
    std::vector<std::string> parts;
    // Unlike split, this does not resolve . or ..: they become names.
    for (const std::string& part : raw_split(path, texts_ == TextWalk::wtf8)) {
        if (!part.empty()) parts.push_back(part);
    }
    Node* parent = top_.get();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Each folder on the way is looked up through resolve and reused when found; the last part
        // is always made new, so adding one path twice gives two nodes.
        Node* child = i + 1 < parts.size() ? resolve(joined(parts, i + 1)) : nullptr;
        if (!child) {
            parent->children.push_back(std::make_unique<Node>());
            child = parent->children.back().get();
            child->name = parts[i];
            // made_ counts every node made, which gives the creation order that entries and info
            // report.
            child->created = ++made_;
            if (i + 1 == parts.size()) {
                child->is_folder = is_folder;
                child->link_target = target;
            }
        }
        parent = child;
    }
}

void MemoryFileSystem::add_file(const std::string& path) {
    add(path, false, "");
}

void MemoryFileSystem::add_folder(const std::string& path) {
    add(path, true, "");
}

void MemoryFileSystem::add_link(const std::string& path, const std::string& target) {
    add(path, true, target);
}

bool MemoryFileSystem::exists(const std::string& path) const {
    return resolve(path) != nullptr;
}

std::vector<std::string> MemoryFileSystem::files() const {
    std::vector<std::string> out;
    std::function<void(const Node&, const std::string&)> walk = [&](const Node& node,
                                                                    const std::string& prefix) {
        for (const auto& child : node.children) {
            // Links are skipped and not entered, so a file reached through a link is listed once,
            // under its real folder.
            if (!child->link_target.empty()) continue;
            if (child->is_folder) {
                walk(*child, prefix + child->name + "\\");
            } else {
                out.push_back(prefix + child->name);
            }
        }
    };
    walk(*top_, "");
    return out;
}

std::unique_ptr<DirectorySearch> MemoryFileSystem::open_search(const std::string& search_text,
                                                               DirectoryEntry& first,
                                                               bool& unreadable) {
    std::unique_lock<std::mutex> lock(mutex_);
    search_texts.push_back(search_text);
    std::int32_t slash = texts_ == TextWalk::wtf8 ? last_position<TextWalk::wtf8>(search_text, "\\")
                                                  : last_position(search_text, "\\");
    std::string folder = search_text.substr(0, slash < 0 ? 0 : static_cast<std::size_t>(slash));
    std::string pattern = search_text.substr(slash < 0 ? 0 : static_cast<std::size_t>(slash));
    Node* node = resolve(folder);
    if (!node || !node->is_folder) {
        unreadable = true;  // as the system says of a missing folder
        return nullptr;
    }
    std::vector<DirectoryEntry> entries;
    // The top has no . or .. entries.
    if (node != top_.get()) {
        for (const char* dots : {".", ".."}) {
            if (!wildcard_match(pattern, dots)) continue;
            entries.emplace_back();
            entries.back().name = dots;
            entries.back().is_folder = true;
        }
    }
    for (const auto& child : node->children) {
        if (!wildcard_match(pattern, child->name)) continue;
        DirectoryEntry entry;
        entry.name = child->name;
        entry.is_folder = child->is_folder;
        entry.is_link = !child->link_target.empty();
        // In the code page, a ? in a stored name marks a name the code page could not hold, so the
        // entry is not exact and carries its folded name as its key.
        entry.exact = texts_ == TextWalk::wtf8 || child->name.find('?') == std::string::npos;
        if (!entry.exact) entry.key = upper(child->name);
        entry.created = child->created;
        // A node that was never written reports its creation number as its written time.
        entry.written = child->written ? child->written : child->created;
        entries.push_back(entry);
    }
    lock.unlock();
    // An empty listing returns no search and leaves unreadable untouched, unlike a missing folder;
    // otherwise the first entry is handed over through first.
    if (entries.empty()) return nullptr;
    auto search = std::make_unique<Search>(*this, std::move(entries));
    search->next(first);
    return search;
}

Objection MemoryFileSystem::check_names(const std::string& from, const std::string& to) {
    // rfind gives npos on a path without a backslash, and npos + 1 wraps to 0, so the whole path
    // is the name.
    std::string name = from.substr(from.rfind('\\') + 1);
    if (texts_ == TextWalk::wtf8) {
        if (!is_wtf8(from) || name.find_first_of("?*") != std::string::npos)
            return RenameOutcome::not_exact;
        if (Objection objection = check_new_path(to)) return objection;
        if (makes_resolvable_part(from, to)) return RenameOutcome::not_exact;
        return std::nullopt;
    }
    // Names that end where the system would trim, or that hold a wildcard, cannot be reached by
    // their path: D:\p\dot. is not_exact.
    if (name.empty() || name.back() == '.' || name.back() == ' ' ||
        name.find_first_of("?*") != std::string::npos)
        return RenameOutcome::not_exact;
    return check_new_path(to);
}

Objection MemoryFileSystem::check_new_path(const std::string& to) {
    if (texts_ == TextWalk::wtf8) {
        std::u16string units;
        if (!append_utf16(units, to)) return RenameOutcome::not_exact;
        if (units.size() > 32000) return RenameOutcome::too_long;
        if (to.find_first_of("<>\"|?*") != std::string::npos) return RenameOutcome::failed;
        return std::nullopt;
    }
    if (to.size() > 259) return RenameOutcome::too_long;
    if (to.find_first_of("<>\"|?*") != std::string::npos) return RenameOutcome::failed;
    return std::nullopt;
}

RenameOutcome MemoryFileSystem::rename(const std::string& from, const std::string& to) {
    std::lock_guard<std::mutex> lock(mutex_);
    renames.emplace_back(from, to);
    // A path in failing_ is refused after it is logged and before any check.
    if (failing_.count(from)) return RenameOutcome::failed;
    if (Objection objection = check_names(from, to)) return *objection;
    std::vector<std::string> from_parts = split(from), to_parts = split(to);
    if (to_parts.empty()) return RenameOutcome::exists;  // the top
    Node* from_node = resolve(from, false);
    if (!from_node || from_node->is_folder) return RenameOutcome::gone;
    // The same file: only its case changes, as on Windows.
    if (upper(joined(from_parts, from_parts.size())) == upper(joined(to_parts, to_parts.size()))) {
        from_node->name = to_parts.back();
        return RenameOutcome::renamed;
    }
    Node* to_parent = resolve(joined(to_parts, to_parts.size() - 1));
    if (!to_parent || !to_parent->is_folder) return RenameOutcome::no_folder;
    // Does not follow a link at the end, so a link with the target's name counts as taken.
    if (resolve(to, false)) return RenameOutcome::exists;
    Node* from_parent = resolve(joined(from_parts, from_parts.size() - 1));
    for (auto it = from_parent->children.begin(); it != from_parent->children.end(); ++it) {
        if (it->get() != from_node) continue;
        std::unique_ptr<Node> moved = std::move(*it);
        from_parent->children.erase(it);
        moved->name = to_parts.back();
        to_parent->children.push_back(std::move(moved));
        return RenameOutcome::renamed;
    }
    return RenameOutcome::failed;
}

void MemoryFileSystem::record_rename(const std::string& from, const std::string& to) {
    std::lock_guard<std::mutex> lock(mutex_);
    renames.emplace_back(from, to);
}

std::optional<FolderId> MemoryFileSystem::folder_id(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    Node* node = resolve(folder);
    if (!node || !node->is_folder) return std::nullopt;
    // The node's address is its identity, so a folder keeps its id when it moves, and two folders
    // that both exist never share one.
    return FolderId{1, reinterpret_cast<std::uintptr_t>(node)};
}

std::optional<PathKey> MemoryFileSystem::key_of(const std::string& path) {
    std::vector<std::string> parts = split(path);
    if (parts.empty()) return std::nullopt;
    PathKey key;
    // Reads no node and takes no lock, so a path that does not exist still gets a key; in the code
    // page, D:\p\.\a.txt. gives full D:\P\A.TXT and folder_path D:\p\.
    key.full = upper(joined(parts, parts.size()));
    key.folder = upper(joined(parts, parts.size() - 1));
    key.name = upper(parts.back());
    key.folder_path = joined(parts, parts.size() - 1) + "\\";
    key.resolved = joined(parts, parts.size());
    return key;
}

std::string MemoryFileSystem::name_key(std::string_view name) {
    return upper(std::string(name));
}

std::optional<PathInfo> MemoryFileSystem::info(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    Node* node = resolve(path, false);
    if (!node) return std::nullopt;
    // The size is always 0, and the written time falls back to the creation number, as in
    // open_search.
    return PathInfo{node->is_folder, 0, node->created,
                    node->written ? node->written : node->created};
}

bool MemoryFileSystem::utf16_of(std::string_view text, std::u16string& units) {
    if (texts_ == TextWalk::code_page) return utf16_of_cp936(text, units);
    units.clear();
    return append_utf16(units, text);
}

bool MemoryFileSystem::text_of(std::u16string_view units, std::string& text) {
    if (texts_ == TextWalk::code_page) return cp936_of_utf16(units, text);
    // WTF-8 can encode any units, so in this mode the conversion never fails.
    text = wtf8_of(units);
    return true;
}

void MemoryFileSystem::set_written(const std::string& path, std::uint64_t written) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Node* node = resolve(path, false)) node->written = written;
}

}  // namespace velmora::test_support
