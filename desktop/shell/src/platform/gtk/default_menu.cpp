#include "platform/gtk/default_menu.h"

#include <webkit2/webkit2.h>

namespace corvane::gtk {
namespace {

void append(GMenu* menu, const char* label, const char* action) { g_menu_append(menu, label, action); }

void append_submenu(GMenu* bar, const char* label, GMenu* menu, const char* id = nullptr) {
    GObjectPtr<GMenuItem> item(g_menu_item_new_submenu(label, G_MENU_MODEL(menu)));
    if (id) g_menu_item_set_attribute(item.get(), "id", "s", id);
    g_menu_append_item(bar, item.get());
}

void section(GMenu* menu, GMenu* items) { g_menu_append_section(menu, nullptr, G_MENU_MODEL(items)); }

struct EditTarget {
    GtkWidget* web_view;
    const char* command;
};

void run_editing_command(GSimpleAction*, GVariant*, gpointer data) {
    auto* target = static_cast<EditTarget*>(data);
    webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(target->web_view), target->command);
}

void free_edit_target(gpointer data, GClosure*) { delete static_cast<EditTarget*>(data); }

}  // namespace

DefaultMenu build_default_menu(const std::string& package_name, const std::string& app_name) {
    DefaultMenu menu;
    menu.menubar = GObjectPtr<GMenu>(g_menu_new());

    GObjectPtr<GMenu> app_menu(g_menu_new());
    {
        GObjectPtr<GMenu> about(g_menu_new());
        append(about.get(), ("About " + app_name).c_str(), "app.about");
        section(app_menu.get(), about.get());
        GObjectPtr<GMenu> hide(g_menu_new());
        append(hide.get(), ("Hide " + app_name).c_str(), "app.hide");
        section(app_menu.get(), hide.get());
        GObjectPtr<GMenu> quit(g_menu_new());
        append(quit.get(), ("Quit " + app_name).c_str(), "app.quit");
        section(app_menu.get(), quit.get());
    }
    append_submenu(menu.menubar.get(), package_name.c_str(), app_menu.get());

    GObjectPtr<GMenu> file_menu(g_menu_new());
    append(file_menu.get(), "Close Window", "win.close");
    append_submenu(menu.menubar.get(), "File", file_menu.get());

    GObjectPtr<GMenu> edit_menu(g_menu_new());
    {
        GObjectPtr<GMenu> history(g_menu_new());
        append(history.get(), "Undo", "win.undo");
        append(history.get(), "Redo", "win.redo");
        section(edit_menu.get(), history.get());
        GObjectPtr<GMenu> clipboard(g_menu_new());
        append(clipboard.get(), "Cut", "win.cut");
        append(clipboard.get(), "Copy", "win.copy");
        append(clipboard.get(), "Paste", "win.paste");
        append(clipboard.get(), "Select All", "win.select-all");
        section(edit_menu.get(), clipboard.get());
    }
    append_submenu(menu.menubar.get(), "Edit", edit_menu.get());

    GObjectPtr<GMenu> view_menu(g_menu_new());
    append(view_menu.get(), "Toggle Full Screen", "win.toggle-fullscreen");
    append_submenu(menu.menubar.get(), "View", view_menu.get());

    GObjectPtr<GMenu> window_menu(g_menu_new());
    {
        GObjectPtr<GMenu> sizing(g_menu_new());
        append(sizing.get(), "Minimize", "win.minimize");
        append(sizing.get(), "Zoom", "win.zoom");
        section(window_menu.get(), sizing.get());
        GObjectPtr<GMenu> closing(g_menu_new());
        append(closing.get(), "Close Window", "win.close");
        section(window_menu.get(), closing.get());
        menu.window_list = GObjectPtr<GMenu>(g_menu_new());
        section(window_menu.get(), menu.window_list.get());
    }
    append_submenu(menu.menubar.get(), "Window", window_menu.get(), kWindowMenuId);

    GObjectPtr<GMenu> help_menu(g_menu_new());
    append_submenu(menu.menubar.get(), "Help", help_menu.get(), kHelpMenuId);
    return menu;
}

void install_default_menu_accels(GtkApplication* app) {
    struct Accel {
        const char* action;
        const char* keys[2];
    };
    static const Accel accels[] = {
        {"app.hide", {"<Primary>h", nullptr}},
        {"app.quit", {"<Primary>q", nullptr}},
        {"win.close", {"<Primary>w", nullptr}},
        {"win.undo", {"<Primary>z", nullptr}},
        {"win.redo", {"<Primary><Shift>z", nullptr}},
        {"win.cut", {"<Primary>x", nullptr}},
        {"win.copy", {"<Primary>c", nullptr}},
        {"win.paste", {"<Primary>v", nullptr}},
        {"win.select-all", {"<Primary>a", nullptr}},
        {"win.toggle-fullscreen", {"F11", nullptr}},
        {"win.minimize", {"<Primary>m", nullptr}},
    };
    for (const Accel& accel : accels) gtk_application_set_accels_for_action(app, accel.action, accel.keys);
}

void install_window_actions(GtkApplicationWindow* window, GtkWidget* web_view) {
    struct EditAction {
        const char* name;
        const char* command;
    };
    static const EditAction edits[] = {
        {"undo", WEBKIT_EDITING_COMMAND_UNDO},    {"redo", WEBKIT_EDITING_COMMAND_REDO},
        {"cut", WEBKIT_EDITING_COMMAND_CUT},      {"copy", WEBKIT_EDITING_COMMAND_COPY},
        {"paste", WEBKIT_EDITING_COMMAND_PASTE},  {"select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL},
    };
    for (const EditAction& edit : edits) {
        GObjectPtr<GSimpleAction> action(g_simple_action_new(edit.name, nullptr));
        g_signal_connect_data(action.get(), "activate", G_CALLBACK(run_editing_command),
                              new EditTarget{web_view, edit.command}, free_edit_target,
                              G_CONNECT_DEFAULT);
        g_action_map_add_action(G_ACTION_MAP(window), G_ACTION(action.get()));
    }

    using WindowHandler = void (*)(GtkWindow*);
    struct WindowAction {
        const char* name;
        WindowHandler run;
    };
    static const WindowAction window_actions[] = {
        {"close", [](GtkWindow* w) { gtk_window_close(w); }},
        {"minimize", [](GtkWindow* w) { gtk_window_iconify(w); }},
        {"zoom",
         [](GtkWindow* w) {
             if (gtk_window_is_maximized(w))
                 gtk_window_unmaximize(w);
             else
                 gtk_window_maximize(w);
         }},
        {"toggle-fullscreen",
         [](GtkWindow* w) {
             GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
             if (gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN))
                 gtk_window_unfullscreen(w);
             else
                 gtk_window_fullscreen(w);
         }},
    };
    for (const WindowAction& entry : window_actions) {
        GObjectPtr<GSimpleAction> action(g_simple_action_new(entry.name, nullptr));
        g_signal_connect(action.get(), "activate",
                         G_CALLBACK(+[](GSimpleAction* self, GVariant*, gpointer data) {
                             auto run = reinterpret_cast<WindowHandler>(
                                 g_object_get_data(G_OBJECT(self), "corvane-run"));
                             run(GTK_WINDOW(data));
                         }),
                         window);
        g_object_set_data(G_OBJECT(action.get()), "corvane-run", reinterpret_cast<gpointer>(entry.run));
        g_action_map_add_action(G_ACTION_MAP(window), G_ACTION(action.get()));
    }
}

}  // namespace corvane::gtk
