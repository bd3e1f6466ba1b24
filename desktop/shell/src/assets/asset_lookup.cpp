#include "assets/asset_lookup.h"

#include <array>

#include "assets/brotli_decoder.h"
#include "assets/content_type.h"
#include "support/utf8.h"
#include "url/percent_encoding.h"

namespace corvane {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Turns a relative path into a table key by adding a leading slash, so "app.js" becomes "/app.js";
// a path that already starts with "/" is kept as it is.
std::string key_for(std::string_view path) {
    if (path.starts_with('/'))
        return std::string(path);
    std::string key = "/";
    key += path;
    return key;
}

// Page text is read as UTF-8; bytes that are not valid UTF-8 are served as U+FFFD.
void make_valid_utf8(Bytes& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (is_well_formed_utf8(text))
        return;
    std::string repaired = to_well_formed_utf8(text);
    bytes.assign(repaired.begin(), repaired.end());
}

}  // namespace

std::string request_to_path(std::string_view request_uri) {
    std::string_view text = request_uri.substr(0, request_uri.find_first_of("?#"));
    if (!text.starts_with(kLocalOrigin))
        return {};
    return std::string(text.substr(kLocalOrigin.size()));
}

Result<Asset> lookup_asset(const AssetTable& table, std::string_view requested) {
    // Only one trailing slash is dropped. For example, "/docs/" becomes "docs" after the leading
    // slash is erased below, so the candidates are "/docs", "/docs.html", "/docs/index.html" and
    // "/index.html". An empty path or "/" becomes "index.html".
    if (requested.ends_with('/'))
        requested.remove_suffix(1);
    // Percent-decoding happens before the keys are formed, so "%20" matches a key that holds a
    // space. Invalid byte sequences are replaced so that the path is valid UTF-8.
    std::string path = to_well_formed_utf8(url::percent_decode(requested));
    if (path.empty()) {
        path = "index.html";
    } else if (path.starts_with('/')) {
        path.erase(0, 1);
    }

    const std::array<std::string, 4> candidates = {key_for(path), key_for(path + ".html"),
                                                   key_for(path + "/index.html"),
                                                   key_for("index.html")};
    for (const std::string& key : candidates) {
        auto compressed = table.find(key);
        if (!compressed)
            continue;
        auto bytes = brotli_decompress(*compressed);
        if (!bytes)
            continue;  // a damaged entry counts as absent

        Asset asset{std::move(bytes).value(), {}, std::nullopt};
        if (ends_with(key, ".html"))
            make_valid_utf8(asset.bytes);
        // The type is chosen from the requested path, not from the key that matched. A request for
        // "x.js" that falls back to the index page is therefore typed with "x.js".
        asset.content_type = std::string(content_type_for(asset.bytes, path));
        return asset;
    }
    // Reached only when none of the four keys is present with data that decompresses.
    return Err("asset not found: " + path);
}

}  // namespace corvane
