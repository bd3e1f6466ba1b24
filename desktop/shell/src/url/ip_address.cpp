/*
 * Parses and serializes IPv4 and IPv6 host addresses. On the IPv4 side, text is split on dots and
 * each part read as decimal, octal or hex. Every part but the last is capped at 255, and the last
 * fills the remaining bytes. ends_in_a_number uses the same number reader to decide whether a
 * domain must be treated as IPv4. The IPv6 parser walks the text with one index and fills up to
 * eight 16-bit pieces, shifting those written after "::" to the end. The serializer compresses the
 * first longest zero run.
 */
#include "url/ip_address.h"

#include "support/hex.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace corvane::url {
namespace {

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// Always returns at least one part: "" gives one empty part, "a." gives "a" and "", and "a..b"
// keeps an empty middle part.
std::vector<std::string_view> split_on_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

// Values above 2^32 are all equally out of range, so the number saturates there.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 33;

std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    int radix = 10;
    // A bare "0x" leaves nothing after the prefix and parses as zero. A lone "0" stays decimal,
    // because the octal branch needs at least two characters.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        radix = 16;
    } else if (text.size() >= 2 && text[0] == '0') {
        text.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = hex_digit_value(c);
        // A digit value that is negative or not below the radix rejects the whole part.
        if (digit < 0 || digit >= radix)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
        // Capping after each digit keeps value * radix from overflowing on long inputs, while 2^33
        // stays above every limit parse_ipv4 accepts.
        if (value > kSaturated)
            value = kSaturated;
    }
    return value;
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
    std::vector<std::string_view> parts = split_on_dots(domain);
    // One trailing dot is dropped, so "example.1." still ends in a number. An empty domain has no
    // label to test.
    if (parts.back().empty()) {
        if (parts.size() == 1)
            return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    if (!last.empty()) {
        bool all_digits = true;
        for (char c : last)
            all_digits = all_digits && is_ascii_digit(c);
        // Plain decimal labels return early. Forms such as "0x1f" go through the full number
        // reader, and a label it refuses means the domain is not IPv4.
        if (all_digits)
            return true;
    }
    return parse_ipv4_number(last).has_value();
}

Result<std::uint32_t> parse_ipv4(std::string_view text) {
    std::vector<std::string_view> parts = split_on_dots(text);
    // Drops one trailing empty part, so "1.2.3.4." has four parts. Empty parts elsewhere fail in
    // parse_ipv4_number.
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    if (parts.size() > 4)
        return Err{"IPv4 address with more than four parts"};
    std::vector<std::uint64_t> numbers;
    for (std::string_view part : parts) {
        auto number = parse_ipv4_number(part);
        if (!number)
            return Err{"IPv4 address with a part that is not a number"};
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        // Every part but the last names a single byte.
        if (numbers[i] > 255)
            return Err{"IPv4 address part out of range"};
    }
    // With n parts the last may fill 5 - n bytes: four parts give a limit of 256 and one part
    // gives 2^32. For example, "1.65535" has the limit 2^24 and becomes 0x0100FFFF, that is
    // 1.0.255.255.
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit)
        return Err{"IPv4 address out of range"};
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        address += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift != 0)
            out.push_back('.');
    }
    return out;
}

