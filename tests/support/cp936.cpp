/*
 * Loads the code page 936 table once into a flat array of UTF-16 units indexed by lead and trail
 * byte, plus a reverse map from unit to byte pair, and converts texts each way through them. Bytes
 * below 0x80 pass through unchanged in both directions; any other byte must start a pair the table
 * holds. A conversion that meets a text it cannot hold returns false, or, in the two helpers for
 * tests, stops the program.
 */
#include "cp936.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "core/wtf8.h"

namespace velmora::test_support {
namespace {

// Lead bytes 81..FE, trail bytes 40..FE but 7F.
constexpr int kTrails = 190;

struct Table {
    std::vector<char16_t> units;  // 0 where a pair is no character
    std::unordered_map<char16_t, std::uint16_t> bytes;
};

const Table& table() {
    static const Table loaded = [] {
        Table t;
        std::ifstream file(VELMORA_CP936_TABLE);
        std::string line;
        while (std::getline(file, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string cell;
            // Each data line is a lead byte and then up to kTrails hex units; rows are taken in
            // file order, so the index math needs them to run from lead 0x81 upward.
            fields >> cell;  // the lead byte, in order
            for (int i = 0; i < kTrails && fields >> cell; ++i)
                t.units.push_back(static_cast<char16_t>(std::stoul(cell, nullptr, 16)));
        }
        // A missing or short file gives a wrong count: 126 leads times 190 trails is 23940 units.
        if (t.units.size() != 126u * kTrails) {
            std::fprintf(stderr, "cannot read the code page 936 table %s\n", VELMORA_CP936_TABLE);
            std::abort();
        }
        for (std::size_t i = 0; i < t.units.size(); ++i) {
            if (t.units[i] == 0) continue;
            int lead = 0x81 + static_cast<int>(i) / kTrails;
            int index = static_cast<int>(i) % kTrails;
            // Puts back the gap at 7F: index 62 gives trail 0x7E, and index 63 gives 0x80.
            int trail = 0x40 + index + (index >= 0x3F ? 1 : 0);
            // emplace keeps the first pair seen, so a unit listed twice maps back to its lowest
            // pair.
            t.bytes.emplace(t.units[i], static_cast<std::uint16_t>(lead << 8 | trail));
        }
        return t;
    }();
    return loaded;
}

}  // namespace

char16_t cp936_unit(unsigned char lead, unsigned char trail) {
    if (lead < 0x81 || lead == 0xFF || trail < 0x40 || trail == 0x7F || trail == 0xFF) return 0;
    // For example, lead 0x82 with trail 0x80 gives index 63 and entry 1 * 190 + 63 = 253.
    int index = trail - 0x40 - (trail > 0x7F ? 1 : 0);
    return table().units[static_cast<std::size_t>((lead - 0x81) * kTrails + index)];
}

bool utf16_of_cp936(std::string_view text, std::u16string& units) {
    units.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            units += static_cast<char16_t>(lead);
            continue;
        }
        // A text that ends in a lead byte has no character there, so the conversion fails.
        if (i + 1 == text.size()) return false;
        char16_t unit = cp936_unit(lead, static_cast<unsigned char>(text[++i]));
        if (unit == 0) return false;
        units += unit;
    }
    return true;
}

bool cp936_of_utf16(std::u16string_view units, std::string& text) {
    text.clear();
    for (char16_t unit : units) {
        if (unit < 0x80) {
            text += static_cast<char>(unit);
            continue;
        }
        auto found = table().bytes.find(unit);
        if (found == table().bytes.end()) return false;
        text += static_cast<char>(found->second >> 8);
        text += static_cast<char>(found->second & 0xFF);
    }
    return true;
}

Text text_in_mode(const std::string& utf8, TextWalk mode) {
    if (mode == TextWalk::wtf8) return utf8;
    std::u16string units;
    Text text;
    if (!append_utf16(units, utf8) || !cp936_of_utf16(units, text)) {
        std::fprintf(stderr, "no text of code page 936: %s\n", utf8.c_str());
        std::abort();
    }
    return text;
}

std::string utf8_of_text(const Text& text, TextWalk mode) {
    if (mode == TextWalk::wtf8) return text;
    std::u16string units;
    if (!utf16_of_cp936(text, units)) {
        std::fprintf(stderr, "no text of code page 936\n");
        std::abort();
    }
    return wtf8_of(units);
}

}  // namespace velmora::test_support
