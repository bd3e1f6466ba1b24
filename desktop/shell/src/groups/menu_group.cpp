/*
 * Implements the `menu` group: pages build trees of MenuNode resources, edit their items and
 * properties, and install them as the application menu bar, a window's own menu bar, or a popup.
 * Nodes are filed in the shared resource table under the calling web view. `app_menu_` and
 * `window_menus_` keep the installed trees, and most edits call refresh, which rebuilds each
 * installed GMenu model from its tree. Items are backed by GSimpleActions in the application's
 * action map, created once per resource id by action_for. On activation, the node is found through
 * `action_items_`, a check item is toggled, and kMenuEvent is emitted with the item's id.
 */
#include "groups/menu_group.h"

#include <algorithm>

#include "groups/accelerator.h"
#include "platform/gtk/shell_host.h"
#include "platform/gtk/shell_window.h"

namespace corvane::gtk {
namespace {

// Each action stores its item's resource id under this key, and on_item_activated reads it back.
constexpr const char* kRidKey = "corvane-menu-rid";

Err<std::string> bad_option(std::string_view option, std::string_view expected, const Json& found) {
    return Err("invalid menu item option `" + std::string(option) + "`: expected " +
               std::string(expected) + ", found " + describe_json_type(found));
}

// Absent and null both mean "not given", while any other non-string is an error; for example,
// {"text": null} leaves the text unset and {"text": 5} is rejected.
Result<std::optional<std::string>> optional_text(const Json& options, const char* name) {
    auto found = options.find(name);
    if (found == options.end() || found->is_null())
        return std::optional<std::string>{};
    if (!found->is_string())
        return bad_option(name, "a string", *found);
    return std::optional<std::string>(found->get<std::string>());
}

Result<std::optional<bool>> optional_flag(const Json& options, const char* name) {
    auto found = options.find(name);
    if (found == options.end() || found->is_null())
        return std::optional<bool>{};
    if (!found->is_boolean())
        return bad_option(name, "a boolean", *found);
    return std::optional<bool>(found->get<bool>());
}

// Only an unsigned JSON integer up to 0xFFFFFFFF is accepted, so negative, fractional or oversized
// ids are rejected rather than wrapped.
Result<std::optional<std::uint32_t>> optional_rid(const Json& options, const char* name) {
    auto found = options.find(name);
    if (found == options.end() || found->is_null())
        return std::optional<std::uint32_t>{};
    if (!found->is_number_unsigned() || found->get<std::uint64_t>() > 0xFFFFFFFFu)
        return bad_option(name, "a resource id", *found);
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(found->get<std::uint64_t>()));
}

// The kind an inline item spec stands for when it names none.
MenuKind inferred_kind(const Json& spec) {
    // The keys are tested in this order, so a spec with both `items` and `checked` is taken as a
    // submenu, and one with `item` and `icon` as predefined.
    if (spec.contains("items"))
        return MenuKind::submenu;
    if (spec.contains("item"))
        return MenuKind::predefined;
    if (spec.contains("checked"))
        return MenuKind::check;
    if (spec.contains("icon"))
        return MenuKind::icon;
    return MenuKind::item;
}

// The text is only checked by converting it; the page's own spelling is stored, and action_for
// converts it again when it binds the accelerator.
Result<std::optional<std::string>> read_accelerator(const Json& value) {
    if (value.is_null())
        return std::optional<std::string>{};
    if (!value.is_string())
        return bad_option("accelerator", "a string or null", value);
    CORVANE_TRY(checked, toolkit_accelerator(value.get<std::string>()));
    (void)checked;
    return std::optional<std::string>(value.get<std::string>());
}

// Files the tree depth-first, parent before children, and gives each node without an id its
// resource id as text; for example, rid 7 gets id "7".
void add_tree_to_table(GroupServices& services, const Call& call,
                       const std::shared_ptr<MenuNode>& node) {
    services.add_resource(call, node);
    if (node->id.empty())
        node->id = std::to_string(node->rid());
    for (const auto& item : node->items)
        add_tree_to_table(services, call, item);
}

// Expects the window's child to be a box whose first child is the menu bar; any other layout gives
// null.
GtkWidget* menu_bar_of(ShellWindow& window) {
    GtkWidget* box = gtk_bin_get_child(GTK_BIN(window.window()));
    if (!box || !GTK_IS_BOX(box))
        return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    GtkWidget* bar =
        children && GTK_IS_MENU_BAR(children->data) ? GTK_WIDGET(children->data) : nullptr;
    // Only the list is freed; the widgets in it stay owned by the box.
    g_list_free(children);
    return bar;
}

}  // namespace

