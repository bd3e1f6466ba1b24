#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "bridge/argument_reader.h"
#include "groups/resource_table.h"
#include "support/result.h"

namespace corvane::gtk {

class ShellHost;
class ShellWindow;

// What the application reports about itself.
struct AppInfo {
    std::string name;
    std::string version;
    std::string identifier;
};

// What the built-in groups share: the host, the application's identity, the labels of the windows
// the settings can create, and the resource table of the web views.
class GroupServices {
  public:
    GroupServices(ShellHost& host, AppInfo app, std::vector<std::string> window_labels);
    ~GroupServices();
    GroupServices(const GroupServices&) = delete;
    GroupServices& operator=(const GroupServices&) = delete;

    ShellHost& host() const { return host_; }
    const AppInfo& app() const { return app_; }
    ResourceTable& resources() { return resources_; }

    // The windows that exist now, in settings order.
    std::vector<ShellWindow*> open_windows() const;
    // The window named by the optional `label` argument, else the calling window.
    Result<ShellWindow*> target_window(const Call& call, const ArgumentReader& args) const;
    ShellWindow* find_window(const std::string& label) const;

    // Files a resource under the calling web view; its window's end releases it.
    std::uint32_t add_resource(const Call& call, std::shared_ptr<Resource> resource);
    // Runs `forget` with a web view's label when its window goes away.
    void on_webview_gone(std::function<void(const std::string&)> forget);
    // Makes the end of the web view's window release what the groups hold for it.
    void watch_webview(const std::string& label);

  private:
    static void on_window_destroyed(GtkWidget*, gpointer watch);
    void webview_gone(const std::string& label);

    ShellHost& host_;
    AppInfo app_;
    std::vector<std::string> window_labels_;
    ResourceTable resources_;
    std::map<std::string, GtkWindow*> watched_;  // windows whose end is watched, until it comes
    std::vector<std::function<void(const std::string&)>> forgetters_;
};

}  // namespace corvane::gtk
