/*
 * Builds the GTK menu bar, plus the actions and shortcuts its items trigger. build_default_menu
 * turns the shared menu tree into a GMenu and keeps the Window submenu's window-list section.
 * install_default_menu_accels binds keys to app and win actions. install_window_actions gives one
 * window the editing actions, which run commands on its web view, and the close, minimize, zoom
 * and toggle-fullscreen actions.
 */
#include "platform/gtk/default_menu.h"

#include <webkit2/webkit2.h>

#include "groups/menu_render.h"

namespace corvane::gtk {
namespace {

// One per editing action, pairing the web view with the command it runs; owned by its signal
// connection.
struct EditTarget {
    GtkWidget* web_view;
    const char* command;
};

void run_editing_command(GSimpleAction*, GVariant*, gpointer data) {
    auto* target = static_cast<EditTarget*>(data);
    webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(target->web_view), target->command);
}

// Destroy notify of the activate connection; deletes the EditTarget when that handler is
// disconnected or the action is finalized.
void free_edit_target(gpointer data, GClosure*) {
    delete static_cast<EditTarget*>(data);
}

}  // namespace

DefaultMenu build_default_menu(const std::string& package_name, const std::string& app_name) {
    DefaultMenu menu;
    menu.tree = default_menu_tree(package_name, app_name);
    menu.menubar = GObjectPtr<GMenu>(g_menu_new());
    GMenu* window_list = nullptr;
    fill_menu_model(menu.menubar.get(), *menu.tree, nullptr, &window_list);
    // fill_menu_model only reports the section through the out pointer. ref takes a reference that
    // the DefaultMenu owns, and a null section stays empty.
    menu.window_list = GObjectPtr<GMenu>::ref(window_list);
    return menu;
}

void install_default_menu_accels(GtkApplication* app) {
    struct Accel {
        const char* action;
        // Accelerator lists are null-terminated, so two slots hold one key plus the terminator.
        const char* keys[2];
    };
    static const Accel accels[] = {
        {"app.hide", {"<Primary>h", nullptr}},        {"app.quit", {"<Primary>q", nullptr}},
        {"win.close", {"<Primary>w", nullptr}},       {"win.undo", {"<Primary>z", nullptr}},
        {"win.redo", {"<Primary><Shift>z", nullptr}}, {"win.cut", {"<Primary>x", nullptr}},
        {"win.copy", {"<Primary>c", nullptr}},        {"win.paste", {"<Primary>v", nullptr}},
        {"win.select-all", {"<Primary>a", nullptr}},  {"win.toggle-fullscreen", {"F11", nullptr}},
        {"win.minimize", {"<Primary>m", nullptr}},
    };
    for (const Accel& accel : accels)
        gtk_application_set_accels_for_action(app, accel.action, accel.keys);
}

void install_window_actions(GtkApplicationWindow* window, GtkWidget* web_view) {
    struct EditAction {
        const char* name;
        const char* command;
    };
    static const EditAction edits[] = {
        {"undo", WEBKIT_EDITING_COMMAND_UNDO},   {"redo", WEBKIT_EDITING_COMMAND_REDO},
        {"cut", WEBKIT_EDITING_COMMAND_CUT},     {"copy", WEBKIT_EDITING_COMMAND_COPY},
        {"paste", WEBKIT_EDITING_COMMAND_PASTE}, {"select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL},
    };
    for (const EditAction& edit : edits) {
        // The action map takes its own reference when the action is added, so this pointer's
        // reference is dropped at the end of each pass.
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
             // Before the window is realized there is no GdkWindow, so the toggle treats it as not
             // full screen and enters full screen.
             if (gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN))
                 gtk_window_unfullscreen(w);
             else
                 gtk_window_fullscreen(w);
         }},
    };
    for (const WindowAction& entry : window_actions) {
        GObjectPtr<GSimpleAction> action(g_simple_action_new(entry.name, nullptr));
        // One callback serves all four actions. The window is its data, and the handler is read
        // back from the action's corvane-run data, which is set just below before any activation
        // can happen.
        g_signal_connect(action.get(), "activate",
                         G_CALLBACK(+[](GSimpleAction* self, GVariant*, gpointer data) {
                             auto run = reinterpret_cast<WindowHandler>(
                                 g_object_get_data(G_OBJECT(self), "corvane-run"));
                             run(GTK_WINDOW(data));
                         }),
                         window);
        g_object_set_data(G_OBJECT(action.get()), "corvane-run",
                          reinterpret_cast<gpointer>(entry.run));
        g_action_map_add_action(G_ACTION_MAP(window), G_ACTION(action.get()));
    }
}

}  // namespace corvane::gtk
