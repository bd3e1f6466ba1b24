#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "bridge/dispatcher.h"
#include "bridge/event_group.h"
#include "config/settings.h"
#include "platform/gtk/bridge_transport.h"
#include "platform/gtk/gobject_ptr.h"
#include "support/result.h"

namespace corvane::gtk {

struct ShellWindowDeps {
    GtkApplication* app = nullptr;
    WebKitWebContext* context = nullptr;
    GMenuModel* menubar = nullptr;
    std::string bridge_script;
    Dispatcher* dispatcher = nullptr;
    EventGroup* events = nullptr;
    bool console_to_stdout = false;
    // Called once the window is gone (after its web view's listeners were dropped).
    std::function<void(const std::string& label)> on_destroyed;
};

// One window of the settings with its web view.
class ShellWindow {
  public:
    static Result<std::unique_ptr<ShellWindow>> create(const WindowSettings& settings,
                                                       ShellWindowDeps deps);
    ~ShellWindow();
    ShellWindow(const ShellWindow&) = delete;
    ShellWindow& operator=(const ShellWindow&) = delete;

    const std::string& label() const { return label_; }
    GtkWindow* window() const { return window_; }
    WebKitWebView* web_view() const { return web_view_.get(); }
    const std::string& window_origin() const { return origin_; }
    void evaluate_script(const std::string& script);

    // The local origin may be entered only through these: start-up and crash recovery.
    void load_from_shell(const std::string& uri);

  private:
    ShellWindow(const WindowSettings& settings, ShellWindowDeps deps);
    void build_widgets(const WindowSettings& settings);
    void show(const WindowFields& window);
    bool allows_navigation(const std::string& target) const;

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*,
                                     WebKitPolicyDecisionType, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                          gpointer self);

    std::string label_;
    std::string start_url_;
    std::string origin_;
    ShellWindowDeps deps_;
    GtkWindow* window_ = nullptr;  // owned by GTK as a toplevel
    GObjectPtr<WebKitWebView> web_view_;
    GObjectPtr<WebKitUserContentManager> content_manager_;
    BridgeEndpoint endpoint_;
    std::string committed_uri_;
    std::string shell_load_uri_;
};

// "shell://localhost" for index.html, otherwise the local origin joined with the page's path.
std::string start_url_for(const std::string& page);

}  // namespace corvane::gtk
