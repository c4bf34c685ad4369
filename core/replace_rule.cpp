#include "core/replace_rule.h"

#include "platform/ascii.h"

namespace velmora {
namespace {

bool is_device_name(std::u16string_view name) {
    // The device is named by what precedes the first full stop; Windows
    // also drops spaces before that stop ("CON .txt" is CON).
    std::u16string_view base = name.substr(0, name.find(u'.'));
    while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
    std::u16string upper;
    for (char16_t c : base) upper += upper_ascii(c);
    if (upper == u"CON" || upper == u"PRN" || upper == u"AUX" || upper == u"NUL") return true;
    // COM and LPT with a digit 1-9, or a superscript one, two or three
    // (which Windows reserves too).
    if (upper.size() != 4 || (upper.compare(0, 3, u"COM") != 0 && upper.compare(0, 3, u"LPT") != 0))
        return false;
    char16_t n = upper[3];
    return (n >= u'1' && n <= u'9') || n == u'\u00B9' || n == u'\u00B2' || n == u'\u00B3';
}

}  // namespace

bool is_good_name(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    for (char16_t c : name) {
        if (c < 0x20) return false;
        if (std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return false;
    }
    if (name.back() == u'.' || name.back() == u' ') return false;
    return !is_device_name(name);
}

Objection Replacer::next(std::string_view folder, const DirectoryEntry& entry, Text& new_path) {
    new_path.assign(folder);
    new_path += entry.name;
    // A name that does not lead back to its file, or is no text of the code
    // page, is not searched (and takes no number).
    if (!entry.exact || !fs_.utf16_of(entry.name, name_)) return RenameOutcome::not_exact;

    std::size_t begin = 0, end = name_.size();
    std::size_t dot = name_.rfind(u'.');
    if (rule_.scope == Scope::stem && dot != std::u16string::npos) end = dot;
    if (rule_.scope == Scope::extension) {
        if (dot == std::u16string::npos) return std::nullopt;  // no extension: unchanged
        begin = dot + 1;
    }

    if (!replacement_ready_) {
        engine_replacement(rule_.replacement, rule_.start + rule_.step * numbered_, replacement_);
        replacement_ready_ = !rule_.replacement.has_number();
    }
    std::u16string_view scope(name_.data() + begin, end - begin);
    switch (rule_.pattern->replace(scope, replacement_, replaced_)) {
        case Pattern::Result::no_match:
            return std::nullopt;
        case Pattern::Result::limit:
            return RenameOutcome::pattern_limit;
        case Pattern::Result::replaced:
            break;
    }
    ++numbered_;
    if (rule_.replacement.has_number()) replacement_ready_ = false;  // the next number

    replaced_.insert(0, name_, 0, begin);
    replaced_.append(name_, end);
    bool shown = fs_.text_of(replaced_, text_);
    if (!is_good_name(replaced_)) {
        if (shown) new_path.replace(folder.size(), std::string::npos, text_);
        return RenameOutcome::bad_name;
    }
    if (!shown) return RenameOutcome::not_exact;  // the code page cannot hold the result
    new_path.replace(folder.size(), std::string::npos, text_);
    return std::nullopt;
}

}  // namespace velmora
