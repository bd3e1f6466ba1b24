#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace corvane::url {

// Maps a domain (well-formed UTF-8) to its lower-case ASCII form through UTS #46 processing with
// non-transitional mapping, Bidi and ContextJ checks, no STD3 rules and no DNS length limits; then
// refuses results that are empty or hold a code point no domain may hold.
Result<std::string> domain_to_ascii(std::string_view domain);

// Code points that may not appear in any host, and the wider set for domains.
bool is_forbidden_host_code_point(char32_t c);
bool is_forbidden_domain_code_point(char32_t c);

}  // namespace corvane::url