MenuGroup::MenuGroup(std::shared_ptr<GroupServices> services, std::string package_name,
                     std::string app_name)
    : services_(std::move(services)),
      package_name_(std::move(package_name)),
      app_name_(std::move(app_name)) {
    // Drops a window's installed menu when that window ends, so refresh no longer touches its
    // model.
    services_->on_webview_gone([this](const std::string& label) { window_menus_.erase(label); });
    add("new", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(kind_name, args.string("kind"));
        auto kind = menu_kind_from_name(kind_name);
        if (!kind)
            return Err("unknown menu kind `" + kind_name + "`");
        CORVANE_TRY(options, args.optional_json("options"));
        // Options default to an empty object, so `new` with only a kind gives an enabled node with
        // default settings.
        CORVANE_TRY(created, build(call, *kind, options.value_or(Json::object()), "new"));
        // Answers [rid, id], so the page learns both the resource id and the id it will receive in
        // menu events.
        return handle_of(*created);
    });
    add("create_default", [this](const Call& call, const ArgumentReader&) -> Result<Json> {
        auto tree = default_menu_tree(package_name_, app_name_);
        add_tree_to_table(*services_, call, tree);
        return handle_of(*tree);
    });
    add_to_menu_commands();
    add_property_commands();
    add_install_commands();
    // Both names resolve in this group and answer with a fixed error text.
    for (const char* name : {"set_as_help_menu_for_nsapp", "set_as_windows_menu_for_nsapp"}) {
        add(name, [name](const Call&, const ArgumentReader&) -> Result<Json> {
            return Err(std::string(name) + " is only available on macOS");
        });
    }
}

MenuGroup::~MenuGroup() {
    // Handlers are disconnected by this group's data pointer, and the actions are taken out of the
    // application's map, so no later activation reaches this object.
    GtkApplication* app = services_->host().application();
    for (auto& [rid, action] : actions_) {
        g_signal_handlers_disconnect_by_data(action.get(), this);
        if (app)
            g_action_map_remove_action(G_ACTION_MAP(app),
                                       g_action_get_name(G_ACTION(action.get())));
    }
}

Result<std::shared_ptr<MenuNode>> MenuGroup::node(const Call& call, std::uint32_t rid) const {
    return services_->resources().get<MenuNode>(call.webview_label, rid, "a menu or menu item");
}

Result<std::shared_ptr<MenuNode>> MenuGroup::menu_arg(const Call& call,
                                                      const ArgumentReader& args) const {
    CORVANE_TRY(rid, args.u32("rid"));
    return node(call, rid);
}

