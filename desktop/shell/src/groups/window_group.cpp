/*
 * Registers the window commands. add_query wraps each per-window query so the target window is
 * resolved through services_ before the query reads GTK or GDK state and returns JSON. Sizes and
 * positions go to the geometry helpers together with a scale factor. When the toplevel has no
 * GdkWindow yet, the helpers fall back: state reads as empty, the outer rectangle comes from
 * GtkWindow, and the current monitor is null.
 */
#include "groups/window_group.h"

#include <gtk/gtk.h>

#include "groups/geometry.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/shell_window.h"

namespace corvane::gtk {
namespace {

// The toplevel's integer scale factor, used for the window-relative sizes and positions in this
// file.
int scale_of(ShellWindow& window) {
    return gtk_widget_get_scale_factor(GTK_WIDGET(window.window()));
}

GdkWindowState state_of(ShellWindow& window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window.window()));
    // Without a GdkWindow the state is empty, so minimised, fullscreen and always-on-top all read
    // false.
    return gdk ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

// The toplevel with its frame, in logical root coordinates.
GdkRectangle outer_rectangle(ShellWindow& window) {
    GdkRectangle rect{0, 0, 0, 0};
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window.window()))) {
        // Frame extents include the window manager's decorations, so they can exceed the
        // GtkWindow's own size.
        gdk_window_get_frame_extents(gdk, &rect);
    } else {
        // Before a GdkWindow exists, GTK's own position and size stand in.
        gtk_window_get_position(window.window(), &rect.x, &rect.y);
        gtk_window_get_size(window.window(), &rect.width, &rect.height);
    }
    return rect;
}

// The web view's top-left corner in logical root coordinates.
std::pair<int, int> web_view_origin(ShellWindow& window) {
    int x = 0, y = 0;
    // Without a GdkWindow the origin stays (0,0), so only the web view's offset inside the window
    // remains.
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window.window())))
        gdk_window_get_origin(gdk, &x, &y);
    int dx = 0, dy = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(window.web_view()), GTK_WIDGET(window.window()), 0,
                                     0, &dx, &dy);
    // E.g. a toplevel at (100, 50) with the web view 30 pixels down gives (100, 80).
    return {x + dx, y + dy};
}

bool prefers_dark_theme(GtkSettings* settings) {
    gboolean prefer_dark = FALSE;
    GFreePtr<gchar> theme_name;
    // Both properties are read in one call; the nullptr ends the property list.
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 theme_name.out(), nullptr);
    // The explicit dark preference wins; otherwise the theme name decides.
    if (prefer_dark)
        return true;
    const std::string name = theme_name ? theme_name.get() : "";
    // A null name counts as empty and so as light. "Adwaita-dark" ends with "-dark" and reads
    // dark, while "Adwaita" reads light.
    return name.ends_with("-dark") || name.ends_with(":dark");
}

Json monitors_json(GdkDisplay* display) {
    Json monitors = Json::array();
    // Monitors are listed in the display's index order.
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
        monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    return monitors;
}

}  // namespace

void WindowGroup::add_query(std::string name, WindowQuery query) {
    add(std::move(name),
        [this, query = std::move(query)](const Call& call,
                                         const ArgumentReader& args) -> Result<Json> {
            // A failure to resolve the window returns before the query runs, so each query always
            // gets a live ShellWindow.
            CORVANE_TRY(window, services_->target_window(call, args));
            return query(*window, args);
        });
}

