#pragma once

#include <string>
#include <string_view>

namespace corvane::url {

// Every set holds the C0 controls, U+007F and everything above it; each adds the characters
// named beside it to that base or to the set it names.
enum class EncodeSet {
    kC0Control,
    kFragment,      // space " < > `
    kQuery,         // space " # < >
    kSpecialQuery,  // query and '
    kPath,          // query and ? ^ ` { }
    kUserinfo,      // path and / : ; = @ [ \ ] |
    kComponent,     // userinfo and $ % & + ,
};

// Appends the UTF-8 bytes of code_point, each byte in the set written as %XX.
void append_percent_encoded(std::string& out, char32_t code_point, EncodeSet set);

// Encodes well-formed UTF-8 text byte by byte: a byte of a multi-byte sequence is always encoded.
std::string percent_encode(std::string_view utf8, EncodeSet set);

// Turns each %XX (hex digits of either case) into its byte; a lone '%' stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace corvane::url