// Every option is validated before the node itself is filed. Children built from nested specs are
// filed by their own recursive call, so they remain in the table even if a later step fails for
// the parent.
Result<std::shared_ptr<MenuNode>> MenuGroup::build(const Call& call, MenuKind kind,
                                                   const Json& options,
                                                   const std::string& command) {
    if (!options.is_object())
        return Err("invalid args `options` for command `" + command +
                   "`: invalid type: " + describe_json_type(options) + ", expected a map");
    auto created = std::make_shared<MenuNode>(kind);
    CORVANE_TRY(id, optional_text(options, "id"));
    CORVANE_TRY(text, optional_text(options, "text"));
    CORVANE_TRY(enabled, optional_flag(options, "enabled"));
    CORVANE_TRY(checked, optional_flag(options, "checked"));
    CORVANE_TRY(icon_rid, optional_rid(options, "icon"));
    if (auto accelerator = options.find("accelerator"); accelerator != options.end()) {
        CORVANE_TRY(value, read_accelerator(*accelerator));
        created->accelerator = std::move(value);
    }
    // A predefined item first gets a label from the item and the app name, so an explicit `text`
    // below overrides it.
    if (kind == MenuKind::predefined) {
        CORVANE_TRY(item_name, optional_text(options, "item"));
        if (!item_name)
            return Err(std::string("a Predefined item needs `item`, e.g. \"Copy\""));
        created->predefined = predefined_item_from_name(*item_name);
        if (!created->predefined)
            return Err("unknown predefined item `" + *item_name + "`");
        created->text = predefined_item_label(*created->predefined, app_name_);
    }
    if (text)
        created->text = *text;
    created->enabled = enabled.value_or(true);
    // The checked state is forced to false for every kind except check, whatever the option says.
    created->checked = kind == MenuKind::check && checked.value_or(false);
    if (icon_rid) {
        CORVANE_TRY(image,
                    services_->resources().get<Image>(call.webview_label, *icon_rid, "an image"));
        created->icon = std::move(image);
    }
    if (auto items = options.find("items"); items != options.end() && !items->is_null()) {
        if (!created->holds_items())
            return Err("only a Menu or a Submenu holds items, not a " +
                       std::string(menu_kind_name(kind)));
        if (!items->is_array())
            return bad_option("items", "a sequence", *items);
        std::vector<std::shared_ptr<MenuNode>> children;
        for (const Json& entry : *items) {
            // An unsigned number names an existing node by rid; an object is built in place, and
            // an explicit `kind` in it overrides the kind inferred from its keys.
            if (entry.is_number_unsigned()) {
                CORVANE_TRY(existing, node(call, entry.get<std::uint32_t>()));
                children.push_back(std::move(existing));
            } else if (entry.is_object()) {
                MenuKind child_kind = inferred_kind(entry);
                if (auto named = entry.find("kind"); named != entry.end()) {
                    auto parsed = named->is_string()
                                      ? menu_kind_from_name(named->get<std::string>())
                                      : std::nullopt;
                    if (!parsed)
                        return bad_option("kind", "a menu kind name", *named);
                    child_kind = *parsed;
                }
                CORVANE_TRY(child, build(call, child_kind, entry, command));
                children.push_back(std::move(child));
            } else {
                return bad_option("items", "resource ids or item descriptions", entry);
            }
        }
        // The collected children go in at position 0 of the new node.
        if (auto inserted = insert_menu_items(*created, children, 0); !inserted)
            return Err(inserted.error());
    }
    // The id is set after filing because the default id is the rid, which is read only once the
    // node is in the table.
    services_->add_resource(call, created);
    created->id = id.value_or(std::to_string(created->rid()));
    return created;
}

// Accepts one rid or an array of rids (5 is read as [5]); unlike in build, inline item specs are
// refused here.
Result<std::vector<std::shared_ptr<MenuNode>>> MenuGroup::read_items(const Call& call,
                                                                     const ArgumentReader& args) {
    CORVANE_TRY(value, args.json("items"));
    const Json list = value.is_array() ? value : Json::array({value});
    std::vector<std::shared_ptr<MenuNode>> items;
    for (const Json& entry : list) {
        if (!entry.is_number_unsigned() || entry.get<std::uint64_t>() > 0xFFFFFFFFu)
            return Err("invalid args `items` for command `" + args.command() + "`: invalid type: " +
                       describe_json_type(entry) + ", expected resource ids of menu items");
        CORVANE_TRY(item, node(call, entry.get<std::uint32_t>()));
        items.push_back(std::move(item));
    }
    return items;
}

Json MenuGroup::handle_of(const MenuNode& node) const {
    return Json::array({node.rid(), node.id});
}

// Recursive: `checked` appears only for check items and `item` only for predefined ones,
// `accelerator` always appears (null when unset), and `items` appears only for nodes that hold
// items.
Json MenuGroup::describe(const MenuNode& node) const {
    Json description = {
        {"rid", node.rid()}, {"kind", menu_kind_name(node.kind)}, {"id", node.id},
        {"text", node.text}, {"enabled", node.enabled},
    };
    if (node.kind == MenuKind::check)
        description["checked"] = node.checked;
    if (node.predefined)
        description["item"] = predefined_item_name(*node.predefined);
    description["accelerator"] = node.accelerator ? Json(*node.accelerator) : Json();
    if (node.icon)
        description["icon"] = node.icon->rid();
    if (node.holds_items()) {
        Json items = Json::array();
        for (const auto& item : node.items)
            items.push_back(describe(*item));
        description["items"] = std::move(items);
    }
    return description;
}

