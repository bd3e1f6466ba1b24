/*
 * Tests parse_deep_link_settings, which turns the plugin's JSON value into DeepLinkSettings or an
 * error text. The result has three outcomes: an error, success holding nothing (for null), or
 * success holding settings. desktop accepts one protocol object or an array of them, and mobile
 * must be an array. Unknown members, wrong types and unknown role names are rejected. Each error
 * text names the offending member by its path, with array indices included.
 */
#include "deep_link/deep_link_settings.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Json = nlohmann::json;

// Expects success and prints the error text otherwise. On failure or a null value it returns
// default settings, so the caller's later checks also fail.
DeepLinkSettings parse_ok(const Json& value) {
    auto parsed = parse_deep_link_settings(value);
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error());
    if (!parsed || !parsed->has_value())
        return {};
    // Unwraps twice: first the result, then the optional settings inside it.
    return **parsed;
}

TEST(DeepLinkSettings, ShippedValueGivesOneProtocolWithTheCorvaScheme) {
    // A lone desktop object becomes a one-element list. Omitted members default to no domains, no
    // name and the editor role.
    const DeepLinkSettings settings = parse_ok(R"({"desktop": {"schemes": ["corva"]}})"_json);
    ASSERT_EQ(settings.desktop.size(), 1u);
    EXPECT_EQ(settings.desktop[0].schemes, std::vector<std::string>{"corva"});
    EXPECT_TRUE(settings.desktop[0].domains.empty());
    EXPECT_FALSE(settings.desktop[0].name.has_value());
    EXPECT_EQ(settings.desktop[0].role, AppRole::editor);
    EXPECT_TRUE(settings.mobile.empty());
}

TEST(DeepLinkSettings, NullMeansNoSettingsAndIsNoFailure) {
    // Null succeeds with an empty optional, which setup treats as having no settings.
    auto parsed = parse_deep_link_settings(Json(nullptr));
    ASSERT_TRUE(parsed.ok());
    EXPECT_FALSE(parsed->has_value());
}

TEST(DeepLinkSettings, EmptyObjectHasNoProtocolsAndNoDomains) {
    // An empty object equals default-constructed settings: no desktop protocols and no mobile
    // domains.
    EXPECT_EQ(parse_ok(Json::object()), DeepLinkSettings{});
}

TEST(DeepLinkSettings, DesktopAsAnArrayKeepsEveryProtocolInOrder) {
    // Array entries keep their order, and an empty object entry yields a default DesktopProtocol.
    const DeepLinkSettings settings = parse_ok(R"({"desktop": [
        {"schemes": ["corva", "corva-dev"], "name": "Corva link", "role": "Viewer"},
        {"domains": ["corva.example"], "role": "None"},
        {}
    ]})"_json);
    ASSERT_EQ(settings.desktop.size(), 3u);
    EXPECT_EQ(settings.desktop[0],
              (DesktopProtocol{{"corva", "corva-dev"}, {}, "Corva link", AppRole::viewer}));
    EXPECT_EQ(settings.desktop[1],
              (DesktopProtocol{{}, {"corva.example"}, std::nullopt, AppRole::none}));
    EXPECT_EQ(settings.desktop[2], DesktopProtocol{});
    EXPECT_TRUE(parse_ok(R"({"desktop": []})"_json).desktop.empty());
}

TEST(DeepLinkSettings, EveryRoleNameIsRead) {
    // Role names must be capitalised exactly as listed; lowercase "editor" is rejected below.
    const std::pair<const char*, AppRole> cases[] = {{"Editor", AppRole::editor},
                                                     {"Viewer", AppRole::viewer},
                                                     {"Shell", AppRole::shell},
                                                     {"None", AppRole::none}};
    for (const auto& [text, role] : cases)
        EXPECT_EQ(parse_ok(Json{{"desktop", {{"role", text}}}}).desktop.at(0).role, role) << text;
}

TEST(DeepLinkSettings, MobileEntriesTakeOneStringOrAnArrayOfStrings) {
    // camelCase keys fill snake_case fields. A single string such as "https" or ".html" becomes a
    // one-element vector, just as an array does.
    const DeepLinkSettings settings = parse_ok(R"({"mobile": [
        {"host": "corva.example", "scheme": "https", "pathPrefix": ["/open", "/callback"],
         "pathSuffix": ".html", "path": "/a", "pathPattern": ["/b/.*"], "appLink": true},
        {"host": "other.example"}
    ]})"_json);
    ASSERT_EQ(settings.mobile.size(), 2u);
    const AssociatedDomain& first = settings.mobile[0];
    EXPECT_EQ(first.host, "corva.example");
    EXPECT_EQ(first.scheme, std::vector<std::string>{"https"});
    EXPECT_EQ(first.path, std::vector<std::string>{"/a"});
    EXPECT_EQ(first.path_pattern, std::vector<std::string>{"/b/.*"});
    EXPECT_EQ(first.path_prefix, (std::vector<std::string>{"/open", "/callback"}));
    EXPECT_EQ(first.path_suffix, std::vector<std::string>{".html"});
    EXPECT_EQ(first.app_link, true);
    // An entry with only a host leaves every other member empty, including app_link.
    EXPECT_EQ(settings.mobile[1], (AssociatedDomain{{}, "other.example", {}, {}, {}, {}, {}}));
}

