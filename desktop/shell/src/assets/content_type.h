#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace corvane {

// The type named by a file signature at the start of `bytes`, if it carries one. HTML is
// recognised after leading white space; the other signatures sit at fixed offsets.
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes);

// The type named by the text after the last "." of `path` (all of it without a "."), matched
// case-sensitively; unknown extensions give "text/html".
std::string_view content_type_for_extension(std::string_view path);

// The type an asset is served with: sniffed from the bytes unless `path` ends with ".svg",
// otherwise taken from the extension of the requested path.
std::string_view content_type_for(std::span<const std::uint8_t> bytes, std::string_view path);

}  // namespace corvane
