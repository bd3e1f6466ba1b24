/*
 * Checks the tables produced by generated::access_policy() and how check_access uses them. The
 * allowed table must hold exactly 92 plugin commands, each granted only to the window pattern
 * "main", with nothing denied or scoped. The manifests hold many more permissions, each naming one
 * command to allow or deny, and the core manifest's default set names the other core defaults.
 * check_access refuses anything outside the allowed table even when a manifest defines a
 * permission for it. It also refuses remote origins and labels other than main.
 */
#include <gtest/gtest.h>

#include <set>

#include "bridge/generated_policy.h"

namespace corvane {
namespace {

// Builds the "plugin:<group>|<command>" form used as allowed-table keys, rewriting the by-value
// vector in place.
std::vector<std::string> full_names(const std::string& group, std::vector<std::string> commands) {
    for (std::string& command : commands)
        command = "plugin:" + group + "|" + command;
    return commands;
}

// Only core groups appear; deep-link and log commands have no entries, so they are never allowed.
// The app and event lists are the commands of their manifests' default sets, with hyphens as
// underscores.
std::set<std::string> expected_allowed() {
    const std::vector<std::vector<std::string>> groups = {
        full_names("app",
                   {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
                    "supports_multiple_windows", "framework_version", "version"}),
        full_names("event", {"emit", "emit_to", "listen", "unlisten"}),
        full_names("image", {"from_bytes", "from_path", "new", "rgba", "size"}),
        full_names("menu", {"append",
                            "create_default",
                            "get",
                            "insert",
                            "is_checked",
                            "is_enabled",
                            "items",
                            "new",
                            "popup",
                            "prepend",
                            "remove",
                            "remove_at",
                            "set_accelerator",
                            "set_as_app_menu",
                            "set_as_help_menu_for_nsapp",
                            "set_as_window_menu",
                            "set_as_windows_menu_for_nsapp",
                            "set_checked",
                            "set_enabled",
                            "set_icon",
                            "set_text",
                            "text"}),
        full_names("path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize",
                            "resolve", "resolve_directory"}),
        full_names("resources", {"close"}),
        full_names("tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                            "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                            "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}),
        full_names("webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position",
                               "webview_size"}),
        full_names("window", {"activity_name",
                              "available_monitors",
                              "current_monitor",
                              "cursor_position",
                              "get_all_windows",
                              "inner_position",
                              "inner_size",
                              "internal_toggle_maximize",
                              "is_always_on_top",
                              "is_closable",
                              "is_decorated",
                              "is_enabled",
                              "is_focused",
                              "is_fullscreen",
                              "is_maximizable",
                              "is_maximized",
                              "is_minimizable",
                              "is_minimized",
                              "is_resizable",
                              "is_visible",
                              "monitor_from_point",
                              "outer_position",
                              "outer_size",
                              "primary_monitor",
                              "scale_factor",
                              "scene_identifier",
                              "theme",
                              "title"}),
    };
    // Group prefixes make the names distinct, so the set keeps every entry.
    std::set<std::string> names;
    for (const auto& group : groups)
        names.insert(group.begin(), group.end());
    return names;
}

TEST(GeneratedAccessPolicy, AllowedTableHoldsExactlyTheGrantedNames) {
    const AccessPolicy policy = generated::access_policy();
    const AccessPolicyTables& tables = policy.tables();
    std::set<std::string> names;
    for (const auto& [name, grants] : tables.allowed)
        names.insert(name);
    const std::set<std::string> expected = expected_allowed();
    // 8 app + 4 event + 5 image + 22 menu + 8 path + 1 resources + 12 tray + 4 webview + 28 window
    // = 92.
    EXPECT_EQ(expected.size(), 92u);
    EXPECT_EQ(names, expected);

    CommandGrant main_window;
    // Each allowed name must carry exactly this one grant: window pattern "main" and no other
    // field set.
    main_window.window_patterns = {"main"};
    for (const auto& [name, grants] : tables.allowed) {
        SCOPED_TRACE(name);
        EXPECT_EQ(grants, std::vector<CommandGrant>{main_window});
    }
    // No denials, per-command scopes or global scopes, and no application-level commands outside
    // plugins.
    EXPECT_TRUE(tables.denied.empty());
    EXPECT_TRUE(tables.command_scopes.empty());
    EXPECT_TRUE(tables.global_scope.allow.empty());
    EXPECT_TRUE(tables.global_scope.deny.empty());
    EXPECT_FALSE(tables.application_commands);
}

TEST(GeneratedAccessPolicy, ManifestsAndPermissions) {
    const AccessPolicy policy = generated::access_policy();
    const auto& manifests = policy.tables().manifests;
    const std::map<std::string, std::size_t> permission_counts = {
        {"core", 0},          {"core:app", 30},     {"core:event", 8},     {"core:image", 10},
        {"core:menu", 44},    {"core:path", 16},    {"core:resources", 2}, {"core:tray", 24},
        {"core:webview", 36}, {"core:window", 156}, {"deep-link", 8},      {"log", 2}};
    // Every manifest must be listed, since the count is checked before the per-name lookups.
    ASSERT_EQ(manifests.size(), 12u);
    std::size_t total = 0;
    for (const auto& [name, count] : permission_counts) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(manifests.contains(name));
        EXPECT_EQ(manifests.at(name).permissions.size(), count);
        total += manifests.at(name).permissions.size();
        for (const auto& [identifier, permission] : manifests.at(name).permissions) {
            EXPECT_EQ(identifier, permission.identifier);
            // Each permission names exactly one command, either allowed or denied, and its map key
            // equals its identifier.
            EXPECT_EQ(permission.allowed_commands.size() + permission.denied_commands.size(), 1u);
        }
    }
    // 30+8+10+44+16+2+24+36+156+8+2 = 336; the core manifest contributes none of its own.
    EXPECT_EQ(total, 336u);

