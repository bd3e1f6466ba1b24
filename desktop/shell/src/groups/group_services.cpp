/*
 * Holds what the built-in command groups share, and ties per-web-view state to the destroy signal
 * of the GTK window. watch_webview connects one destroy handler per label and gives it a
 * heap-allocated WindowWatch as data. GLib frees that data when the handler is disconnected. On
 * destroy, webview_gone drops the label from the watch list, releases the label's resources and
 * runs every forgetter the groups registered. The destructor disconnects the handlers still
 * attached, so none fires into a destroyed object.
 */
#include "groups/group_services.h"

#include "platform/gtk/shell_host.h"

namespace corvane::gtk {
namespace {

// The data for a destroy handler: the services object to notify and the label whose window ended.
struct WindowWatch {
    GroupServices* services;
    std::string label;
};

// Passed as the destroy notify of the closure, so each WindowWatch is deleted whether or not the
// signal ever fired.
void free_watch(gpointer data, GClosure*) {
    delete static_cast<WindowWatch*>(data);
}

}  // namespace

GroupServices::GroupServices(ShellHost& host, AppInfo app, std::vector<std::string> window_labels)
    : host_(host), app_(std::move(app)), window_labels_(std::move(window_labels)) {}

GroupServices::~GroupServices() {
    // Only windows that still exist are left here; the host may already be half gone.
    for (const auto& [label, window] : watched_) {
        // The match is by function alone, so every handler of on_window_destroyed on that window
        // is disconnected.
        g_signal_handlers_disconnect_matched(window, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                             reinterpret_cast<gpointer>(on_window_destroyed),
                                             nullptr);
    }
}

std::vector<ShellWindow*> GroupServices::open_windows() const {
    std::vector<ShellWindow*> windows;
    for (const std::string& label : window_labels_) {
        ShellWindow* window = host_.find_window(label);
        // Labels the host does not know, or whose GTK window is null, are skipped, so the result
        // keeps settings order but can be shorter than `window_labels_`.
        if (window && window->window())
            windows.push_back(window);
    }
    return windows;
}

ShellWindow* GroupServices::find_window(const std::string& label) const {
    ShellWindow* window = host_.find_window(label);
    return window && window->window() ? window : nullptr;
}

Result<ShellWindow*> GroupServices::target_window(const Call& call,
                                                  const ArgumentReader& args) const {
    // A `label` of the wrong type is an error; an absent one falls back to the caller's own
    // window.
    auto label = args.optional_string("label");
    if (!label)
        return Err(label.error());
    const std::string wanted = label->value_or(call.window_label);
    if (ShellWindow* window = find_window(wanted))
        return window;
    return Err("window `" + wanted + "` not found");
}

std::uint32_t GroupServices::add_resource(const Call& call, std::shared_ptr<Resource> resource) {
    watch_webview(call.webview_label);
    return resources_.add(call.webview_label, std::move(resource));
}

void GroupServices::on_webview_gone(std::function<void(const std::string&)> forget) {
    forgetters_.push_back(std::move(forget));
}

// Each label is connected at most once; a label with no live window is not watched.
void GroupServices::watch_webview(const std::string& label) {
    if (watched_.contains(label))
        return;
    ShellWindow* window = find_window(label);
    if (!window)
        return;
    watched_.emplace(label, window->window());
    g_signal_connect_data(window->window(), "destroy", G_CALLBACK(on_window_destroyed),
                          new WindowWatch{this, label}, free_watch, G_CONNECT_DEFAULT);
}

void GroupServices::on_window_destroyed(GtkWidget*, gpointer data) {
    auto* watch = static_cast<WindowWatch*>(data);
    watch->services->webview_gone(watch->label);
}

void GroupServices::webview_gone(const std::string& label) {
    // Erased first, so the destructor never tries to disconnect a window that is already being
    // destroyed.
    watched_.erase(label);
    resources_.release_webview(label);
    for (const auto& forget : forgetters_)
        forget(label);
}

}  // namespace corvane::gtk
