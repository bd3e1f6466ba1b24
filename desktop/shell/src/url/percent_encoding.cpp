/*
 * Percent-encodes text under one of seven ASCII sets and decodes %XX escapes back to bytes. Each
 * set is a 128-entry table built at compile time by adding characters to a smaller set. kTables
 * lists the tables in EncodeSet order, so an enumerator's value indexes its table. Any byte of
 * 0x80 or above is escaped whatever the set, so non-ASCII input always comes out as escaped UTF-8
 * bytes.
 */
#include "url/percent_encoding.h"

#include "support/hex.h"

#include <array>
#include <cstdint>

#include "support/utf8.h"

namespace corvane::url {
namespace {

constexpr std::size_t kSetCount = 7;
using AsciiTable = std::array<bool, 128>;

// Takes the table by value and returns a widened copy, so each constexpr set can be written as its
// parent plus extra characters.
constexpr AsciiTable with(AsciiTable table, std::string_view extra) {
    for (char c : extra)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}

constexpr AsciiTable c0_control_table() {
    AsciiTable table{};
    for (std::size_t i = 0; i < 0x20; ++i)
        table[i] = true;
    table[0x7F] = true;
    return table;
}

constexpr AsciiTable kC0 = c0_control_table();
constexpr AsciiTable kFragmentTable = with(kC0, " \"<>`");
constexpr AsciiTable kQueryTable = with(kC0, " \"#<>");
constexpr AsciiTable kSpecialQueryTable = with(kQueryTable, "'");
constexpr AsciiTable kPathTable = with(kQueryTable, "?^`{}");
constexpr AsciiTable kUserinfoTable = with(kPathTable, "/:;=@[\\]|");
constexpr AsciiTable kComponentTable = with(kUserinfoTable, "$%&+,");

// Must stay in the order of the EncodeSet enumerators, because ascii_in_set casts the enumerator
// straight to an index here.
constexpr std::array<const AsciiTable*, kSetCount> kTables = {
    &kC0,        &kFragmentTable, &kQueryTable,     &kSpecialQueryTable,
    &kPathTable, &kUserinfoTable, &kComponentTable,
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool ascii_in_set(unsigned char byte, EncodeSet set) {
    return byte >= 0x80 || (*kTables[static_cast<std::size_t>(set)])[byte];
}

// Writes uppercase hex, high nibble first: 0x20 gives "%20".
void append_escaped(std::string& out, unsigned char byte) {
    out.push_back('%');
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0x0F]);
}

}  // namespace

void append_percent_encoded(std::string& out, char32_t code_point, EncodeSet set) {
    if (code_point < 0x80) {
        const auto byte = static_cast<unsigned char>(code_point);
        if (ascii_in_set(byte, set)) {
            append_escaped(out, byte);
        } else {
            out.push_back(static_cast<char>(byte));
        }
        return;
    }
    // A code point above 0x7F is written as UTF-8 and every byte is escaped, whatever the set:
    // U+00E9 gives "%C3%A9".
    std::string bytes;
    append_utf8(bytes, code_point);
    for (char byte : bytes)
        append_escaped(out, static_cast<unsigned char>(byte));
}

std::string percent_encode(std::string_view utf8, EncodeSet set) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (ascii_in_set(byte, set)) {
            append_escaped(out, byte);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both hex digit positions must lie inside the text: "%41" (size 3, i 0) decodes to "A",
        // while a trailing "%4" or a "%zz" is copied unchanged. The decoded byte is not checked,
        // so the output need not be UTF-8.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_digit_value(text[i + 1]);
            const int low = hex_digit_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace corvane::url
