/*
 * Text-only POSIX path helpers. normalize does the real work: join and resolve build one string
 * and hand it to normalize. dirname, basename and extname first trim trailing slashes, keeping a
 * lone root.
 */
#include "support/posix_path.h"

namespace corvane::posix_path {
namespace {

// Stops at one character, so "/" stays the root while "a//" becomes "a".
std::string_view without_trailing_slashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

}  // namespace

bool is_absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

// "/a/./b/../c/" gives "/a/c/"; "../a/.." gives ".."; "/.." gives "/".
std::string normalize(std::string_view path) {
    if (path.empty())
        return ".";
    const bool absolute = is_absolute(path);
    const bool trailing_slash = path.back() == '/';

    std::vector<std::string_view> kept;
    std::size_t start = 0;
    // The bound is inclusive so the part after the last slash is read; start ends at size plus
    // one.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // ".." removes the previous name, but a kept ".." is never cancelled, so "../.." stays
            // "../..".
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!absolute)
                kept.push_back(part);  // a relative path may climb; the root has no parent
            continue;
        }
        kept.push_back(part);
    }

    if (kept.empty())
        return std::string(absolute ? "/" : trailing_slash ? "./" : ".");
    std::string result(absolute ? "/" : "");
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            result += '/';
        result.append(kept[i]);
    }
    if (trailing_slash)
        result += '/';
    return result;
}

// An absolute later part does not reset the result: {"a", "", "/b"} joins to "a//b", then
// normalises to "a/b".
std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!joined.empty())
            joined += '/';
        joined += part;
    }
    return joined.empty() ? "." : normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
    std::string resolved;
    // Walks from the last part backwards and stops once the result is absolute, so {"/a", "/b",
    // "c"} gives "/b/c".
    for (auto part = parts.rbegin(); part != parts.rend() && !is_absolute(resolved); ++part) {
        if (part->empty())
            continue;
        resolved = resolved.empty() ? *part : *part + "/" + resolved;
    }
    if (!is_absolute(resolved))
        resolved = resolved.empty() ? std::string(cwd) : std::string(cwd) + "/" + resolved;
    std::string normal = normalize(resolved);
    if (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

std::string dirname(std::string_view path) {
    if (path.empty())
        return ".";
    path = without_trailing_slashes(path);
    if (path == "/")
        return "/";
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    // For "/a/b/" the trimmed path is "/a/b", the prefix "/a/" trims to "/a"; for "/a" the prefix
    // "/" is kept as the root.
    path = without_trailing_slashes(path.substr(0, slash + 1));
    return std::string(path);
}

std::string basename(std::string_view path, std::string_view suffix) {
    if (path.empty())
        return ".";
    path = without_trailing_slashes(path);
    if (path == "/")
        return "/";
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The suffix must be strictly shorter than the name: ("x.txt", ".txt") gives "x", but ".txt"
    // stays ".txt".
    if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix))
        name.remove_suffix(suffix.size());
    return std::string(name);
}

std::string extname(std::string_view path) {
    const std::string name = basename(path);
    if (name == "." || name == ".." || name == "/")
        return "";
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 is not an extension, so ".bashrc" gives ""; "a." gives ".".
    if (dot == std::string::npos || dot == 0)
        return "";
    return name.substr(dot);
}

}  // namespace corvane::posix_path
