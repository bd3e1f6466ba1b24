#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/default_icon.h"
#include "support/result.h"
#include "support/semver.h"

namespace corvane {

enum class TitleBarStyle { standard, transparent, overlay };
enum class ScrollBarStyle { system_default, fluent_overlay };
enum class ThemeSetting { light, dark };

// Window part of a window record. Sizes and positions are logical points.
struct WindowFields {
    std::string label;
    bool create = true;
    std::string url;
    bool center = false;
    std::optional<double> x, y;
    double width = 800;
    double height = 600;
    std::optional<double> min_width, min_height, max_width, max_height;
    std::optional<bool> prevent_overflow;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title;
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_bottom = false;
    bool always_on_top = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    std::optional<std::string> window_classname;
    std::optional<ThemeSetting> theme;
    TitleBarStyle title_bar_style = TitleBarStyle::standard;
    std::optional<std::pair<double, double>> traffic_light_position;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    std::optional<std::string> tabbing_identifier;
    bool shadow = true;
    std::optional<nlohmann::json> window_effects;
    std::optional<std::string> parent;
    std::optional<std::string> background_color;
    std::optional<std::string> activity_name, created_by_activity_name,
        requested_by_scene_identifier;
};

// Web-view part of a window record.
struct WebviewFields {
    std::optional<std::string> user_agent;
    bool drag_drop_enabled = true;
    std::optional<std::string> additional_browser_args;
    bool incognito = false;
    std::optional<std::string> proxy_url;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    std::optional<bool> devtools;  // unset: no web inspector
    std::optional<std::string> background_throttling;
    bool javascript_disabled = false;
    bool allow_link_preview = true;
    bool disable_input_accessory_view = false;
    std::optional<std::string> data_directory, data_store_identifier;
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::system_default;
    bool general_autofill_enabled = true;
};

struct WindowSettings {
    WindowFields window;
    WebviewFields webview;
};

struct Identity {
    std::string product_name;
    std::string version;
    std::string identifier;
};

enum class CommunicationPattern { direct, isolation };

struct SecuritySettings {
    std::optional<std::string> content_security_policy;
    std::optional<std::string> dev_content_security_policy;
    bool disable_policy_modification = false;
    bool freeze_prototype = false;
    CommunicationPattern pattern = CommunicationPattern::direct;
    bool local_file_protocol = false;
    std::vector<std::string> local_file_allowed_paths;
    std::map<std::string, std::string> extra_response_headers;
    std::vector<std::string> inline_permission_grants;
};

struct AppSwitches {
    bool global_api_object = false;
    bool private_platform_interfaces = false;
    bool tray_icon = false;
};

struct BuildInputs {
    std::string web_files_folder;  // relative to the folder that holds the settings
};

struct PackageSettings {
    std::vector<std::string> icon_files;
    std::string minimum_macos_version;
    std::optional<std::string> copyright, publisher, category, short_description, long_description;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string source_package_name;
};

// The whole compiled-in record; built once, read-only afterwards.
struct Settings {
    Identity identity;
    std::vector<WindowSettings> windows;
    SecuritySettings security;
    AppSwitches app;
    BuildInputs build;
    PackageSettings package;
    std::map<std::string, nlohmann::json> extension_settings;
    PackageInfo package_info;
    IconPixels default_window_icon;

    // The extension's entry by exact name, copied; null when there is none.
    nlohmann::json extension_settings_for(std::string_view extension_name) const;
};

// The window record of `main`, as the shell ships it.
WindowSettings main_window_settings();

// Builds the shipped settings. Fails only if the version text is not a semantic version.
Result<Settings> build_settings(IconPixels default_icon);

// The same, with another version text: lets tests prove a bad version stops the build.
Result<Settings> build_settings(IconPixels default_icon, std::string_view version_text);

}  // namespace corvane
