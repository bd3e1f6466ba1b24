#pragma once

#include <string>

#include "bridge/call.h"

namespace corvane {

// JSON text that can be pasted into a script as an expression: every non-ASCII character and
// every "<" is written as a \u escape (so U+2028, U+2029 and "</script" cannot end or break the
// script), and invalid UTF-8 in strings becomes U+FFFD instead of failing.
std::string script_safe_json(const Json& value);

}  // namespace corvane
