// The pattern engine of velmora-cli replace: PCRE2's interpreter on UTF-16.
// The JIT is not built: one engine decides every name, in the preview and in
// the run alike, and its limits count steps the same way everywhere.
#include <pcre2.h>

#include "core/pattern.h"

namespace velmora {
namespace {

// A search of one name stops after this many steps (the catastrophic
// (a+)+$ on forty a's and a b reaches it in about 2 ms here), this depth of
// backtracking, and this much memory for it.
constexpr unsigned kMatchSteps = 100000;
constexpr unsigned kDepth = 10000;
constexpr unsigned kHeapKib = 4096;

PCRE2_SPTR16 units(std::u16string_view text) {
    return reinterpret_cast<PCRE2_SPTR16>(text.data());
}

class Pcre2Pattern : public Pattern {
public:
    Pcre2Pattern(pcre2_code_16* code, bool first)
        : code_(code),
          match_data_(pcre2_match_data_create_from_pattern_16(code, nullptr)),
          context_(pcre2_match_context_create_16(nullptr)),
          options_(PCRE2_SUBSTITUTE_EXTENDED | PCRE2_SUBSTITUTE_UNSET_EMPTY |
                   PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | (first ? 0 : PCRE2_SUBSTITUTE_GLOBAL)) {
        pcre2_set_match_limit_16(context_, kMatchSteps);
        pcre2_set_depth_limit_16(context_, kDepth);
        pcre2_set_heap_limit_16(context_, kHeapKib);
        buffer_.resize(512);
    }
    ~Pcre2Pattern() override {
        pcre2_match_context_free_16(context_);
        pcre2_match_data_free_16(match_data_);
        pcre2_code_free_16(code_);
    }
    Pcre2Pattern(const Pcre2Pattern&) = delete;
    Pcre2Pattern& operator=(const Pcre2Pattern&) = delete;

    bool ready() const { return match_data_ && context_; }

    Result replace(std::u16string_view subject, std::u16string_view replacement,
                   std::u16string& out) override {
        for (;;) {
            PCRE2_SIZE length = buffer_.size();
            int rc = pcre2_substitute_16(code_, units(subject), subject.size(), 0, options_,
                                         match_data_, context_, units(replacement),
                                         replacement.size(), buffer_.data(), &length);
            if (rc > 0) {
                out.assign(reinterpret_cast<const char16_t*>(buffer_.data()), length);
                return Result::replaced;
            }
            if (rc == 0) return Result::no_match;
            // Too small: length is what it takes.
            if (rc == PCRE2_ERROR_NOMEMORY && length > buffer_.size()) {
                buffer_.resize(length);
                continue;
            }
            // The limits, and anything else the engine cannot finish: the
            // name is not searched.
            return Result::limit;
        }
    }

    int capture_count() const override {
        uint32_t count = 0;
        pcre2_pattern_info_16(code_, PCRE2_INFO_CAPTURECOUNT, &count);
        return static_cast<int>(count);
    }

    std::vector<std::u16string> group_names() const override {
        uint32_t count = 0, entry_size = 0;
        PCRE2_SPTR16 table = nullptr;
        pcre2_pattern_info_16(code_, PCRE2_INFO_NAMECOUNT, &count);
        pcre2_pattern_info_16(code_, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
        pcre2_pattern_info_16(code_, PCRE2_INFO_NAMETABLE, &table);
        std::vector<std::u16string> names;
        // Each entry: the group's number in one unit, then its name, ended
        // by a zero.
        for (uint32_t i = 0; i < count; ++i) {
            const auto* name = reinterpret_cast<const char16_t*>(table + i * entry_size + 1);
            names.emplace_back(name);
        }
        return names;
    }

private:
    pcre2_code_16* code_;
    pcre2_match_data_16* match_data_;
    pcre2_match_context_16* context_;
    uint32_t options_;
    std::vector<PCRE2_UCHAR16> buffer_;  // one for every name
};

// Literal text as a regular expression that matches exactly it: a
// backslash before every ASCII character but a letter or a digit (after a
// backslash, every other character stands for itself).
std::u16string escaped(std::u16string_view text) {
    std::u16string pattern;
    for (char16_t c : text) {
        bool alphanumeric =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (c < 0x80 && !alphanumeric) pattern += u'\\';
        pattern += c;
    }
    return pattern;
}

}  // namespace

std::unique_ptr<Pattern> compile_pattern(std::u16string_view find, const PatternOptions& options,
                                         PatternError& error) {
    // UTF and UCP: \d, \w, \b, classes and case cover every script. A name
    // from the disk may hold a lone surrogate: it is matched around, never
    // with the UTF check turned off. \C could split a character. Literal
    // text is the regular expression of its escaped form, with the same
    // options, so that the two modes agree.
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;
    if (options.ignore_case) flags |= PCRE2_CASELESS;
    std::u16string literal;
    if (!options.regex) {
        literal = escaped(find);
        find = literal;
    }
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code_16* compiled =
        pcre2_compile_16(units(find), find.size(), flags, &code, &offset, nullptr);
    if (!compiled) {
        PCRE2_UCHAR16 message[256];
        int length = pcre2_get_error_message_16(code, message, 256);
        error.message.clear();
        for (int i = 0; i < length; ++i)
            error.message += message[i] < 0x80 ? static_cast<char>(message[i]) : '?';
        error.offset = offset;
        // In literal text, where it stands in the text as given.
        if (!options.regex) {
            // Every backslash there escapes the unit after it.
            error.offset = 0;
            for (std::size_t i = 0; i < offset; i += find[i] == u'\\' ? 2 : 1) ++error.offset;
        }
        return nullptr;
    }
    auto pattern = std::make_unique<Pcre2Pattern>(compiled, options.first);
    if (!pattern->ready()) {
        error.message = "out of memory";
        error.offset = 0;
        return nullptr;
    }
    return pattern;
}

PatternLimits pattern_limits() {
    return {kMatchSteps, kDepth, kHeapKib};
}

}  // namespace velmora
