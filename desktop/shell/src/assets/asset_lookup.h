#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "assets/asset_table.h"
#include "support/result.h"

namespace corvane {

// The local origin under which the embedded web files are served.
inline constexpr std::string_view kLocalOrigin = "shell://localhost";

// One served file: its decompressed bytes, the content type and, when a content-security policy
// applies, the policy header's value (the shell configures none).
struct Asset {
    Bytes bytes;
    std::string content_type;
    std::optional<std::string> policy_header;
};

// The path a request URI names: the text before the first "?" or "#", less the literal prefix
// "shell://localhost". A URI without that prefix names the empty path.
std::string request_to_path(std::string_view request_uri);

// Finds the asset for a request path, falling back to "/index.html" for anything the table does
// not hold. Fails with "asset not found: <path>" only when even the bootstrap page cannot be
// decompressed.
Result<Asset> lookup_asset(const AssetTable& table, std::string_view path);

}  // namespace corvane