void MenuGroup::add_to_menu_commands() {
    // Shared by append, prepend and insert, which differ only in the position passed: the end of
    // the list, 0, or the page's value.
    auto put = [this](const Call& call, const ArgumentReader& args,
                      std::optional<std::size_t> position) -> Result<Json> {
        CORVANE_TRY(menu, menu_arg(call, args));
        CORVANE_TRY(items, read_items(call, args));
        if (auto inserted = insert_menu_items(*menu, items, position.value_or(menu->items.size()));
            !inserted)
            return Err(inserted.error());
        // Structure changed, so every installed menu is rebuilt from its tree.
        refresh();
        return Json();
    };
    add("append", [put](const Call& call, const ArgumentReader& args) {
        return put(call, args, std::nullopt);
    });
    add("prepend", [put](const Call& call, const ArgumentReader& args) {
        return put(call, args, std::size_t{0});
    });
    add("insert", [put](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(position, args.u32("position"));
        return put(call, args, std::size_t{position});
    });
    // Only direct children are searched, and the first with that rid is removed; an item that is
    // not a direct child is an error.
    add("remove", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(menu, menu_arg(call, args));
        CORVANE_TRY(item_rid, args.u32("item"));
        auto found = std::find_if(menu->items.begin(), menu->items.end(),
                                  [&](const auto& item) { return item->rid() == item_rid; });
        if (found == menu->items.end())
            return Err("item " + std::to_string(item_rid) + " is not in menu " +
                       std::to_string(menu->rid()));
        menu->items.erase(found);
        refresh();
        return Json();
    });
    add("remove_at", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(menu, menu_arg(call, args));
        CORVANE_TRY(position, args.u32("position"));
        // An out-of-range position is not an error: it answers null and changes nothing, while a
        // hit answers the removed item's description.
        if (position >= menu->items.size())
            return Json();
        auto removed = menu->items[position];
        menu->items.erase(menu->items.begin() + position);
        refresh();
        return describe(*removed);
    });
    add("items", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(menu, menu_arg(call, args));
        Json items = Json::array();
        for (const auto& item : menu->items)
            items.push_back(describe(*item));
        return items;
    });
    add("get", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(menu, menu_arg(call, args));
        CORVANE_TRY(id, args.string("id"));
        auto found = menu->find_by_id(id);
        // Answers null when nothing matches the id.
        return found ? describe(*found) : Json();
    });
}

void MenuGroup::add_property_commands() {
    add("text", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(item, menu_arg(call, args));
        return Json(item->text);
    });
    add("set_text", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(item, menu_arg(call, args));
        CORVANE_TRY(text, args.string("text"));
        item->text = std::move(text);
        refresh();
        return Json();
    });
    add("is_enabled", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(item, menu_arg(call, args));
        return Json(item->enabled);
    });
    // Enabled and checked changes only update the item's action, not the menu model, so no refresh
    // follows; sync_action does nothing while the item has no action.
    add("set_enabled", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(item, menu_arg(call, args));
        CORVANE_TRY(enabled, args.boolean("enabled"));
        item->enabled = enabled;
        sync_action(*item);
        return Json();
    });
    add("is_checked", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(item, menu_arg(call, args));
        if (item->kind != MenuKind::check)
            return Err(std::string("only a Check item is checked"));
        return Json(item->checked);
    });
    add("set_checked", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(item, menu_arg(call, args));
        CORVANE_TRY(checked, args.boolean("checked"));
        if (item->kind != MenuKind::check)
            return Err(std::string("only a Check item is checked"));
        item->checked = checked;
        sync_action(*item);
        return Json();
    });
    add("set_accelerator", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(item, menu_arg(call, args));
        CORVANE_TRY(value, args.optional_json("accelerator"));
        // An absent accelerator clears the item's shortcut, the same as an explicit null.
        CORVANE_TRY(accelerator, read_accelerator(value.value_or(Json())));
        item->accelerator = std::move(accelerator);
        refresh();
        return Json();
    });
    add("set_icon", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(item, menu_arg(call, args));
        if (item->kind != MenuKind::icon)
            return Err(std::string("only an Icon item has an icon"));
        // The icon is read twice: as optional JSON to tell absent from present, then as u32 so a
        // present value of the wrong type is rejected; an absent value clears the icon.
        CORVANE_TRY(icon_rid, args.optional_json("icon"));
        if (!icon_rid) {
            item->icon = nullptr;
        } else {
            CORVANE_TRY(rid, args.u32("icon"));
            CORVANE_TRY(image,
                        services_->resources().get<Image>(call.webview_label, rid, "an image"));
            item->icon = std::move(image);
        }
        refresh();
        return Json();
    });
}