    // Compared as vectors, so the order of default-set entries is checked as well as their
    // content.
    EXPECT_EQ(manifests.at("core").default_set,
              (std::vector<std::string>{
                  "core:path:default", "core:event:default", "core:window:default",
                  "core:webview:default", "core:app:default", "core:image:default",
                  "core:resources:default", "core:menu:default", "core:tray:default"}));
    EXPECT_EQ(manifests.at("core:app").default_set,
              (std::vector<std::string>{"allow-version", "allow-name", "allow-framework-version",
                                        "allow-identifier", "allow-bundle-type",
                                        "allow-register-listener", "allow-remove-listener",
                                        "allow-supports-multiple-windows"}));
    EXPECT_EQ(manifests.at("core:event").default_set,
              (std::vector<std::string>{"allow-listen", "allow-unlisten", "allow-emit",
                                        "allow-emit-to"}));
    EXPECT_EQ(manifests.at("deep-link").default_set, std::vector<std::string>{"allow-get-current"});
    EXPECT_EQ(manifests.at("log").default_set, std::vector<std::string>{"allow-log"});
    // A deny permission holds its command only in denied_commands.
    const Permission& title = manifests.at("core:window").permissions.at("deny-set-title");
    EXPECT_EQ(title.denied_commands, std::vector<std::string>{"set_title"});
    EXPECT_TRUE(title.allowed_commands.empty());
}

TEST(GeneratedAccessPolicy, RefusesWhatTheShellDoesNotGrant) {
    const AccessPolicy policy = generated::access_policy();
    const CallOrigin local = CallOrigin::local();
    const CallOrigin remote = CallOrigin::remote("https://app.corva.example/");
    // close, set_title and print have manifest permissions but no allowed entry. deep-link and log
    // are not granted, secure_store_get has no plugin prefix, and an extra "|x" segment does not
    // match "title".
    for (const char* name :
         {"plugin:window|close", "plugin:window|set_title", "plugin:webview|print",
          "plugin:deep-link|get_current", "plugin:deep-link|register", "plugin:log|log",
          "secure_store_get", "plugin:window|title|x"}) {
        SCOPED_TRACE(name);
        // Refused even with both labels set to main and a local origin.
        EXPECT_FALSE(policy.check_access(name, "main", "main", local));
    }
    const auto& window = policy.tables().manifests.at("core:window").permissions;
    EXPECT_TRUE(window.contains("allow-close"));
    EXPECT_TRUE(window.contains("allow-set-title"));
    EXPECT_TRUE(policy.tables().manifests.at("core:webview").permissions.contains("allow-print"));

    EXPECT_TRUE(policy.check_access("plugin:window|title", "main", "main", local));
    // The same granted command is refused for a remote origin, and for a "mainx" label, so "main"
    // is not matched as a prefix.
    EXPECT_FALSE(policy.check_access("plugin:window|title", "main", "main", remote));
    EXPECT_FALSE(policy.check_access("plugin:window|title", "mainx", "mainx", local));
    EXPECT_TRUE(policy.check_access("plugin:tray|new", "main", "main", local));
}

}  // namespace
}  // namespace corvane
