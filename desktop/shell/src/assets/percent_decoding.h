#pragma once

#include <string>
#include <string_view>

namespace corvane {

// "%" with two hexadecimal digits becomes that byte; everything else, "+" and a "%" without two
// digits after it included, is kept as it is. The result is bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view text);

}  // namespace corvane