void MenuGroup::add_install_commands() {
    add("set_as_app_menu", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(menu, menu_arg(call, args));
        if (menu->kind != MenuKind::menu)
            return Err(std::string("only a Menu can be a menu bar"));
        // Stored only; refresh fills the application's menu bar, and only when the application
        // already has a GMenu menu bar.
        app_menu_ = std::move(menu);
        refresh();
        return Json();
    });
    add("set_as_window_menu", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(menu, menu_arg(call, args));
        if (menu->kind != MenuKind::menu)
            return Err(std::string("only a Menu can be a menu bar"));
        CORVANE_TRY(label, args.optional_string("window"));
        const std::string wanted = label.value_or(call.window_label);
        ShellWindow* window = services_->find_window(wanted);
        if (!window)
            return Err("window `" + wanted + "` not found");
        // The existing bar is found and replaced, so a window without one cannot take a window
        // menu.
        GtkWidget* old_bar = menu_bar_of(*window);
        if (!old_bar)
            return Err("window `" + wanted + "` has no menu bar");
        GtkWidget* box = gtk_widget_get_parent(old_bar);

        // The GMenu stays alive in window_menus_ so that refresh can empty and refill it in place,
        // and the new bar follows it.
        WindowMenu installed{std::move(menu), GObjectPtr<GMenu>(g_menu_new())};
        fill_menu_model(installed.model.get(), *installed.menu, this);
        GtkWidget* bar = gtk_menu_bar_new_from_model(G_MENU_MODEL(installed.model.get()));
        gtk_widget_destroy(old_bar);
        gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
        // Moving the bar to index 0 puts it where the old bar was, above the rest of the box.
        gtk_box_reorder_child(GTK_BOX(box), bar, 0);
        gtk_widget_show_all(bar);
        services_->watch_webview(wanted);
        // A later menu for the same window replaces the earlier one; watching makes sure the entry
        // is erased when the window ends.
        window_menus_.insert_or_assign(wanted, std::move(installed));
        return Json();
    });
    add("popup", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(menu, menu_arg(call, args));
        if (!menu->holds_items())
            return Err(std::string("only a Menu or a Submenu pops up"));
        CORVANE_TRY(label, args.optional_string("window"));
        const std::string wanted = label.value_or(call.window_label);
        ShellWindow* window = services_->find_window(wanted);
        if (!window)
            return Err("window `" + wanted + "` not found");
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window->window()));
        if (!gdk)
            return Err("window `" + wanted + "` is not shown");

        // The anchor defaults to the window's top-left corner; the pointer position replaces it
        // when no `at` is given and a pointer exists.
        GdkRectangle at{0, 0, 1, 1};
        GdkDevice* pointer =
            gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(gdk)));
        CORVANE_TRY(position, args.optional_json("at"));
        if (position) {
            if (!position->is_object() || !(*position)["x"].is_number() ||
                !(*position)["y"].is_number())
                return Err("invalid args `at` for command `popup`: expected {x, y}");
            // Fractional coordinates are truncated toward zero, so 10.9 becomes 10 and -0.5
            // becomes 0.
            at.x = static_cast<int>((*position)["x"].get<double>());
            at.y = static_cast<int>((*position)["y"].get<double>());
        } else if (pointer) {
            gdk_window_get_device_position(gdk, pointer, &at.x, &at.y, nullptr);
        }

        GObjectPtr<GMenu> model(g_menu_new());
        fill_menu_model(model.get(), *menu, this);
        GtkWidget* popup = gtk_menu_new_from_model(G_MENU_MODEL(model.get()));
        gtk_menu_attach_to_widget(GTK_MENU(popup), GTK_WIDGET(window->window()), nullptr);
        // The popup goes once it has closed and its item (if any) has been activated.
        g_signal_connect(popup, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                             g_idle_add(
                                 +[](gpointer widget) {
                                     gtk_widget_destroy(GTK_WIDGET(widget));
                                     return G_SOURCE_REMOVE;
                                 },
                                 shell);
                         }),
                         nullptr);
        // The call does not come from an input event, so the popup gets a click of its own to
        // take the pointer and keyboard with.
        OwnedPtr<GdkEvent, gdk_event_free> trigger(gdk_event_new(GDK_BUTTON_PRESS));
        // The event releases its window when it is freed, hence the extra reference taken here.
        trigger.get()->button.window = GDK_WINDOW(g_object_ref(gdk));
        trigger.get()->button.time = GDK_CURRENT_TIME;
        trigger.get()->button.x = at.x;
        trigger.get()->button.y = at.y;
        trigger.get()->button.button = GDK_BUTTON_SECONDARY;
        if (pointer)
            gdk_event_set_device(trigger.get(), pointer);
        gtk_menu_popup_at_rect(GTK_MENU(popup), gdk, &at, GDK_GRAVITY_NORTH_WEST,
                               GDK_GRAVITY_NORTH_WEST, trigger.get());
        return Json();
    });
}

