#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace corvane {

// What the application is to the desktop for a protocol's links. Written in the settings as
// "Editor", "Viewer", "Shell" or "None"; a protocol that names none is an editor.
enum class AppRole { editor, viewer, shell, none };

// One group of links the desktop application claims: custom schemes and web domains.
struct DesktopProtocol {
    std::vector<std::string> schemes;
    std::vector<std::string> domains;
    std::optional<std::string> name;
    AppRole role = AppRole::editor;

    bool operator==(const DesktopProtocol&) const = default;
};

// One associated-domain entry for the mobile packages. The desktop host only checks its form:
// `host` is required; `scheme` and the path members take one string or an array of strings.
struct AssociatedDomain {
    std::vector<std::string> scheme;
    std::string host;
    std::vector<std::string> path;
    std::vector<std::string> path_pattern;
    std::vector<std::string> path_prefix;
    std::vector<std::string> path_suffix;
    std::optional<bool> app_link;

    bool operator==(const AssociatedDomain&) const = default;
};

struct DeepLinkSettings {
    std::vector<DesktopProtocol> desktop;
    std::vector<AssociatedDomain> mobile;

    bool operator==(const DeepLinkSettings&) const = default;
};

// Null gives no settings. Anything else must be an object of the form above; unknown members and
// values of the wrong type are errors whose text names the member, e.g.
// "invalid type for `desktop.schemes[0]`: expected a string, found integer `5`".
Result<std::optional<DeepLinkSettings>> parse_deep_link_settings(const nlohmann::json& value);

}  // namespace corvane
