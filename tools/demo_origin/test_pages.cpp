/*
 * Serves files from a test-pages root given the still-encoded path after "/test/". read_test_page
 * first decodes the path and rejects any empty, ".", ".." or backslash segment. It then resolves
 * both the root and the file with realpath and requires the file to lie strictly inside the root
 * and to be a regular file. Only then does it read the whole file and choose a content type from
 * the resolved name's extension.
 */
#include "test_pages.h"

#include <glib.h>

#include <climits>
#include <cstdlib>

#include "platform/gtk/gobject_ptr.h"

namespace corvane::demo_origin {
namespace {

// Segments are split on '/', so "a//b", "a/" and "/a" each contain an empty segment and are
// refused, as is the empty path itself; "pages/x.html" yields "pages" and "x.html" and passes.
bool has_unsafe_segment(std::string_view path) {
    while (true) {
        const size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        if (segment.empty() || segment == "." || segment == ".." ||
            segment.find('\\') != std::string_view::npos) {
            return true;
        }
        if (slash == std::string_view::npos)
            return false;
        path.remove_prefix(slash + 1);
    }
}

std::optional<std::string> real_path(const std::string& path) {
    // realpath follows symbolic links, so a link inside the root that points elsewhere resolves
    // outside it and fails the prefix test below; a missing file also gives nullopt here.
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return std::nullopt;
    return std::string(resolved);
}

std::string content_type_for(std::string_view path) {
    struct Mapping {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr Mapping kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".json", "application/json"},
        {".css", "text/css; charset=utf-8"},
    };
    // The first suffix match wins and any other extension becomes application/octet-stream;
    // "x.json" does not end with ".js", so ".js" coming first does no harm.
    for (const auto& [extension, type] : kTypes) {
        if (path.ends_with(extension))
            return std::string(type);
    }
    return "application/octet-stream";
}

}  // namespace

std::optional<TestPage> read_test_page(const std::string& root, std::string_view encoded_path) {
    // Decoding before the segment check catches "%2e%2e" and "%2F" as well as plain dots.
    gtk::GFreePtr<char> decoded(g_uri_unescape_segment(
        encoded_path.data(), encoded_path.data() + encoded_path.size(), nullptr));
    // A null result from unescaping is refused. The segment check runs on decoded text, so "%2F"
    // has already become a real separator when it is checked.
    if (!decoded || has_unsafe_segment(decoded.get()))
        return std::nullopt;

    const auto real_root = real_path(root);
    const auto real_file = real_path(root + "/" + decoded.get());
    // Comparing against root plus "/" stops a sibling such as "/srv/pages-old" from matching root
    // "/srv/pages", and it also refuses the root directory itself.
    if (!real_root || !real_file || !real_file->starts_with(*real_root + "/"))
        return std::nullopt;
    if (!g_file_test(real_file->c_str(), G_FILE_TEST_IS_REGULAR))
        return std::nullopt;

    gtk::GFreePtr<char> contents;
    gsize length = 0;
    if (!g_file_get_contents(real_file->c_str(), contents.out(), &length, nullptr)) {
        return std::nullopt;
    }
    // The type comes from the resolved path, so a link named "a.html" that points to "a.txt"
    // inside the root is served as application/octet-stream.
    return TestPage{std::string(contents.get(), length), content_type_for(*real_file)};
}

}  // namespace corvane::demo_origin
