#pragma once

#include <string>
#include <string_view>
#include <vector>

// POSIX path text operations: nothing here touches the file system.
namespace corvane::posix_path {

bool is_absolute(std::string_view path);

// Collapses empty parts, "." and "..", keeps a trailing slash; "" becomes ".".
std::string normalize(std::string_view path);

// Joins the non-empty parts with "/" and normalises; no parts give ".".
std::string join(const std::vector<std::string>& parts);

// Resolves the parts right to left until one is absolute, then against `cwd`; normalised, with
// no trailing slash except for the root.
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);

// POSIX dirname: "/a/b/" -> "/a", "a" -> ".", "/" -> "/", "" -> ".".
std::string dirname(std::string_view path);

// POSIX basename: "/a/b/" -> "b", "/" -> "/", "" -> "."; `suffix` is removed when the name ends
// with it and is longer than it.
std::string basename(std::string_view path, std::string_view suffix = {});

// The extension of the basename from its last dot: "a.tar.gz" -> ".gz"; "" for ".bashrc", "..",
// or a name without a dot.
std::string extname(std::string_view path);

}  // namespace corvane::posix_path
