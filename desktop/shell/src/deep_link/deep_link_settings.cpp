/*
 * Turns the JSON deep-link settings into DeepLinkSettings by hand, walking each level with a
 * reader that takes the value and a path naming where it sits. Each reader first rejects members
 * it does not know. It then reads the members that are present and returns the first error it
 * meets, so one call reports at most one problem. Paths grow as the walk goes down, e.g.
 * "desktop[1].schemes[0]", and every error text is built from them.
 */
#include "deep_link/deep_link_settings.h"

#include <array>
#include <string_view>
#include <utility>

#include "bridge/argument_reader.h"

namespace corvane {
namespace {

using Json = nlohmann::json;

// The shared shape of type errors; the found part is describe_json_type's text for the actual
// value.
std::string wrong_type(const std::string& where, std::string_view expected, const Json& found) {
    return "invalid type for `" + where + "`: expected " + std::string(expected) + ", found " +
           describe_json_type(found);
}

// Settings text may hold any bytes; quoting must not throw on invalid UTF-8.
std::string json_quoted(const std::string& text) {
    // With the replace handler, invalid UTF-8 bytes come out as U+FFFD instead of making dump
    // throw; indent -1 keeps the result on one line.
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string member_path(const std::string& parent, std::string_view member) {
    // An empty parent means the top level, so member_path("", "desktop") is "desktop" and
    // member_path("desktop", "schemes") is "desktop.schemes".
    return parent.empty() ? std::string(member) : parent + "." + std::string(member);
}

std::string element_path(const std::string& parent, std::size_t index) {
    // e.g. element_path("mobile", 2) is "mobile[2]".
    return parent + "[" + std::to_string(index) + "]";
}

template <std::size_t N>
Result<void> only_known_members(const Json& object, const std::string& where,
                                const std::array<std::string_view, N>& known) {
    // Members are visited in the object's order, which nlohmann::json keeps sorted by key, so when
    // several members are unknown the alphabetically first one is reported.
    for (const auto& [member, value] : object.items()) {
        bool found = false;
        for (std::string_view name : known)
            found = found || member == name;
        if (found)
            continue;
        // The expected list is built only on failure; for the top level it reads "`desktop`,
        // `mobile`".
        std::string expected;
        for (std::string_view name : known)
            expected += (expected.empty() ? "`" : ", `") + std::string(name) + "`";
        // An empty path is shown as `deep-link`, so {"extra": 1} gives: unknown member "extra" in
        // `deep-link`, expected one of `desktop`, `mobile`.
        return Err("unknown member " + json_quoted(member) + " in `" +
                   (where.empty() ? std::string("deep-link") : where) + "`, expected one of " +
                   expected);
    }
    return {};
}

Result<std::string> read_string(const Json& value, const std::string& where) {
    if (!value.is_string())
        return Err(wrong_type(where, "a string", value));
    return value.get<std::string>();
}

Result<std::vector<std::string>> read_string_array(const Json& value, const std::string& where) {
    if (!value.is_array())
        return Err(wrong_type(where, "an array of strings", value));
    std::vector<std::string> strings;
    // Elements are checked in order and the first non-string stops the read, naming its index; an
    // empty array is accepted and gives an empty list.
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto text = read_string(value[i], element_path(where, i));
        if (!text)
            return Err(std::move(text).error());
        strings.push_back(std::move(*text));
    }
    return strings;
}

Result<std::vector<std::string>> read_string_or_strings(const Json& value,
                                                        const std::string& where) {
    if (value.is_string())
        return std::vector<std::string>{value.get<std::string>()};
    if (!value.is_array())
        return Err(wrong_type(where, "a string or an array of strings", value));
    return read_string_array(value, where);
}

Result<AppRole> read_role(const Json& value, const std::string& where) {
    auto text = read_string(value, where);
    if (!text)
        return Err(std::move(text).error());
    static constexpr std::array<std::pair<std::string_view, AppRole>, 4> roles{{
        {"Editor", AppRole::editor},
        {"Viewer", AppRole::viewer},
        {"Shell", AppRole::shell},
        {"None", AppRole::none},
    }};
    // Matching is exact and case-sensitive, so "editor" is an unknown role.
    for (const auto& [name, role] : roles)
        if (*text == name)
            return role;
    return Err("unknown role " + json_quoted(*text) + " for `" + where +
               "`, expected one of `Editor`, `Viewer`, `Shell`, `None`");
}

Result<DesktopProtocol> read_protocol(const Json& value, const std::string& where) {
    if (!value.is_object())
        return Err(wrong_type(where, "a protocol object", value));
    static constexpr std::array<std::string_view, 4> known{"schemes", "domains", "name", "role"};
    if (auto checked = only_known_members(value, where, known); !checked)
        return Err(std::move(checked).error());

    DesktopProtocol protocol;
    // Every member is optional and absent ones keep DesktopProtocol's defaults, so {} is a
    // protocol with no schemes or domains, no name and the editor role.
    if (auto found = value.find("schemes"); found != value.end()) {
        auto schemes = read_string_array(*found, member_path(where, "schemes"));
        if (!schemes)
            return Err(std::move(schemes).error());
        protocol.schemes = std::move(*schemes);
    }
    if (auto found = value.find("domains"); found != value.end()) {
        auto domains = read_string_array(*found, member_path(where, "domains"));
        if (!domains)
            return Err(std::move(domains).error());
        protocol.domains = std::move(*domains);
    }
    if (auto found = value.find("name"); found != value.end()) {
        auto name = read_string(*found, member_path(where, "name"));
        if (!name)
            return Err(std::move(name).error());
        protocol.name = std::move(*name);
    }
    if (auto found = value.find("role"); found != value.end()) {
        auto role = read_role(*found, member_path(where, "role"));
        if (!role)
            return Err(std::move(role).error());
        protocol.role = *role;
    }
    return protocol;
}

Result<std::vector<DesktopProtocol>> read_desktop(const Json& value) {
    const std::string where = "desktop";
    std::vector<DesktopProtocol> protocols;
    // A single object is taken as a one-protocol list, and its errors are named under plain
    // `desktop`; array elements are named `desktop[i]`.
    if (value.is_object()) {
        auto protocol = read_protocol(value, where);
        if (!protocol)
            return Err(std::move(protocol).error());
        protocols.push_back(std::move(*protocol));
        return protocols;
    }
    if (!value.is_array())
        return Err(wrong_type(where, "a protocol object or an array of them", value));
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto protocol = read_protocol(value[i], element_path(where, i));
        if (!protocol)
            return Err(std::move(protocol).error());
        protocols.push_back(std::move(*protocol));
    }
    return protocols;
}

Result<AssociatedDomain> read_associated_domain(const Json& value, const std::string& where) {
    if (!value.is_object())
        return Err(wrong_type(where, "an associated-domain object", value));
    static constexpr std::array<std::string_view, 7> known{
        "scheme", "host", "path", "pathPattern", "pathPrefix", "pathSuffix", "appLink"};
    if (auto checked = only_known_members(value, where, known); !checked)
        return Err(std::move(checked).error());

    AssociatedDomain domain;
    // `host` is the only required member, and its absence is checked after unknown members, so an
    // object with a stray member and no host reports the stray member.
    auto host = value.find("host");
    if (host == value.end())
        return Err("missing member `host` in `" + where + "`");
    auto host_text = read_string(*host, member_path(where, "host"));
    if (!host_text)
        return Err(std::move(host_text).error());
    domain.host = std::move(*host_text);

    // The five list members share one read loop through pointers into `domain`; each pointer stays
    // valid because `domain` lives until the function returns.
    const std::array<std::pair<std::string_view, std::vector<std::string>*>, 5> lists{{
        {"scheme", &domain.scheme},
        {"path", &domain.path},
        {"pathPattern", &domain.path_pattern},
        {"pathPrefix", &domain.path_prefix},
        {"pathSuffix", &domain.path_suffix},
    }};
    for (const auto& [name, target] : lists) {
        auto found = value.find(std::string(name));
        if (found == value.end())
            continue;
        auto strings = read_string_or_strings(*found, member_path(where, name));
        if (!strings)
            return Err(std::move(strings).error());
        *target = std::move(*strings);
    }
    if (auto found = value.find("appLink"); found != value.end()) {
        // Only a JSON boolean is taken; a string such as "true" is a type error.
        if (!found->is_boolean())
            return Err(wrong_type(member_path(where, "appLink"), "a boolean", *found));
        domain.app_link = found->get<bool>();
    }
    return domain;
}

Result<std::vector<AssociatedDomain>> read_mobile(const Json& value) {
    const std::string where = "mobile";
    // Unlike `desktop`, a lone object is not accepted here; `mobile` must be an array.
    if (!value.is_array())
        return Err(wrong_type(where, "an array of associated-domain objects", value));
    std::vector<AssociatedDomain> domains;
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto domain = read_associated_domain(value[i], element_path(where, i));
        if (!domain)
            return Err(std::move(domain).error());
        domains.push_back(std::move(*domain));
    }
    return domains;
}

}  // namespace

Result<std::optional<DeepLinkSettings>> parse_deep_link_settings(const nlohmann::json& value) {
    // Null and an empty object differ: null gives no settings at all, while {} gives settings with
    // empty desktop and mobile lists.
    if (value.is_null())
        return std::optional<DeepLinkSettings>();
    if (!value.is_object())
        return Err("invalid type for the settings: expected an object, found " +
                   describe_json_type(value));
    static constexpr std::array<std::string_view, 2> known{"desktop", "mobile"};
    // The empty path here is what makes top-level errors name `deep-link`.
    if (auto checked = only_known_members(value, "", known); !checked)
        return Err(std::move(checked).error());

    DeepLinkSettings settings;
    if (auto found = value.find("desktop"); found != value.end()) {
        auto desktop = read_desktop(*found);
        if (!desktop)
            return Err(std::move(desktop).error());
        settings.desktop = std::move(*desktop);
    }
    if (auto found = value.find("mobile"); found != value.end()) {
        auto mobile = read_mobile(*found);
        if (!mobile)
            return Err(std::move(mobile).error());
        settings.mobile = std::move(*mobile);
    }
    return std::optional<DeepLinkSettings>(std::move(settings));
}

}  // namespace corvane
