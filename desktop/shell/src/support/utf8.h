#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Decodes UTF-8 into code points; every ill-formed sequence becomes one U+FFFD per maximal
// subpart, the way browsers decode, so that the parser never sees invalid text.
std::u32string decode_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

// Replaces ill-formed sequences with U+FFFD, leaving well-formed text unchanged.
std::string to_well_formed_utf8(std::string_view bytes);

// True when `bytes` is well-formed UTF-8 as it stands.
bool is_well_formed_utf8(std::string_view bytes);

}  // namespace corvane
