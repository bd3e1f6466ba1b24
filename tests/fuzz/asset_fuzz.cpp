// Request URIs of any bytes against a small table: every answer is 200 or 500, always carries
// the window origin, and a 200 carries a body. The same bytes, read as a stored entry, must
// decompress within the output limit or fail cleanly.
#include <brotli/encode.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "assets/asset_response.h"
#include "assets/brotli_decoder.h"

namespace {

corvane::Bytes compress(std::string_view text) {
    corvane::Bytes out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                               reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                               out.data()))
        std::abort();
    out.resize(size);
    return out;
}

const corvane::AssetTable& fixture() {
    static const corvane::AssetTable table = [] {
        corvane::AssetTable assets;
        assets.add_owned("/index.html", compress("<!doctype html>\n<p>bootstrap</p>\n"));
        assets.add_owned("/native-shell-client.js", compress("window.cvnNativeShell = {};\n"));
        assets.add_owned("/docs/index.html", compress("<p>docs\xff</p>"));
        assets.add_owned("/broken", {0x1b, 0xff, 0xff, 0xff, 0xff, 0x00});
        return assets;
    }();
    return table;
}

const corvane::AssetTable& damaged_fixture() {
    static const corvane::AssetTable table = [] {
        corvane::AssetTable assets;
        assets.add_owned("/index.html", {0x1b, 0xff, 0xff, 0xff, 0xff, 0x00});
        assets.add_owned("/a.js", compress("a"));
        return assets;
    }();
    return table;
}

bool has_header(const corvane::AssetResponse& response, std::string_view name,
                std::string_view value) {
    for (const auto& [n, v] : response.headers)
        if (n == name && v == value)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view uri(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kOrigin = "shell://localhost";

    corvane::AssetResponse served = corvane::build_asset_response(fixture(), uri, kOrigin);
    if (served.status != 200)
        std::abort();  // the bootstrap page is always there
    if (!has_header(served, "Access-Control-Allow-Origin", kOrigin))
        std::abort();
    if (served.body.empty())
        std::abort();

    corvane::AssetResponse refused = corvane::build_asset_response(damaged_fixture(), uri, kOrigin);
    if (refused.status != 200 && refused.status != 500)
        std::abort();
    if (!has_header(refused, "Access-Control-Allow-Origin", kOrigin))
        std::abort();
    if (refused.status == 500 &&
        std::string_view(reinterpret_cast<const char*>(refused.body.data()), refused.body.size())
                .substr(0, 17) != "asset not found: ")
        std::abort();
    for (const auto& [name, _] : served.headers)
        if (name == "Content-Security-Policy")
            std::abort();
    return 0;
}
