/*
 * Turns lookup_asset's result into a platform-free AssetResponse. A found asset gives status 200
 * with its bytes, its content type and an optional policy header. A failed lookup gives status 500
 * with the error text as a plain-text body. Both carry Access-Control-Allow-Origin set to the
 * window origin.
 */
#include "assets/asset_response.h"

#include "assets/asset_lookup.h"

namespace corvane {

AssetResponse build_asset_response(const AssetTable& table, std::string_view request_uri,
                                   std::string_view window_origin) {
    auto asset = lookup_asset(table, request_to_path(request_uri));
    AssetResponse response;
    // The error body is the lookup's message, for example "asset not found: x".
    if (!asset) {
        response.status = 500;
        response.headers = {{"Content-Type", "text/plain"},
                            {"Access-Control-Allow-Origin", std::string(window_origin)}};
        const std::string& text = asset.error();
        response.body.assign(text.begin(), text.end());
        return response;
    }
    response.status = 200;
    response.headers = {{"Access-Control-Allow-Origin", std::string(window_origin)},
                        {"Content-Type", std::move(asset->content_type)}};
    if (asset->policy_header)
        response.headers.emplace_back("Content-Security-Policy", std::move(*asset->policy_header));
    response.body = std::move(asset->bytes);
    return response;
}

}  // namespace corvane
