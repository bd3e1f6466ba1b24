#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Reads bytes as UTF-8, putting U+FFFD in place of each maximal invalid subsequence (the
// replacement practice browsers follow), so the result is always valid UTF-8.
std::string utf8_lossy(std::string_view bytes);

// True when `bytes` is valid UTF-8 as it stands.
bool is_valid_utf8(std::string_view bytes);

}  // namespace corvane
