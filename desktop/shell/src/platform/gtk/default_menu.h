#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/gobject_ptr.h"

namespace corvane::gtk {

inline constexpr const char* kWindowMenuId = "__framework_window_menu__";
inline constexpr const char* kHelpMenuId = "__framework_help_menu__";

// The menu bar of six submenus: the package name, File, Edit, View, Window and Help (empty).
// Items name "app." and "win." actions; install_default_menu_actions provides them.
struct DefaultMenu {
    GObjectPtr<GMenu> menubar;
    GObjectPtr<GMenu> window_list;  // the Window submenu's section that lists open windows
};

DefaultMenu build_default_menu(const std::string& package_name, const std::string& app_name);

// Keyboard shortcuts of the menu (Ctrl stands for Command).
void install_default_menu_accels(GtkApplication* app);

// Adds the window-level actions (close, minimise, zoom, full screen and the editing commands that
// go to the window's web view) to a window.
void install_window_actions(GtkApplicationWindow* window, GtkWidget* web_view);

}  // namespace corvane::gtk