TEST(DeepLinkSettings, MalformedValuesAreRejectedWithATextNamingTheMember) {
    // desktop members must be arrays, whereas mobile path members also accept one string. A null
    // desktop is rejected even though a null top-level value is accepted. Type names follow the
    // JSON kind: sequence, map, boolean, floating point.
    const std::pair<const char*, const char*> cases[] = {
        {R"("corva")", "invalid type for the settings: expected an object, found string \"corva\""},
        {R"([])", "invalid type for the settings: expected an object, found sequence"},
        {R"({"android": []})",
         "unknown member \"android\" in `deep-link`, expected one of `desktop`, `mobile`"},
        {R"({"desktop": "corva"})",
         "invalid type for `desktop`: expected a protocol object or an array of them, found "
         "string \"corva\""},
        {R"({"desktop": null})",
         "invalid type for `desktop`: expected a protocol object or an array of them, found null"},
        {R"({"desktop": {"schemes": "corva"}})",
         "invalid type for `desktop.schemes`: expected an array of strings, found string "
         "\"corva\""},
        {R"({"desktop": {"schemes": ["corva", 5]}})",
         "invalid type for `desktop.schemes[1]`: expected a string, found integer `5`"},
        {R"({"desktop": {"domains": {}}})",
         "invalid type for `desktop.domains`: expected an array of strings, found map"},
        {R"({"desktop": {"name": true}})",
         "invalid type for `desktop.name`: expected a string, found boolean `true`"},
        {R"({"desktop": {"role": "editor"}})",
         "unknown role \"editor\" for `desktop.role`, expected one of `Editor`, `Viewer`, "
         "`Shell`, `None`"},
        {R"({"desktop": {"role": 1.5}})",
         "invalid type for `desktop.role`: expected a string, found floating point `1.5`"},
        {R"({"desktop": {"schemes": ["corva"], "scheme": "corva"}})",
         "unknown member \"scheme\" in `desktop`, expected one of `schemes`, `domains`, `name`, "
         "`role`"},
        {R"({"desktop": [{"schemes": ["corva"]}, ["corva"]]})",
         "invalid type for `desktop[1]`: expected a protocol object, found sequence"},
        {R"({"desktop": [{}, {"domains": [null]}]})",
         "invalid type for `desktop[1].domains[0]`: expected a string, found null"},
        {R"({"mobile": {"host": "corva.example"}})",
         "invalid type for `mobile`: expected an array of associated-domain objects, found map"},
        {R"({"mobile": ["corva.example"]})",
         "invalid type for `mobile[0]`: expected an associated-domain object, found string "
         "\"corva.example\""},
        {R"({"mobile": [{"scheme": "https"}]})", "missing member `host` in `mobile[0]`"},
        {R"({"mobile": [{"host": 1}]})",
         "invalid type for `mobile[0].host`: expected a string, found integer `1`"},
        {R"({"mobile": [{"host": "a", "pathPrefix": [1]}]})",
         "invalid type for `mobile[0].pathPrefix[0]`: expected a string, found integer `1`"},
        {R"({"mobile": [{"host": "a", "path": false}]})",
         "invalid type for `mobile[0].path`: expected a string or an array of strings, found "
         "boolean `false`"},
        {R"({"mobile": [{"host": "a", "appLink": "yes"}]})",
         "invalid type for `mobile[0].appLink`: expected a boolean, found string \"yes\""},
        {R"({"mobile": [{"host": "a", "port": 443}]})",
         "unknown member \"port\" in `mobile[0]`, expected one of `scheme`, `host`, `path`, "
         "`pathPattern`, `pathPrefix`, `pathSuffix`, `appLink`"},
    };
    for (const auto& [settings, expected] : cases) {
        // Each case is parsed from its text, so each entry's first string is JSON source rather
        // than a value.
        auto parsed = parse_deep_link_settings(Json::parse(settings));
        ASSERT_FALSE(parsed.ok()) << settings;
        EXPECT_EQ(parsed.error(), expected) << settings;
    }
}

}  // namespace
}  // namespace corvane