Result<Ipv6Address> parse_ipv6(std::string_view text) {
    Ipv6Address address{};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    // at returns '\0' past the end, so look-ahead reads stay in range, and '\0' matches none of
    // the characters compared against.
    const auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    const auto at_end = [&] { return pointer >= text.size(); };

    // A leading "::" is consumed whole. piece_index skips slot 0, which stays zero, and compress
    // marks where later pieces start.
    if (at(pointer) == ':') {
        if (at(pointer + 1) != ':')
            return Err{"IPv6 address starts with a single colon"};
        pointer += 2;
        ++piece_index;
        compress = piece_index;
    }
    while (!at_end()) {
        if (piece_index == 8)
            return Err{"IPv6 address with too many pieces"};
        // A ':' at the start of a piece is the second colon of "::", the first having ended the
        // previous piece. Advancing piece_index leaves one slot zero, and compress records the
        // next slot.
        if (text[pointer] == ':') {
            if (compress)
                return Err{"IPv6 address with more than one \"::\""};
            ++pointer;
            ++piece_index;
            compress = piece_index;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        // At most four hex digits are read. A fifth, as in "12345", is then refused as an invalid
        // character.
        while (length < 4 && !at_end() && hex_digit_value(text[pointer]) >= 0) {
            value = value * 16 + static_cast<unsigned>(hex_digit_value(text[pointer]));
            ++pointer;
            ++length;
        }
        // A '.' after the digits means this piece starts an IPv4 tail, so the pointer steps back
        // and the same digits are re-read as decimal.
        if (!at_end() && text[pointer] == '.') {
            if (length == 0)
                return Err{"IPv6 address with an empty IPv4 part"};
            pointer -= length;
            // The dotted tail fills two pieces, so it must start no later than piece 6.
            if (piece_index > 6)
                return Err{"IPv6 address with an IPv4 part too late"};
            int numbers_seen = 0;
            while (!at_end()) {
                std::optional<unsigned> ipv4_piece;
                if (numbers_seen > 0) {
                    if (text[pointer] == '.' && numbers_seen < 4) {
                        ++pointer;
                    } else {
                        return Err{"IPv6 address with a malformed IPv4 part"};
                    }
                }
                if (at_end() || !is_ascii_digit(text[pointer]))
                    return Err{"IPv6 address with a malformed IPv4 part"};
                while (!at_end() && is_ascii_digit(text[pointer])) {
                    const unsigned number = static_cast<unsigned>(text[pointer] - '0');
                    if (!ipv4_piece) {
                        ipv4_piece = number;
                    } else if (*ipv4_piece == 0) {
                        return Err{"IPv6 address with a leading zero in its IPv4 part"};
                    } else {
                        ipv4_piece = *ipv4_piece * 10 + number;
                    }
                    if (*ipv4_piece > 255)
                        return Err{"IPv6 address with an IPv4 part out of range"};
                    ++pointer;
                }
                address[piece_index] =
                    static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4)
                    ++piece_index;
            }
            if (numbers_seen != 4)
                return Err{"IPv6 address with a short IPv4 part"};
            break;
        }
        if (!at_end() && text[pointer] == ':') {
            ++pointer;
            // A colon with nothing after it, as in "1::2:", is refused.
            if (at_end())
                return Err{"IPv6 address ends with a single colon"};
        } else if (!at_end()) {
            return Err{"IPv6 address with an invalid character"};
        }
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    if (compress) {
        // Pieces written after "::" move to the end by swapping with the zeros behind them. "1::2"
        // has compress 2 and piece_index 3, so swaps is 1 and slot 2 moves to slot 7, giving
        // 1:0:0:0:0:0:0:2.
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return Err{"IPv6 address with too few pieces"};
    }
    return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
    std::optional<std::size_t> compress;
    // longest starts at 1, so only runs of two or more zero pieces are compressed, and the strict
    // '>' keeps the first of several equal runs.
    std::size_t longest = 1;
    for (std::size_t i = 0; i < address.size();) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < address.size() && address[end] == 0)
            ++end;
        if (end - i > longest) {
            longest = end - i;
            compress = i;
        }
        i = end;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    bool ignore_zero = false;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (ignore_zero && address[i] == 0)
            continue;
        ignore_zero = false;
        if (compress == i) {
            // At index 0 there is no preceding separator, so "::" is written. Elsewhere the
            // previous piece has already written one ':', so "1::2" comes out as "1:" plus ":"
            // plus "2".
            out += (i == 0) ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        // Leading zero digits are dropped, but the last digit is always written, so 0x00a0 prints
        // "a0" and zero prints "0".
        bool leading = true;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (address[i] >> shift) & 0xF;
            if (leading && digit == 0 && shift != 0)
                continue;
            leading = false;
            out.push_back(kHex[digit]);
        }
        if (i != 7)
            out.push_back(':');
    }
    return out;
}

}  // namespace corvane::url
