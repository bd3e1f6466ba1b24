/*
 * Converts between UTF-8 bytes and code points. decode_utf8 runs a byte-at-a-time state machine
 * that turns each ill-formed stretch into U+FFFD. append_utf8 encodes one code point back into
 * bytes, and to_well_formed_utf8 chains the two. is_well_formed_utf8 applies the same lead-byte
 * and second-byte ranges, but only answers yes or no and builds nothing.
 */
#include "support/utf8.h"

#include <cstdint>

namespace corvane {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::u32string decode_utf8(std::string_view bytes) {
    std::u32string out;
    // Each input byte adds at most one code point, so the input size bounds the output.
    out.reserve(bytes.size());
    char32_t code_point = 0;
    // needed and seen count continuation bytes. lower and upper bound the next byte: they are
    // narrowed only for the byte after E0, ED, F0 or F4, then reset to 80..BF.
    int needed = 0;
    int seen = 0;
    std::uint8_t lower = 0x80;
    std::uint8_t upper = 0xBF;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        if (needed == 0) {
            if (byte <= 0x7F) {
                out.push_back(byte);
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                needed = 1;
                code_point = byte & 0x1F;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                // After E0 a second byte below A0 would be overlong, and after ED a byte above 9F
                // would encode a surrogate.
                if (byte == 0xE0)
                    lower = 0xA0;
                if (byte == 0xED)
                    upper = 0x9F;
                needed = 2;
                code_point = byte & 0x0F;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                if (byte == 0xF0)
                    lower = 0x90;
                if (byte == 0xF4)
                    upper = 0x8F;
                needed = 3;
                code_point = byte & 0x07;
            } else {
                out.push_back(kReplacement);
            }
            continue;
        }
        if (byte < lower || byte > upper) {
            // The sequence so far is one error; the byte that broke it starts afresh.
            code_point = 0;
            needed = 0;
            seen = 0;
            lower = 0x80;
            upper = 0xBF;
            out.push_back(kReplacement);
            // Decrementing i makes the loop's ++i revisit the offending byte as a new lead, so E0
            // 41 yields U+FFFD followed by 'A'.
            --i;
            continue;
        }
        lower = 0x80;
        upper = 0xBF;
        code_point = (code_point << 6) | (byte & 0x3F);
        if (++seen == needed) {
            out.push_back(code_point);
            code_point = 0;
            needed = 0;
            seen = 0;
        }
    }
    // Input that ends mid-sequence, such as a lone E2 82, adds one final U+FFFD.
    if (needed != 0)
        out.push_back(kReplacement);
    return out;
}

// Picks one to four bytes by the code point's range and spreads its bits six at a time behind the
// lead prefix. For example, U+00E9 gives C3 (0xC0 | 3) and A9 (0x80 | 0x29).
void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

// decode_utf8 keeps every well-formed sequence and append_utf8 re-encodes it exactly, so
// well-formed input comes back byte for byte.
std::string to_well_formed_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char32_t code_point : decode_utf8(bytes))
        append_utf8(out, code_point);
    return out;
}

bool is_well_formed_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        std::size_t length = 0;
        unsigned char second_min = 0x80;
        unsigned char second_max = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                second_min = 0xA0;  // overlong
            if (lead == 0xED)
                second_max = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                second_min = 0x90;  // overlong
            if (lead == 0xF4)
                second_max = 0x8F;  // beyond U+10FFFF
        } else {
            return false;
        }
        // A sequence cut off by the end of input is ill-formed, and this test also keeps the reads
        // below in bounds.
        if (bytes.size() - at < length)
            return false;
        // Only the second byte has a narrowed range; the third and fourth bytes always take
        // 80..BF.
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        if (second < second_min || second > second_max)
            return false;
        for (std::size_t i = 2; i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[at + i]);
            if (next < 0x80 || next > 0xBF)
                return false;
        }
        at += length;
    }
    return true;
}

}  // namespace corvane
