#pragma once

#include <gtk/gtk.h>

#include <string>

#include <memory>

#include "groups/menu_model.h"
#include "platform/gtk/gobject_ptr.h"

namespace corvane::gtk {

// The menu bar of six submenus: the package name, File, Edit, View, Window and Help (empty),
// built from the same menu objects the `menu` group manages. Items name "app." and "win."
// actions; the host and install_window_actions provide them.
struct DefaultMenu {
    std::shared_ptr<MenuNode> tree;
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
