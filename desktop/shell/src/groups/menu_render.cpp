/*
 * Turns a MenuNode tree into GMenu models for the toolkit. fill_menu_model walks a menu's items
 * and groups the runs between separators into sections. render_item builds one GMenuItem per node
 * and recurses through fill_menu_model for submenus. Standard items map to fixed app. or win.
 * action names with default shortcuts. User items get their action from a MenuItemActions
 * callback, and their accelerator is converted by toolkit_accelerator and dropped when that yields
 * nothing. The window-list out-parameter is passed down the recursion, so the Window submenu's
 * list section is reported from any depth.
 */
#include "groups/menu_render.h"

#include "groups/accelerator.h"
#include "platform/gtk/gobject_ptr.h"

namespace corvane::gtk {
namespace {

struct PredefinedAction {
    const char* action;  // nullptr: nothing on this desktop
    // Shortcut in toolkit syntax, set as the item's "accel" attribute; nullptr leaves the item
    // without one.
    const char* accel;
};

// Separator, Services, Hide Others and Show All map to no action, so render_item leaves them out
// of the model.
PredefinedAction action_of(PredefinedItem item) {
    switch (item) {
        case PredefinedItem::about:
            return {"app.about", nullptr};
        case PredefinedItem::hide:
            return {"app.hide", "<Primary>h"};
        case PredefinedItem::quit:
            return {"app.quit", "<Primary>q"};
        case PredefinedItem::close_window:
            return {"win.close", "<Primary>w"};
        case PredefinedItem::undo:
            return {"win.undo", "<Primary>z"};
        case PredefinedItem::redo:
            return {"win.redo", "<Primary><Shift>z"};
        case PredefinedItem::cut:
            return {"win.cut", "<Primary>x"};
        case PredefinedItem::copy:
            return {"win.copy", "<Primary>c"};
        case PredefinedItem::paste:
            return {"win.paste", "<Primary>v"};
        case PredefinedItem::select_all:
            return {"win.select-all", "<Primary>a"};
        case PredefinedItem::fullscreen:
            return {"win.toggle-fullscreen", "F11"};
        case PredefinedItem::minimize:
            return {"win.minimize", "<Primary>m"};
        case PredefinedItem::maximize:
            return {"win.zoom", nullptr};
        case PredefinedItem::separator:
        case PredefinedItem::services:
        case PredefinedItem::hide_others:
        case PredefinedItem::show_all:
            break;
    }
    return {nullptr, nullptr};
}

// Returns an empty pointer for a node that should not appear; both callers test it before
// appending.
GObjectPtr<GMenuItem> render_item(const MenuNode& node, MenuItemActions* actions,
                                  GMenu** window_list) {
    if (node.kind == MenuKind::submenu) {
        GObjectPtr<GMenu> sub(g_menu_new());
        fill_menu_model(sub.get(), node, actions, window_list);
        GObjectPtr<GMenuItem> item(
            g_menu_item_new_submenu(node.text.c_str(), G_MENU_MODEL(sub.get())));
        // A node without an id gets no "id" attribute on its model item.
        if (!node.id.empty())
            g_menu_item_set_attribute(item.get(), "id", "s", node.id.c_str());
        return item;
    }
    if (node.kind == MenuKind::predefined) {
        const PredefinedAction predefined = action_of(*node.predefined);
        if (!predefined.action)
            return {};
        // Predefined items use only their text, the fixed action and its default accel; any
        // accelerator or icon on the node is ignored.
        GObjectPtr<GMenuItem> item(g_menu_item_new(node.text.c_str(), predefined.action));
        if (predefined.accel)
            g_menu_item_set_attribute(item.get(), "accel", "s", predefined.accel);
        return item;
    }
    // With no callback, or when the callback returns "", the item gets no action, which the
    // toolkit shows as inactive.
    const std::string action = actions ? actions->action_for(node) : std::string();
    GObjectPtr<GMenuItem> item(
        g_menu_item_new(node.text.c_str(), action.empty() ? nullptr : action.c_str()));
    if (node.accelerator) {
        if (auto accel = toolkit_accelerator(*node.accelerator))
            g_menu_item_set_attribute(item.get(), "accel", "s", accel->c_str());
    }
    if (node.icon) {
        if (auto pixbuf = node.icon->to_pixbuf())
            g_menu_item_set_icon(item.get(), G_ICON(pixbuf.get()));
    }
    return item;
}

}  // namespace

void fill_menu_model(GMenu* target, const MenuNode& menu, MenuItemActions* actions,
                     GMenu** window_list) {
    // Items collect in `section` until a separator or a bar-level submenu closes it. close_section
    // appends only non-empty sections and always starts a fresh one, so repeated or leading
    // separators leave no empty sections.
    GObjectPtr<GMenu> section(g_menu_new());
    auto close_section = [&] {
        if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0)
            g_menu_append_section(target, nullptr, G_MENU_MODEL(section.get()));
        section = GObjectPtr<GMenu>(g_menu_new());
    };
    for (const auto& node : menu.items) {
        if (node->kind == MenuKind::predefined && node->predefined == PredefinedItem::separator) {
            close_section();
            continue;
        }
        // A menu bar holds its submenus directly, not inside sections.
        if (menu.kind == MenuKind::menu && node->kind == MenuKind::submenu) {
            // Closing first keeps loose items that came before this submenu in front of it.
            close_section();
            if (auto item = render_item(*node, actions, window_list))
                g_menu_append_item(target, item.get());
            continue;
        }
        if (auto item = render_item(*node, actions, window_list))
            g_menu_append_item(section.get(), item.get());
    }
    close_section();
    // The list section is appended even when empty, after every other item. When more than one
    // Window submenu exists, the last one filled overwrites *window_list.
    if (menu.id == kWindowMenuId) {
        GObjectPtr<GMenu> list(g_menu_new());
        g_menu_append_section(target, nullptr, G_MENU_MODEL(list.get()));
        if (window_list)
            *window_list = list.get();
    }
}

}  // namespace corvane::gtk
