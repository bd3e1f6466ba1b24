#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bridge/channel_group.h"
#include "bridge/dispatcher.h"
#include "bridge/event_group.h"
#include "host/application_context.h"
#include "host/extension.h"
#include "host/host_services.h"
#include "platform/gtk/default_menu.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/shell_window.h"

namespace corvane::gtk {

// What assembly hands the host (steps before the event loop exists).
struct HostConfig {
    ApplicationContext context;
    std::string invoke_key;
    ExtensionList extensions;
    ApplicationCommandHandler command_handler;
    std::function<Result<void>()> startup_hook;
    // Lets a test assembly refuse to create a window, as a platform failure would.
    std::function<Result<void>(const WindowSettings&)> before_window_created;
    bool console_to_stdout = false;  // test assemblies read page results from standard output
    std::string trust_host;          // host the test certificate is pinned for; empty in releases
    std::string trust_cert_pem;      // empty in releases
};

// The GTK host: application object, menu, built-in groups, windows and the event loop.
class ShellHost : public HostServices, public EventSink {
  public:
    explicit ShellHost(HostConfig config);
    ~ShellHost() override;
    ShellHost(const ShellHost&) = delete;
    ShellHost& operator=(const ShellHost&) = delete;

    // Runs the event loop until the application ends; 0 for a normal end, 101 after a failure
    // (its message already written to standard error).
    int run(int argc, char** argv);

    void register_group(std::string name, std::shared_ptr<CommandGroup> group) override;
    Result<void> emit_event(std::string_view event, const Json& payload) override;
    void evaluate_script(const std::string& webview_label, const std::string& script) override;

    EventGroup& events() { return *events_; }
    GtkApplication* application() const { return app_.get(); }
    ShellWindow* find_window(std::string_view label) const;

  private:
    static void on_startup(GApplication*, gpointer self);
    static void on_activate(GApplication*, gpointer self);
    static void on_open(GApplication*, GFile** files, gint count, gchar* hint, gpointer self);
    static void on_shutdown(GApplication*, gpointer self);

    Result<void> set_up_before_loop();
    Result<void> run_ready_time_setup();
    void ensure_ready();
    void deliver_opened_urls(const std::vector<std::string>& texts);
    void dispatch_event(const AppEvent& event);
    void install_app_actions();
    void refresh_window_list();
    void fail(std::string message);

    HostConfig config_;
    GObjectPtr<GtkApplication> app_;
    GObjectPtr<WebKitWebContext> web_context_;
    DefaultMenu menu_;
    GroupRegistry groups_;
    std::unique_ptr<EventGroup> events_;
    std::shared_ptr<ChannelGroup> channel_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::map<std::string, std::unique_ptr<ShellWindow>, std::less<>> windows_;
    std::string bridge_script_;
    bool setup_ran_ = false;
    std::optional<std::string> failure_;
};

}  // namespace corvane::gtk
