/*
 * Picks the media type an asset is served with. sniff_content_type first looks for an HTML tag
 * after leading white space, then walks kBinarySignatures in order and returns the type of the
 * first entry whose markers are present. content_type_for_extension maps the text after the last
 * dot through a fixed table. content_type_for joins the two, letting a sniffed type win unless the
 * path ends with ".svg". All tables are constant and no state is kept between calls.
 */
#include "assets/content_type.h"

#include <array>

namespace corvane {
namespace {

bool is_html_space(std::uint8_t byte) {
    return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

std::uint8_t ascii_upper(std::uint8_t byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - 'a' + 'A') : byte;
}

// Compares without regard to case by upper-casing each input byte against the upper-case
// signatures. For example, "\n  <p>x" skips three bytes of white space, leaving "<p>x"; "<P"
// matches and the next byte is '>', so the result is true. "<pre>" fails the "<P" entry because
// 'r' follows.
bool looks_like_html(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::string_view, 17> kSignatures = {"<!DOCTYPE HTML",
                                                                     "<HTML",
                                                                     "<HEAD",
                                                                     "<SCRIPT",
                                                                     "<IFRAME",
                                                                     "<H1",
                                                                     "<DIV",
                                                                     "<FONT",
                                                                     "<TABLE",
                                                                     "<A",
                                                                     "<STYLE",
                                                                     "<TITLE",
                                                                     "<B",
                                                                     "<BODY",
                                                                     "<BR",
                                                                     "<P",
                                                                     "<!--"};
    // The five HTML space bytes are skipped; input that is all white space leaves rest empty, so
    // every signature is skipped and the result is false.
    std::size_t start = 0;
    while (start < bytes.size() && is_html_space(bytes[start]))
        ++start;
    auto rest = bytes.subspan(start);
    for (std::string_view signature : kSignatures) {
        // The signature must be followed by a terminating byte, so "<b" does not match "<bx".
        if (rest.size() <= signature.size())
            continue;
        bool matches = true;
        for (std::size_t i = 0; i < signature.size() && matches; ++i)
            matches = ascii_upper(rest[i]) == static_cast<std::uint8_t>(signature[i]);
        if (!matches)
            continue;
        // Only '>' or a space ends a match, so "<br/>" or "<p" followed by a newline is not taken
        // as HTML.
        std::uint8_t after = rest[signature.size()];
        if (after == '>' || after == ' ')
            return true;
    }
    return false;
}

// Returns false rather than reading past the end when the input is shorter than offset plus
// marker. An empty marker passes for input of any length.
bool has_at(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view magic) {
    if (bytes.size() < offset + magic.size())
        return false;
    for (std::size_t i = 0; i < magic.size(); ++i)
        if (bytes[offset + i] != static_cast<std::uint8_t>(magic[i]))
            return false;
    return true;
}

// A type is named only when both markers are present. Entries without a second marker leave it
// empty at offset 0, which has_at accepts for any input, so only the first marker counts for them.
struct Signature {
    std::size_t offset;
    std::string_view magic;
    std::string_view type;
    std::size_t second_offset = 0;  // some formats need a second marker further in
    std::string_view second_magic = {};
};

using namespace std::string_view_literals;
// The first entry whose markers are present wins. The RIFF entry also needs "WEBP" at offset 8, so
// other RIFF files match nothing. The "ftyp" entry is looked for at offset 4, not at the start.
constexpr std::array<Signature, 17> kBinarySignatures = {{
    {0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    {0, "GIF87a"sv, "image/gif"},
    {0, "GIF89a"sv, "image/gif"},
    {0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    {0, "RIFF"sv, "image/webp", 8, "WEBP"sv},
    {0, "ID3"sv, "audio/mpeg"},
    {0, "OggS"sv, "audio/ogg"},
    {4, "ftyp"sv, "video/mp4"},
    {0, "PK\x03\x04"sv, "application/zip"},
    {0, "\x1F\x8B\x08"sv, "application/gzip"},
    {0, "wOFF"sv, "font/woff"},
    {0, "wOF2"sv, "font/woff2"},
    {0, "%PDF-"sv, "application/pdf"},
    {0,
     "\x7F"
     "ELF"sv,
     "application/x-executable"},
    {0, "\0asm"sv, "application/wasm"},
    {0, "<?xml"sv, "text/xml"},
    {0, "#!"sv, "text/x-shellscript"},
}};

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes) {
    if (looks_like_html(bytes))
        return "text/html";
    for (const Signature& signature : kBinarySignatures) {
        if (has_at(bytes, signature.offset, signature.magic) &&
            has_at(bytes, signature.second_offset, signature.second_magic))
            return signature.type;
    }
    return std::nullopt;
}

std::string_view content_type_for_extension(std::string_view path) {
    std::size_t dot = path.rfind('.');
    // A path without a dot is compared whole, so "README" is looked up as "README". "app.min.js"
    // gives "js". Matching is exact, so "STYLE.CSS" gives "CSS", which is not in the table.
    std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
    struct Entry {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr std::array<Entry, 16> kTable = {{
        {"bin", "application/octet-stream"},
        {"css", "text/css"},
        {"less", "text/css"},
        {"sass", "text/css"},
        {"styl", "text/css"},
        {"csv", "text/csv"},
        {"html", "text/html"},
        {"ico", "image/vnd.microsoft.icon"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"json", "application/json"},
        {"jsonld", "application/ld+json"},
        {"mp4", "video/mp4"},
        {"rtf", "application/rtf"},
        {"svg", "image/svg+xml"},
        {"txt", "text/plain"},
    }};
    for (const Entry& entry : kTable)
        if (entry.extension == extension)
            return entry.type;
    // Any extension missing from the table, including the empty one left by a trailing dot, falls
    // back to "text/html".
    return "text/html";
}

std::string_view content_type_for(std::span<const std::uint8_t> bytes, std::string_view path) {
    // The sniffer never names "text/plain", so any type it finds wins over the extension.
    if (!ends_with(path, ".svg")) {
        if (auto sniffed = sniff_content_type(bytes))
            return *sniffed;
    }
    return content_type_for_extension(path);
}

}  // namespace corvane
