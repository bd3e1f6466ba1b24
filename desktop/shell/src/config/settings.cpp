/*
 * Builds the compiled-in settings record the shell starts from: one main window with its web view,
 * the identity, package details, an entry for the deep-link extension and the window icon passed
 * in. build_settings fills every part first and only then parses the version text into the package
 * info. extension_settings_for looks up one extension's entry by name.
 */
#include "config/settings.h"

namespace corvane {

WindowSettings main_window_settings() {
    WindowSettings settings;
    // Several assignments repeat the WindowFields defaults; fields not set here, such as position
    // and size limits, stay unset.
    WindowFields& w = settings.window;
    w.label = "main";
    w.create = true;
    w.url = "index.html";
    w.center = false;
    w.width = 1440;
    w.height = 960;
    w.resizable = true;
    w.maximizable = true;
    w.minimizable = true;
    w.closable = true;
    w.title = "Corvane";
    w.fullscreen = false;
    w.focus = true;
    w.focusable = true;
    w.transparent = false;
    w.maximized = false;
    w.visible = true;
    w.decorations = true;
    w.shadow = true;
    w.title_bar_style = TitleBarStyle::standard;

    WebviewFields& v = settings.webview;
    v.drag_drop_enabled = true;
    v.incognito = false;
    v.zoom_hotkeys_enabled = false;
    v.browser_extensions_enabled = false;
    v.use_https_scheme = false;
    v.javascript_disabled = false;
    v.allow_link_preview = true;
    v.general_autofill_enabled = true;
    return settings;
}

nlohmann::json Settings::extension_settings_for(std::string_view extension_name) const {
    auto found = extension_settings.find(std::string(extension_name));
    // A miss gives JSON null, which parse_deep_link_settings reads as no settings rather than as
    // an error.
    return found == extension_settings.end() ? nlohmann::json(nullptr) : found->second;
}

Result<Settings> build_settings(IconPixels default_icon) {
    return build_settings(default_icon, "0.1.0");
}

Result<Settings> build_settings(IconPixels default_icon, std::string_view version_text) {
    Settings settings;
    settings.windows.push_back(main_window_settings());
    settings.identity = {"Corvane", std::string(version_text), "com.corva.desktop"};
    settings.security = SecuritySettings{};
    settings.app = AppSwitches{};
    settings.build.web_files_folder = "../../web-shell";
    settings.package.icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                   "icons/icon.icns", "icons/icon.ico"};
    settings.package.minimum_macos_version = "10.13";
    // Keyed by the deep-link extension's name, in the form its settings parser accepts: a single
    // desktop protocol object with one scheme.
    settings.extension_settings.emplace(
        "deep-link", nlohmann::json{{"desktop", {{"schemes", nlohmann::json::array({"corva"})}}}});

    // Because parsing comes last, a bad version discards the filled record, and the error quotes
    // the version text and gives the parser's reason.
    auto version = parse_semver(settings.identity.version);
    if (!version)
        return Err("invalid version \"" + settings.identity.version + "\": " + version.error());
    settings.package_info = {settings.identity.product_name, *version, "Corvane",
                             "Corvane desktop shell", "corvane_shell"};
    settings.default_window_icon = default_icon;
    return settings;
}

}  // namespace corvane