// Returns the detailed name "app.menu-item-<rid>" (rid 12 gives "app.menu-item-12"), or an empty
// string when there is no application. The action is created once per rid and reused. Each call
// renews the link to the node, the action's state, and the accelerator.
std::string MenuGroup::action_for(const MenuNode& item) {
    GtkApplication* app = services_->host().application();
    if (!app)
        return {};
    const std::string name = "menu-item-" + std::to_string(item.rid());
    auto& action = actions_[item.rid()];
    if (!action) {
        action = GObjectPtr<GSimpleAction>(
            item.kind == MenuKind::check
                ? g_simple_action_new_stateful(name.c_str(), nullptr,
                                               g_variant_new_boolean(item.checked))
                : g_simple_action_new(name.c_str(), nullptr));
        g_object_set_data(G_OBJECT(action.get()), kRidKey, GUINT_TO_POINTER(item.rid()));
        g_signal_connect(action.get(), "activate", G_CALLBACK(on_item_activated), this);
        g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action.get()));
    }
    // `action_items_` is read with lock() in on_item_activated, so a removed node can be gone by
    // the time its action fires.
    action_items_[item.rid()] = std::const_pointer_cast<MenuNode>(item.shared_from_this());
    sync_action(item);
    const std::string detailed = "app." + name;
    std::string accel;
    if (item.accelerator) {
        if (auto converted = toolkit_accelerator(*item.accelerator))
            accel = *converted;
    }
    // With no accelerator, or one that fails to convert, the list holds only the terminator, which
    // clears any earlier binding for the action.
    const char* accels[] = {accel.empty() ? nullptr : accel.c_str(), nullptr};
    gtk_application_set_accels_for_action(app, detailed.c_str(), accels);
    return detailed;
}

void MenuGroup::sync_action(const MenuNode& item) {
    auto found = actions_.find(item.rid());
    if (found == actions_.end())
        return;
    // Only items that already have an action are synced; the action's enabled flag and, for check
    // items, its boolean state follow the node.
    g_simple_action_set_enabled(found->second.get(), item.enabled);
    if (item.kind == MenuKind::check)
        g_simple_action_set_state(found->second.get(), g_variant_new_boolean(item.checked));
}

void MenuGroup::on_item_activated(GSimpleAction* action, GVariant*, gpointer data) {
    auto* self = static_cast<MenuGroup*>(data);
    // The rid comes from the action itself, and a node that is missing or already freed is
    // ignored.
    const auto rid = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(action), kRidKey));
    auto found = self->action_items_.find(rid);
    if (found == self->action_items_.end())
        return;
    auto item = found->second.lock();
    if (!item)
        return;
    // A check item flips its own state before the event, so a page that asks right after sees the
    // new value.
    if (item->kind == MenuKind::check) {
        item->checked = !item->checked;
        self->sync_action(*item);
    }
    (void)self->services_->host().events().emit(kMenuEvent, Json(item->id));
}

// Rebuilds rather than patches: the application menu bar and each window's model are emptied and
// filled again from their trees.
void MenuGroup::refresh() {
    if (app_menu_) {
        GtkApplication* app = services_->host().application();
        GMenuModel* bar = app ? gtk_application_get_menubar(app) : nullptr;
        // Only a GMenu menu bar can be refilled; any other model, or none, leaves the application
        // menu untouched.
        if (bar && G_IS_MENU(bar)) {
            g_menu_remove_all(G_MENU(bar));
            GMenu* window_list = nullptr;
            fill_menu_model(G_MENU(bar), *app_menu_, this, &window_list);
            // When filling yields a window-list section, it gets one entry per open window, titled
            // with the window's title and targeting app.present-window with the window's label.
            if (window_list) {
                for (ShellWindow* window : services_->open_windows()) {
                    GObjectPtr<GMenuItem> entry(
                        g_menu_item_new(gtk_window_get_title(window->window()), nullptr));
                    g_menu_item_set_action_and_target_value(
                        entry.get(), "app.present-window",
                        g_variant_new_string(window->label().c_str()));
                    g_menu_append_item(window_list, entry.get());
                }
            }
        }
    }
    // Window menus are refilled through the same models their bars were built from, so the bars
    // themselves are not replaced.
    for (auto& [label, installed] : window_menus_) {
        g_menu_remove_all(installed.model.get());
        fill_menu_model(installed.model.get(), *installed.menu, this);
    }
}

}  // namespace corvane::gtk
