#pragma once

#include <map>
#include <string>
#include <vector>

namespace gen_policy {

struct PermissionData {
    std::string identifier;
    std::vector<std::string> allow;  // command parts, e.g. "set_title"
    std::vector<std::string> deny;
};

struct ManifestData {
    std::string name;   // "core:window", "deep-link", "core"
    std::string group;  // "window", "deep-link"; empty for the umbrella manifest "core"
    std::string file;
    std::vector<std::string> default_set;
    std::vector<PermissionData> permissions;
};

struct GrantData {
    std::string name;
    std::string file;
    bool local = true;
    std::vector<std::string> url_patterns;  // remote grants only
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    std::vector<std::string> permissions;  // "<manifest>:<permission>" or "<manifest>:default"
};

struct PolicyData {
    std::map<std::string, ManifestData> manifests;
    std::vector<GrantData> grants;
};

// Who may call a command, as the generated code spells it out.
struct GrantSpec {
    bool local = true;
    std::string url_pattern;
    std::vector<std::string> windows;
    std::vector<std::string> webviews;

    auto operator<=>(const GrantSpec&) const = default;
};

struct PolicyTables {
    std::vector<GrantSpec> grants;                            // distinct
    std::map<std::string, std::vector<std::size_t>> allowed;  // full command name -> grant indices
    std::map<std::string, std::vector<std::size_t>> denied;
};

// Problems are collected rather than thrown, so that one run reports all of them.
using Problems = std::vector<std::string>;

}  // namespace gen_policy
