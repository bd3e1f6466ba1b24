/*
 * Checks and repairs UTF-8 with one shared step, valid_sequence_length, which classifies the
 * sequence at a position. utf8_lossy copies each valid sequence and writes one replacement
 * sequence per invalid subpart, moving past exactly the bytes that step reports. is_valid_utf8
 * stops at the first invalid sequence.
 */
#include "assets/utf8_lossy.h"

#include <cstdint>

namespace corvane {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence starting at `at`, or 0 when it is invalid; `invalid_length` then
// holds how many bytes form the maximal invalid subpart (at least one).
std::size_t valid_sequence_length(std::string_view bytes, std::size_t at,
                                  std::size_t& invalid_length) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    std::uint8_t lead = byte(at);
    invalid_length = 1;
    if (lead < 0x80)
        return 1;

    std::size_t needed;
    // The bounds narrow only the first continuation byte: E0 and F0 raise the lower limit, and ED
    // and F4 lower the upper one. After that byte both reset to 80..BF.
    std::uint8_t lower = 0x80, upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        if (lead == 0xE0)
            lower = 0xA0;
        if (lead == 0xED)
            upper = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0)
            lower = 0x90;
        if (lead == 0xF4)
            upper = 0x8F;  // nothing above U+10FFFF
    } else {
        // C0, C1, F5..FF and stray continuation bytes cannot start a sequence, so each counts as
        // one invalid byte.
        return 0;
    }

    for (std::size_t k = 1; k <= needed; ++k) {
        // A sequence cut off by the end of input is invalid, and the bytes it did have are covered
        // by invalid_length.
        if (at + k >= bytes.size())
            return 0;
        std::uint8_t next = byte(at + k);
        if (next < lower || next > upper)
            return 0;
        lower = 0x80;
        upper = 0xBF;
        // Counts the lead byte and the continuations accepted so far. For example, E0 A0 41
        // returns 0 with invalid_length 2, giving one replacement for E0 A0; 41 is then read on
        // its own.
        invalid_length = k + 1;
    }
    return needed + 1;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t invalid_length = 0;
        std::size_t length = valid_sequence_length(bytes, at, invalid_length);
        if (length > 0) {
            out.append(bytes.substr(at, length));
            at += length;
        } else {
            out.append(kReplacement);
            at += invalid_length;
        }
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t invalid_length = 0;
        std::size_t length = valid_sequence_length(bytes, at, invalid_length);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

}  // namespace corvane
