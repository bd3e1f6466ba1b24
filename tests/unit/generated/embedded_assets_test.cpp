/*
 * Checks the generated asset table against its web templates. The table must hold exactly two
 * keys. Each entry must Brotli-decompress to its template file, with every origin placeholder
 * replaced by the generated app origin. A response built from the table must answer 200 with the
 * right Content-Type as its last header. The two helpers rebuild the expected text from the
 * template source paths that the generated code reports.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/asset_response.h"
#include "assets/brotli_decoder.h"
#include "assets/embedded_assets.h"
#include "config/build_settings.h"

namespace corvane {
namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. If the file is missing, the empty result makes the later comparison fail instead.
std::string read_template(std::string_view path) {
    std::ifstream in{std::string(path), std::ios::binary};
    EXPECT_TRUE(in) << "cannot read " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces every occurrence and resumes the search just past the inserted origin, so origin text
// is never rescanned. For example, "a@CORVANE_APP_ORIGIN@b" with origin "x" becomes "axb".
std::string with_origin(std::string text, std::string_view origin) {
    const std::string placeholder = "@CORVANE_APP_ORIGIN@";
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + origin.size()))
        text.replace(at, placeholder.size(), origin);
    return text;
}

TEST(EmbeddedAssets, HoldExactlyTheTwoWebFiles) {
    const AssetTable& table = generated::embedded_asset_table();
    EXPECT_EQ(table.keys(),
              (std::vector<std::string_view>{"/index.html", "/native-shell-client.js"}));
}

TEST(EmbeddedAssets, DecompressToTheTemplatesWithTheOriginFilledIn) {
    const AssetTable& table = generated::embedded_asset_table();
    const auto sources = generated::embedded_asset_sources();
    ASSERT_EQ(sources.size(), 2u);
    // Each key is paired with the path of the template it was built from, and the trace labels any
    // failure with that key.
    for (const auto& [key, source] : sources) {
        SCOPED_TRACE(std::string(key));
        auto compressed = table.find(key);
        ASSERT_TRUE(compressed);
        auto served = brotli_decompress(*compressed);
        ASSERT_TRUE(served.ok()) << served.error();
        std::string text(served->begin(), served->end());

        std::string expected = with_origin(read_template(source), generated::app_origin());
        EXPECT_EQ(text, expected);
        // Besides matching the template exactly, the served text must hold no leftover placeholder
        // and must hold the origin at least once.
        EXPECT_EQ(text.find("@CORVANE_APP_ORIGIN@"), std::string::npos);
        EXPECT_NE(text.find(generated::app_origin()), std::string::npos);
    }
}

TEST(EmbeddedAssets, ServedWithTheirContentTypes) {
    const AssetTable& table = generated::embedded_asset_table();
    struct Case {
        const char* uri;
        const char* type;
    };
    // The bare origin with no path must come back as HTML. The header check relies on Content-Type
    // being the last header appended to the response.
    for (const Case& c : {Case{"shell://localhost", "text/html"},
                          Case{"shell://localhost/native-shell-client.js", "text/javascript"}}) {
        AssetResponse response = build_asset_response(table, c.uri, "shell://localhost");
        EXPECT_EQ(response.status, 200) << c.uri;
        EXPECT_EQ(response.headers.back(),
                  std::make_pair(std::string("Content-Type"), std::string(c.type)))
            << c.uri;
    }
}

}  // namespace
}  // namespace corvane