WindowGroup::WindowGroup(std::shared_ptr<GroupServices> services) : services_(std::move(services)) {
    add("get_all_windows", [this](const Call&, const ArgumentReader&) -> Result<Json> {
        Json labels = Json::array();
        // Labels come in the order open_windows gives them.
        for (ShellWindow* window : services_->open_windows())
            labels.push_back(window->label());
        return labels;
    });
    add_query("title", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        const char* title = gtk_window_get_title(w.window());
        // A window without a title gives an empty string rather than null.
        return Json(title ? title : "");
    });
    add_query("scale_factor", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        // The integer scale is reported as a JSON number, e.g. 2 becomes 2.0.
        return Json(static_cast<double>(scale_of(w)));
    });
    add_query("inner_size", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        GtkWidget* view = GTK_WIDGET(w.web_view());
        // Inner size is the web view's allocation, so the menu bar and the frame are left out.
        return physical_size(gtk_widget_get_allocated_width(view),
                             gtk_widget_get_allocated_height(view), scale_of(w));
    });
    add_query("inner_position", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        // Inner position is the web view's corner in root coordinates, not the toplevel's corner.
        auto [x, y] = web_view_origin(w);
        return physical_position(x, y, scale_of(w));
    });
    add_query("outer_size", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        // Outer size and outer position share the frame rectangle, which is in logical root
        // coordinates before scaling.
        const GdkRectangle rect = outer_rectangle(w);
        return physical_size(rect.width, rect.height, scale_of(w));
    });
    add_query("outer_position", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        const GdkRectangle rect = outer_rectangle(w);
        return physical_position(rect.x, rect.y, scale_of(w));
    });

    add_query("is_focused", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        return Json(static_cast<bool>(gtk_window_is_active(w.window())));
    });
    add_query("is_visible", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        return Json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w.window()))));
    });
    add_query("is_enabled", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        return Json(static_cast<bool>(gtk_widget_is_sensitive(GTK_WIDGET(w.window()))));
    });
    add_query("is_decorated", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        return Json(static_cast<bool>(gtk_window_get_decorated(w.window())));
    });
    add_query("is_resizable", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        return Json(static_cast<bool>(gtk_window_get_resizable(w.window())));
    });
    // The desktop maximises only windows that can be resized.
    add_query("is_maximizable", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        return Json(static_cast<bool>(gtk_window_get_resizable(w.window())));
    });
    add_query("is_minimizable", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        // Only windows with the normal type hint count as minimisable; dialog, utility and other
        // hints do not.
        return Json(gtk_window_get_type_hint(w.window()) == GDK_WINDOW_TYPE_HINT_NORMAL);
    });
    add_query("is_closable", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        return Json(static_cast<bool>(gtk_window_get_deletable(w.window())));
    });
    add_query("is_maximized", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        return Json(static_cast<bool>(gtk_window_is_maximized(w.window())));
    });
    add_query("is_minimized", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        // Minimised, fullscreen and always-on-top are single GDK state bits, e.g. ICONIFIED for
        // minimised.
        return Json((state_of(w) & GDK_WINDOW_STATE_ICONIFIED) != 0);
    });
    add_query("is_fullscreen", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        return Json((state_of(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0);
    });
    add_query("is_always_on_top", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        return Json((state_of(w) & GDK_WINDOW_STATE_ABOVE) != 0);
    });
    add_query("theme", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(w.window()));
        // Any theme not judged dark is reported as "light".
        return Json(prefers_dark_theme(settings) ? "dark" : "light");
    });
    // Names of mobile platforms' window objects; a desktop window has neither.
    add_query("activity_name",
              [](ShellWindow&, const ArgumentReader&) -> Result<Json> { return Json(); });
    add_query("scene_identifier",
              [](ShellWindow&, const ArgumentReader&) -> Result<Json> { return Json(); });

    add_query("cursor_position", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window()));
        // The pointer comes from the display's default seat; a seat without one makes this call
        // fail with an error.
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        if (!pointer)
            return Err(std::string("there is no pointer device"));
        int x = 0, y = 0;
        // The position is in the display's logical root coordinates. It is scaled by the window's
        // own factor, not by that of the monitor under the pointer.
        gdk_device_get_position(pointer, nullptr, &x, &y);
        return physical_position(x, y, scale_of(w));
    });
    add_query("available_monitors", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        return monitors_json(gtk_widget_get_display(GTK_WIDGET(w.window())));
    });
    add_query("primary_monitor", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        GdkMonitor* monitor =
            gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(w.window())));
        // A display without a primary monitor gives null.
        return monitor ? monitor_json(monitor) : Json();
    });
    add_query("current_monitor", [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window()));
        // Until the toplevel has a GdkWindow there is no window to locate on a monitor, so null is
        // returned.
        if (!gdk)
            return Json();
        GdkMonitor* monitor =
            gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(w.window())), gdk);
        return monitor ? monitor_json(monitor) : Json();
    });
    add_query("monitor_from_point", [](ShellWindow& w, const ArgumentReader& args) -> Result<Json> {
        // x and y are taken as physical coordinates; failing to read either returns the reader's
        // error.
        CORVANE_TRY(x, args.f64("x"));
        CORVANE_TRY(y, args.f64("y"));
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window()));
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            GdkMonitor* monitor = gdk_display_get_monitor(display, i);
            const int scale = gdk_monitor_get_scale_factor(monitor);
            GdkRectangle area;
            gdk_monitor_get_geometry(monitor, &area);
            // Each monitor's logical geometry is scaled by that monitor's own factor before
            // comparing. E.g. x 1920 and width 1920 at scale 2 covers physical x from 3840 up to,
            // but not including, 7680. The exclusive right and bottom edges keep a point from
            // matching two touching monitors.
            if (x >= area.x * scale && x < (area.x + area.width) * scale && y >= area.y * scale &&
                y < (area.y + area.height) * scale)
                return monitor_json(monitor);
        }
        // A point that lies on no monitor gives null.
        return Json();
    });

    add_query("internal_toggle_maximize",
              [](ShellWindow& w, const ArgumentReader&) -> Result<Json> {
                  // A window that cannot be resized is left as it is, and the call still succeeds
                  // with null, in line with is_maximizable.
                  if (!gtk_window_get_resizable(w.window()))
                      return Json();
                  if (gtk_window_is_maximized(w.window()))
                      gtk_window_unmaximize(w.window());
                  else
                      gtk_window_maximize(w.window());
                  return Json();
              });
}

}  // namespace corvane::gtk
