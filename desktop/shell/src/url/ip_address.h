#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace corvane::url {

using Ipv6Address = std::array<std::uint16_t, 8>;

// True when the last label of a domain (ignoring one trailing dot) is a number in any form the
// IPv4 parser accepts, which makes the whole host an IPv4 address or nothing.
bool ends_in_a_number(std::string_view domain);

// Dotted forms with one to four parts, each decimal, octal (leading 0) or hex (0x); the last part
// fills the remaining bytes.
Result<std::uint32_t> parse_ipv4(std::string_view text);
std::string serialize_ipv4(std::uint32_t address);

// The text between the brackets: hex pieces, one "::" and an optional dotted-decimal tail.
Result<Ipv6Address> parse_ipv6(std::string_view text);
// Lower-case hex pieces with the first longest run of two or more zero pieces written as "::";
// no brackets.
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace corvane::url
