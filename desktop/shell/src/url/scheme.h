#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane::url {

// ftp, file, http, https, ws and wss: the schemes whose URLs always have a host and whose paths
// treat '\' like '/'.
bool is_special_scheme(std::string_view scheme);

std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace corvane::url
