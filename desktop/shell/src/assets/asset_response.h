#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_table.h"

namespace corvane {

// The answer to one request of the `shell` scheme, free of any platform type.
struct AssetResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    Bytes body;
};

// Answers a request for `request_uri` from the table. Method, request headers and body play no
// part: every request reads the resource the URI names. `window_origin` is the origin of the web
// view the handler serves, sent back as Access-Control-Allow-Origin.
AssetResponse build_asset_response(const AssetTable& table, std::string_view request_uri,
                                   std::string_view window_origin);

}  // namespace corvane
