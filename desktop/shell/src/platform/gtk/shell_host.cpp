/*
 * Runs the GTK application for the shell and owns its windows, menu, web context and command
 * groups. `run` initialises GTK, creates and registers the GtkApplication, and enters the loop.
 * The startup signal builds the menu, actions, web context, asset scheme, groups, dispatcher and
 * extensions. Activate and open call `ensure_ready`, which creates the configured windows once
 * before presenting a window or delivering URLs. Any failure is kept once in `failure_` by `fail`,
 * which also quits the application; `run` then prints it and returns `kFatalExitStatus`. App
 * events go to every extension in configuration order.
 */
#include "platform/gtk/shell_host.h"

#include <cstdio>

#include "groups/app_group.h"
#include "groups/group_services.h"
#include "groups/image_group.h"
#include "groups/menu_group.h"
#include "groups/path_group.h"
#include "groups/resources_group.h"
#include "groups/webview_group.h"
#include "groups/window_group.h"
#include "host/fatal.h"
#include "platform/gtk/asset_scheme.h"
#include "platform/gtk/bridge_page_script.h"
#include "platform/gtk/gerror_text.h"
#include "platform/gtk/main_thread.h"
#include "platform/gtk/web_context.h"
#include "url/url.h"

namespace corvane::gtk {
namespace {

constexpr const char* kApplicationId = "com.corva.desktop";

// Returns an empty holder unless the buffer holds exactly width × height × 4 bytes (a 2 × 3 icon
// needs 24) and width is non-zero; the pixels are read as 8-bit RGBA rows of width × 4 bytes. The
// size product is taken in `std::size_t`.
GObjectPtr<GdkPixbuf> pixbuf_from_icon(const IconPixels& icon) {
    using Holder = GObjectPtr<GdkPixbuf>;
    if (icon.rgba.size() != std::size_t{icon.width} * icon.height * 4 || icon.width == 0)
        return Holder();
    OwnedPtr<GBytes, g_bytes_unref> bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
    return Holder(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
        static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
}

}  // namespace

// Built once from the invoke key; every window created later gets this same script through its
// deps.
ShellHost::ShellHost(HostConfig config) : config_(std::move(config)) {
    bridge_script_ = make_bridge_page_script(config_.invoke_key);
}

// Windows go first because each holds a raw pointer to the dispatcher and to `events_`.
ShellHost::~ShellHost() {
    windows_.clear();
    dispatcher_.reset();
}

// Only the first message is kept; later calls just quit again. Before `app_` exists, such as when
// there is no display, the message is only recorded.
void ShellHost::fail(std::string message) {
    if (!failure_)
        failure_ = std::move(message);
    if (app_)
        g_application_quit(G_APPLICATION(app_.get()));
}

int ShellHost::run(int argc, char** argv) {
    // Step 8 and 9: the event loop and the application object. Without a display there is no
    // event loop to create; that is a start-up failure, not a toolkit abort.
    if (!gtk_init_check(nullptr, nullptr)) {
        // An unset DISPLAY yields an empty name after the colon.
        const char* display = g_getenv("DISPLAY");
        fail(fatal_text::running_failed(std::string("cannot open display: ") +
                                        (display ? display : "")));
        std::fprintf(stderr, "%s\n", failure_->c_str());
        return kFatalExitStatus;
    }
    // HANDLES_OPEN routes files or URIs given on the command line, or passed from a second
    // instance, to `on_open`.
    app_ =
        GObjectPtr<GtkApplication>(gtk_application_new(kApplicationId, G_APPLICATION_HANDLES_OPEN));
    // Every handler gets `this` as its data, so this host must outlive the application's loop.
    g_signal_connect(app_.get(), "startup", G_CALLBACK(on_startup), this);
    g_signal_connect(app_.get(), "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(app_.get(), "open", G_CALLBACK(on_open), this);
    g_signal_connect(app_.get(), "shutdown", G_CALLBACK(on_shutdown), this);

    GErrorPtr error;
    // Registering emits startup in the primary instance, so a failure from `set_up_before_loop` is
    // already in `failure_`; the non-unique retry is skipped then.
    if (!g_application_register(G_APPLICATION(app_.get()), nullptr, error.out()) && !failure_) {
        // Without a session bus there is no single instance to join; run on our own.
        g_application_set_flags(
            G_APPLICATION(app_.get()),
            static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN | G_APPLICATION_NON_UNIQUE));
        GErrorPtr retry;
        if (!g_application_register(G_APPLICATION(app_.get()), nullptr, retry.out()))
            fail(fatal_text::running_failed(gerror_text(retry.get())));
    }
    // With a failure the loop never runs; the status is discarded because the fatal exit status is
    // returned below.
    int status = failure_ ? 0 : g_application_run(G_APPLICATION(app_.get()), argc, argv);
    // Windows are dropped while GTK is still usable, before any error is printed.
    windows_.clear();
    if (failure_) {
        std::fprintf(stderr, "%s\n", failure_->c_str());
        std::fflush(stderr);
        return kFatalExitStatus;
    }
    return status;
}

void ShellHost::on_startup(GApplication*, gpointer data) {
    auto* self = static_cast<ShellHost*>(data);
    // A set-up error becomes a fatal running failure, which quits the application before activate
    // can create windows.
    if (auto result = self->set_up_before_loop(); !result)
        self->fail(fatal_text::running_failed(result.error()));
}

// Steps 10 to 13: menu, built-in groups, channel group, extensions.
Result<void> ShellHost::set_up_before_loop() {
    const Settings& settings = config_.context.settings;
    // The name the desktop reports for the running application, white space trimmed.
    g_set_application_name(settings.package_info.name.c_str());
    // `g_strstrip` trims in place and returns the same copy, so `app_name` owns it; " Notes "
    // becomes "Notes".
    GFreePtr<gchar> app_name(g_strstrip(g_strdup(g_get_application_name())));
    menu_ = build_default_menu(settings.package_info.name, app_name.get());
    gtk_application_set_menubar(app_.get(), G_MENU_MODEL(menu_.menubar.get()));
    install_default_menu_accels(app_.get());
    install_app_actions();
    // No default icon is set when the pixels fail the size check.
    if (auto icon = pixbuf_from_icon(settings.default_window_icon))
        gtk_window_set_default_icon(icon.get());

    WebContextOptions options{settings.identity.identifier, config_.trust_host,
                              config_.trust_cert_pem};
    auto context = create_web_context(options);
    if (!context)
        return Err(context.error());
    web_context_ = std::move(context.value());
    // Each asset request finds its window by comparing web views one by one; a view that belongs
    // to no listed window gets the origin "null".
    register_asset_scheme(web_context_.get(), *config_.context.assets, [this](WebKitWebView* view) {
        for (const auto& [label, window] : windows_)
            if (window->web_view() == view)
                return window->window_origin();
        return std::string("null");
    });

    // Labels of all configured windows, including those with `create` off.
    std::vector<std::string> window_labels;
    for (const WindowSettings& window : settings.windows)
        window_labels.push_back(window.window.label);
    auto services = std::make_shared<GroupServices>(
        *this,
        AppInfo{settings.package_info.name, settings.package_info.version.to_string(),
                settings.identity.identifier},
        std::move(window_labels));
    register_group("path", std::make_shared<PathGroup>(settings.identity.identifier));
    events_ = std::make_unique<EventGroup>(*this);
    // `events_` keeps ownership; the no-op deleter stops the registry from deleting it.
    register_group("event", std::shared_ptr<CommandGroup>(events_.get(), [](CommandGroup*) {}));
    register_group("window", std::make_shared<WindowGroup>(services));
    register_group("webview", std::make_shared<WebviewGroup>(services));
    register_group("app", std::make_shared<AppGroup>(services));
    register_group("resources", std::make_shared<ResourcesGroup>(services));
    register_group("image", std::make_shared<ImageGroup>(services));
    register_group(
        "menu", std::make_shared<MenuGroup>(services, settings.package_info.name, app_name.get()));
    channel_ = std::make_shared<ChannelGroup>();
    register_group(std::string(kChannelGroupName), channel_);

    // Built after every built-in group is registered, with empty page rules.
    dispatcher_ = std::make_unique<Dispatcher>(config_.invoke_key, *config_.context.policy,
                                               PageRules{}, groups_, config_.command_handler);

    // Extensions are set up in order; the first error stops the rest and is prefixed with the
    // extension name, such as "sync: no token".
    for (const auto& extension : config_.extensions.items()) {
        auto settings_entry = settings.extension_settings_for(extension->name());
        if (auto result = extension->setup(*this, settings_entry); !result)
            return Err(extension->name() + ": " + result.error());
    }
    return {};
}

void ShellHost::install_app_actions() {
    // The unary `+` turns each capture-less lambda into the plain function pointer GActionEntry
    // needs; `this` arrives as `data`.
    const GActionEntry entries[] = {
        {"about",
         +[](GSimpleAction*, GVariant*, gpointer data) {
             auto* self = static_cast<ShellHost*>(data);
             const PackageInfo& info = self->config_.context.settings.package_info;
             GtkWindow* parent = gtk_application_get_active_window(self->app_.get());
             std::string version = info.version.to_string();
             gtk_show_about_dialog(
                 parent, "program-name", info.name.c_str(), "version", version.c_str(), "comments",
                 self->config_.trust_cert_pem.empty() ? nullptr : "test build", nullptr);
         },
         nullptr,
         nullptr,
         nullptr,
         {}},
        {"hide",
         +[](GSimpleAction*, GVariant*, gpointer data) {
             auto* self = static_cast<ShellHost*>(data);
             // Iconifies every window the application knows of, not just the active one.
             for (GList* w = gtk_application_get_windows(self->app_.get()); w; w = w->next)
                 gtk_window_iconify(GTK_WINDOW(w->data));
         },
         nullptr,
         nullptr,
         nullptr,
         {}},
        {"quit",
         +[](GSimpleAction*, GVariant*, gpointer data) {
             g_application_quit(G_APPLICATION(static_cast<ShellHost*>(data)->app_.get()));
         },
         nullptr,
         nullptr,
         nullptr,
         {}},
        {"present-window",
         +[](GSimpleAction*, GVariant* parameter, gpointer data) {
             auto* self = static_cast<ShellHost*>(data);
             // The "s" parameter is a window label; an unknown label does nothing.
             if (ShellWindow* window = self->find_window(g_variant_get_string(parameter, nullptr)))
                 gtk_window_present(window->window());
         },
         "s",
         nullptr,
         nullptr,
         {}},
    };
    g_action_map_add_action_entries(G_ACTION_MAP(app_.get()), entries, G_N_ELEMENTS(entries), this);
}

void ShellHost::on_activate(GApplication*, gpointer data) {
    auto* self = static_cast<ShellHost*>(data);
    self->ensure_ready();
    // Presents the first entry of `windows_`, if any window was created.
    if (!self->windows_.empty())
        gtk_window_present(self->windows_.begin()->second->window());
}

void ShellHost::on_open(GApplication*, GFile** files, gint count, gchar*, gpointer data) {
    auto* self = static_cast<ShellHost*>(data);
    self->ensure_ready();
    std::vector<std::string> texts;
    for (gint i = 0; i < count; ++i) {
        // Files that give no URI are skipped.
        GFreePtr<char> uri(g_file_get_uri(files[i]));
        if (uri)
            texts.emplace_back(uri.get());
    }
    self->deliver_opened_urls(texts);
}

void ShellHost::on_shutdown(GApplication*, gpointer data) {
    auto* self = static_cast<ShellHost*>(data);
    // The exit event is not sent after a failure.
    if (!self->failure_)
        self->dispatch_event(ExitEvent{0});
}

void ShellHost::ensure_ready() {
    // Later activations do nothing once set-up has run or failed.
    if (setup_ran_ || failure_)
        return;
    if (auto result = run_ready_time_setup(); !result)
        fail(fatal_text::setup_failed(result.error()));
}

// Step 15: windows of the settings, the asset table's own set-up (none), the start-up hook.
Result<void> ShellHost::run_ready_time_setup() {
    // Set before any step so a failed set-up is never retried.
    setup_ran_ = true;
    for (const WindowSettings& settings : config_.context.settings.windows) {
        if (!settings.window.create)
            continue;
        if (config_.before_window_created) {
            // The callback can veto a window; its error is returned unchanged and later windows
            // are not created, while earlier ones stay.
            if (auto check = config_.before_window_created(settings); !check)
                return check;
        }
        ShellWindowDeps deps;
        deps.app = app_.get();
        deps.context = web_context_.get();
        deps.menubar = G_MENU_MODEL(menu_.menubar.get());
        deps.bridge_script = bridge_script_;
        deps.dispatcher = dispatcher_.get();
        deps.events = events_.get();
        deps.console_to_stdout = config_.console_to_stdout;
        deps.on_destroyed = [this](const std::string& label) {
            // The ShellWindow goes once the destroy signal has returned.
            auto found = windows_.find(label);
            if (found == windows_.end())
                return;
            auto* orphan = found->second.release();
            windows_.erase(found);
            g_idle_add_full(
                G_PRIORITY_DEFAULT,
                +[](gpointer w) {
                    delete static_cast<ShellWindow*>(w);
                    return G_SOURCE_REMOVE;
                },
                orphan, nullptr);
            // Removes the closed window from the window menu.
            refresh_window_list();
        };
        auto window = ShellWindow::create(settings, std::move(deps));
        if (!window)
            return Err(window.error());
        windows_.emplace(settings.window.label, std::move(window.value()));
    }
    refresh_window_list();
    if (config_.startup_hook) {
        if (auto hook = config_.startup_hook(); !hook)
            return hook;
    }
    // Ready is only sent after all windows and the start-up hook succeed.
    dispatch_event(ReadyEvent{});
    return {};
}

void ShellHost::refresh_window_list() {
    if (!menu_.window_list)
        return;
    // The window menu is rebuilt from scratch; each item targets its label, which `present-window`
    // looks up.
    g_menu_remove_all(menu_.window_list.get());
    for (const auto& [label, window] : windows_) {
        GObjectPtr<GMenuItem> item(
            g_menu_item_new(gtk_window_get_title(window->window()), nullptr));
        g_menu_item_set_action_and_target_value(item.get(), "app.present-window",
                                                g_variant_new_string(label.c_str()));
        g_menu_append_item(menu_.window_list.get(), item.get());
    }
}

void ShellHost::deliver_opened_urls(const std::vector<std::string>& texts) {
    OpenedUrlsEvent event;
    for (const std::string& text : texts) {
        // Links that do not parse are dropped without a message.
        if (auto parsed = url::parse(text))
            event.urls.push_back(parsed->href());
    }
    dispatch_event(event);
}

void ShellHost::dispatch_event(const AppEvent& event) {
    // Extensions see each event in configuration order.
    for (const auto& extension : config_.extensions.items())
        extension->on_event(event);
}

ShellWindow* ShellHost::find_window(std::string_view label) const {
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
}

void ShellHost::register_group(std::string name, std::shared_ptr<CommandGroup> group) {
    groups_.register_group(std::move(name), std::move(group));
}

Result<void> ShellHost::emit_event(std::string_view event, const Json& payload) {
    return events_->emit(event, payload);
}

void ShellHost::evaluate_script(const std::string& webview_label, const std::string& script) {
    // Label and script are copied into the task, and the window is looked up when it runs, so a
    // window closed in the meantime is skipped.
    post_to_main_thread([this, webview_label, script] {
        if (ShellWindow* window = find_window(webview_label))
            window->evaluate_script(script);
    });
}

}  // namespace corvane::gtk
