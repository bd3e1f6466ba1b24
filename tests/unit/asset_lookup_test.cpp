/*
 * Unit tests for serving bundled assets: a table of Brotli-compressed entries is built in memory,
 * requests go through build_asset_response, and each case checks status, the exact pair of headers
 * and the decompressed body. A parameterized list of URIs pins down path handling (origin prefix,
 * query and fragment, percent decoding, one trailing slash, .html and /index.html fallbacks,
 * falling back to the bootstrap page) and the 500 answer when that page itself cannot be decoded.
 * Separate tests cover content-type sniffing against extensions, and the decoder's refusal of
 * damaged, truncated, trailing and oversized streams.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_lookup.h"
#include "assets/asset_response.h"
#include "assets/brotli_decoder.h"
#include "assets/content_type.h"

namespace corvane {
namespace {

using namespace std::string_literals;

// The page served at the root and for any path with no entry, so many cases expect it as the body.
const std::string kPage =
    "<!doctype html>\n<html><head><script src=\"/native-shell-client.js\" defer></script>"
    "</head><body></body></html>\n";
const std::string kScript = "(function () {\n  window.cvnNativeShell = {};\n})();\n";
const std::string kDocs = "<!DOCTYPE html><title>docs</title>";
const std::string kGuide = "<!DOCTYPE html><title>guide</title>";

Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}
std::string text_of(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

Bytes compress(std::string_view text) {
    // Sized to the encoder's worst-case bound plus slack; size goes in as the capacity and comes
    // back as the bytes written, and the vector is trimmed to that.
    Bytes out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(
        BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

// Not a Brotli stream: the window-size header byte is followed by an invalid block header.
Bytes corrupt_bytes() {
    return {0x1b, 0xff, 0xff, 0xff, 0xff, 0x00};
}

// The first half of a valid stream ends early, so decoding it must fail rather than return partial
// output.
Bytes truncated(std::string_view text) {
    Bytes bytes = compress(text);
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// Keys keep their leading slash and are raw bytes, so a request's decoded path is compared byte
// for byte. The entries with %, +, a space, UTF-8 and the replacement character pin down percent
// decoding; bad-utf8.html holds a byte that is not valid UTF-8.
AssetTable shipped_like_table() {
    AssetTable table;
    table.add_owned("/index.html", compress(kPage));
    table.add_owned("/native-shell-client.js", compress(kScript));
    table.add_owned("/docs/index.html", compress(kDocs));
    table.add_owned("/100%.txt", compress("percent"));
    table.add_owned("/a+b.txt", compress("plus"));
    table.add_owned("/a b.txt", compress("space"));
    table.add_owned("/caf\xC3\xA9.txt", compress("accent"));
    table.add_owned("/\xEF\xBF\xBD.txt", compress("replacement"));
    table.add_owned("/bad-utf8.html", compress("<p>caf\xE9</p>"));
    // The s suffix keeps the embedded NUL, which a plain literal would cut off.
    table.add_owned("/raw.bin", compress("\xE9\x00\x01"s));
    return table;
}

// /index.html itself cannot be decoded, so a miss has no bootstrap page to fall back to and
// becomes a 500; /guide is damaged, so lookup moves on to /guide.html.
AssetTable damaged_table() {
    AssetTable table;
    table.add_owned("/index.html", corrupt_bytes());
    table.add_owned("/guide", corrupt_bytes());
    table.add_owned("/guide.html", compress(kGuide));
    table.add_owned("/truncated.js", truncated(kScript));
    return table;
}

struct RequestCase {
    // Becomes the gtest name once every non-alphanumeric character is replaced with '_'.
    const char* name;
    bool damaged;  // which fixture table
    std::string uri;
    int status;
    std::string content_type;
    std::string body;
};

// gtest prints a failing parameter with this, showing just the URI instead of a byte dump of the
// struct.
void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.uri;
}

const std::vector<RequestCase>& request_cases() {
    // 'native-shell-client.js//' loses only one slash, leaving a key that matches nothing, so the
    // page is served. INDEX.HTML, otherhost and the https scheme miss in the same way, while
    // 'localhostnative-shell-client.js' loses its origin prefix as plain text and finds the
    // script. missing.svg takes its type from the path, but missing.css gets the sniffed HTML
    // type.
    static const std::vector<RequestCase> cases = {
        {"root without slash", false, "shell://localhost", 200, "text/html", kPage},
        {"root with slash", false, "shell://localhost/", 200, "text/html", kPage},
        {"query and fragment ignored", false, "shell://localhost/index.html?target=supplier#top",
         200, "text/html", kPage},
        {"fragment before question mark", false, "shell://localhost/native-shell-client.js#a?b",
         200, "text/javascript", kScript},
        {"script", false, "shell://localhost/native-shell-client.js", 200, "text/javascript",
         kScript},
        {"one trailing slash dropped", false, "shell://localhost/native-shell-client.js/", 200,
         "text/javascript", kScript},
        {"only one trailing slash dropped", false, "shell://localhost/native-shell-client.js//",
         200, "text/html", kPage},
        {".html fallback", false, "shell://localhost/index", 200, "text/html", kPage},
        {"/index.html fallback", false, "shell://localhost/docs", 200, "text/html", kDocs},
        {"/index.html fallback after slash", false, "shell://localhost/docs/", 200, "text/html",
         kDocs},
        {"percent-decoded before lookup", false, "shell://localhost/%69ndex.html", 200, "text/html",
         kPage},
        {"keys are case-sensitive", false, "shell://localhost/INDEX.HTML", 200, "text/html", kPage},
        {"type from the path: svg not sniffed", false, "shell://localhost/missing.svg", 200,
         "image/svg+xml", kPage},
        {"sniffing beats the css extension", false, "shell://localhost/missing.css", 200,
         "text/html", kPage},
        {"another host", false, "shell://otherhost/native-shell-client.js", 200, "text/html",
         kPage},
        {"prefix is plain text", false, "shell://localhostnative-shell-client.js", 200,
         "text/javascript", kScript},
        {"another scheme", false, "https://localhost/native-shell-client.js", 200, "text/html",
         kPage},
        {"dot segments stay", false, "shell://localhost/x/../native-shell-client.js", 200,
         "text/html", kPage},
        {"invalid escape kept", false, "shell://localhost/100%.txt", 200, "text/plain", "percent"},
        {"plus kept", false, "shell://localhost/a+b.txt", 200, "text/plain", "plus"},
        {"escaped space", false, "shell://localhost/a%20b.txt", 200, "text/plain", "space"},
        {"escaped UTF-8", false, "shell://localhost/caf%C3%A9.txt", 200, "text/plain", "accent"},
        {"invalid UTF-8 byte", false, "shell://localhost/%FF.txt", 200, "text/plain",
         "replacement"},
        {"truncated sequence is one replacement", false, "shell://localhost/%E2%82.txt", 200,
         "text/plain", "replacement"},
        {"html text repaired", false, "shell://localhost/bad-utf8.html", 200, "text/html",
         "<p>caf\xEF\xBF\xBD</p>"},
        {"other bytes unchanged", false, "shell://localhost/raw.bin", 200,
         "application/octet-stream", "\xE9\x00\x01"s},
        {"damaged entry skipped", true, "shell://localhost/guide", 200, "text/html", kGuide},
        {"damaged bootstrap page", true, "shell://localhost/nothing", 500, "text/plain",
         "asset not found: nothing"},
        {"damaged bootstrap page at root", true, "shell://localhost/", 500, "text/plain",
         "asset not found: index.html"},
        {"error names the decoded path", true, "shell://localhost//n%6Fne", 500, "text/plain",
         "asset not found: /none"},
        {"truncated entry", true, "shell://localhost/truncated.js", 500, "text/plain",
         "asset not found: truncated.js"},
    };
    // The 500 message quotes the decoded path with one leading slash removed: '//n%6Fne' becomes
    // '/n%6Fne' and then decodes to '/none', and the root asks for 'index.html'.
    return cases;
}

class AssetRequest : public testing::TestWithParam<RequestCase> {};

TEST_P(AssetRequest, Answers) {
    // Built once and shared by every parameter instance; both are const, so each case sees the
    // same entries.
    static const AssetTable shipped = shipped_like_table();
    static const AssetTable damaged = damaged_table();
    const RequestCase& c = GetParam();

    AssetResponse response =
        build_asset_response(c.damaged ? damaged : shipped, c.uri, "shell://localhost");

    EXPECT_EQ(response.status, c.status);
    using Header = std::pair<std::string, std::string>;
    std::vector<Header> headers = response.headers;
    // Sorting makes the check ignore header order, while still requiring exactly these two
    // headers.
    std::sort(headers.begin(), headers.end());
    EXPECT_EQ(headers, (std::vector<Header>{{"Access-Control-Allow-Origin", "shell://localhost"},
                                            {"Content-Type", c.content_type}}));
    EXPECT_EQ(text_of(response.body), c.body);
}

INSTANTIATE_TEST_SUITE_P(Cases, AssetRequest, testing::ValuesIn(request_cases()),
                         [](const auto& info) {
                             // gtest names may hold only letters, digits and underscores, so 'root
                             // with slash' becomes 'root_with_slash'.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(AssetResponse, CarriesTheWindowOriginGiven) {
    AssetTable table = shipped_like_table();
    // The origin is copied into the header as given, even the literal "null", and that header
    // comes first.
    AssetResponse response = build_asset_response(table, "shell://localhost/", "null");
    EXPECT_EQ(response.headers.front(), std::make_pair("Access-Control-Allow-Origin"s, "null"s));
}

struct SniffCase {
    std::string bytes;
    std::string path;
    std::string type;
};

TEST(ContentType, SniffingAndExtensions) {
    // An HTML signature is matched case-insensitively after skipping space, tab, newline, form
    // feed and carriage return (not vertical tab), and counts only when a space or '>' follows it,
    // so '<html' at the end or before a tab falls back to the extension. A sniffed signature beats
    // the extension, except that .svg keeps image/svg+xml over HTML; without a signature,
    // extensions match case-sensitively, and anything unknown gets text/html.
    const std::vector<SniffCase> cases = {
        {"<b>", "x.css", "text/html"},
        {"<br>", "x.css", "text/html"},
        {"<body ", "x.css", "text/html"},
        {"<bx", "x.css", "text/css"},
        {"<html", "x.css", "text/css"},  // nothing after the signature
        {"<html>", "x.css", "text/html"},
        {"<html\t", "x.css", "text/css"},
        {" \t\n\f\r<HtMl>", "x.css", "text/html"},
        {"\v<html>", "x.css", "text/css"},
        {"<!DOCTYPE HTML>", "x.css", "text/html"},
        {"<!doctype html ", "x.css", "text/html"},
        {"<!doctype html\n", "x.css", "text/css"},
        {"<!-- c -->", "x.css", "text/html"},
        {"<!--c", "x.css", "text/css"},
        {"<a href=x>", "x.css", "text/html"},
        {"<h1>", "x.css", "text/html"},
        {"<h2>", "x.css", "text/css"},
        {"", "x.css", "text/css"},
        {"<html>", "x.svg", "image/svg+xml"},
        {"\x89PNG\r\n\x1A\n\0\0", "x.js", "image/png"},
        {"RIFF\0\0\0\0WEBPVP8 "s, "x", "image/webp"},
        {"RIFF\0\0\0\0WAVE"s, "x.txt", "text/plain"},
        {"<?xml version=\"1.0\"?>", "x.html", "text/xml"},
        {"#!/bin/sh\n", "x.txt", "text/x-shellscript"},
        {"plain", "x.mjs", "text/javascript"},
        {"plain", "x.JS", "text/html"},  // extensions are case-sensitive
        {"plain", "x.jsonld", "application/ld+json"},
        {"plain", "x.ico", "image/vnd.microsoft.icon"},
        {"plain", "noextension", "text/html"},
        {"plain", "dir.d/file", "text/html"},
        {"plain", "x.unknown", "text/html"},
    };
    for (const SniffCase& c : cases) {
        // The message shows the input bytes and path, since one test body covers every case.
        EXPECT_EQ(content_type_for(bytes_of(c.bytes), c.path), c.type)
            << "bytes \"" << c.bytes << "\" at " << c.path;
    }
}

// With a limit of 1000, the 1000 'a's decode, while a limit of 999 fails because the output would
// exceed it. A zero byte after a complete stream, half a stream, the corrupt bytes and an empty
// input each fail under the default limit.
TEST(BrotliDecoder, RefusesDamagedAndOversizedStreams) {
    std::string text(1000, 'a');
    Bytes compressed = compress(text);

    auto whole = brotli_decompress(compressed, text.size());
    ASSERT_TRUE(whole.ok()) << whole.error();
    EXPECT_EQ(text_of(*whole), text);
    EXPECT_FALSE(brotli_decompress(compressed, text.size() - 1).ok());

    Bytes trailing = compressed;
    trailing.push_back(0);
    EXPECT_FALSE(brotli_decompress(trailing).ok());
    EXPECT_FALSE(brotli_decompress(truncated(text)).ok());
    EXPECT_FALSE(brotli_decompress(corrupt_bytes()).ok());
    EXPECT_FALSE(brotli_decompress(Bytes{}).ok());
}

}  // namespace
}  // namespace corvane
