/*
 * Registers the webview commands. Each command except get_all_webviews first resolves its target
 * window through services_, returning that error unchanged. It then reads GTK or WebKit state from
 * the window's web view. Sizes and positions are logical GTK values, handed with a scale factor to
 * the geometry helpers.
 */
#include "groups/webview_group.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "groups/geometry.h"
#include "platform/gtk/shell_window.h"

namespace corvane::gtk {

WebviewGroup::WebviewGroup(std::shared_ptr<GroupServices> services)
    : services_(std::move(services)) {
    add("get_all_webviews", [this](const Call&, const ArgumentReader&) -> Result<Json> {
        Json webviews = Json::array();
        for (ShellWindow* window : services_->open_windows())
            webviews.push_back({{"label", window->label()}, {"windowLabel", window->label()}});
        return webviews;
    });
    // The web view's top-left corner inside its window (below the menu bar).
    add("webview_position", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(window, services_->target_window(call, args));
        int x = 0, y = 0;
        // Translating the web view's (0,0) into the toplevel's coordinates gives its offset, e.g.
        // (0, 30) below a 30-pixel menu bar.
        gtk_widget_translate_coordinates(GTK_WIDGET(window->web_view()),
                                         GTK_WIDGET(window->window()), 0, 0, &x, &y);
        return physical_position(x, y, gtk_widget_get_scale_factor(GTK_WIDGET(window->window())));
    });
    add("webview_size", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(window, services_->target_window(call, args));
        GtkWidget* view = GTK_WIDGET(window->web_view());
        // The size is the web view's current allocation, scaled by the web view's own factor.
        return physical_size(gtk_widget_get_allocated_width(view),
                             gtk_widget_get_allocated_height(view),
                             gtk_widget_get_scale_factor(view));
    });
    // Only a web view whose settings turn developer tools on has an inspector to show.
    add("internal_toggle_devtools",
        [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
            CORVANE_TRY(window, services_->target_window(call, args));
            WebKitWebView* view = window->web_view();
            // With developer extras off, the call succeeds with null and does nothing.
            if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)))
                return Json();
            WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
            // An inspector that is attached, or open in its own web view, counts as shown, so
            // either case closes it; otherwise it is shown.
            if (webkit_web_inspector_is_attached(inspector) ||
                webkit_web_inspector_get_web_view(inspector))
                webkit_web_inspector_close(inspector);
            else
                webkit_web_inspector_show(inspector);
            return Json();
        });
}

}  // namespace corvane::gtk
