#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::demo_origin {

using QueryParameter = std::pair<std::string, std::string>;

// Form-decoded parameters in the order they were sent, repeated names included ("+" is a space;
// a malformed escape is kept as sent).
std::vector<QueryParameter> parse_query(std::string_view raw_query);

// The value of the first parameter called `name`, as URLSearchParams.get() would give it.
std::optional<std::string> first_query_value(std::string_view raw_query, std::string_view name);

}  // namespace corvane::demo_origin
