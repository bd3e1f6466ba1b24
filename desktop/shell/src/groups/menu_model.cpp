/*
 * Maps menu kinds and standard item names to and from their page-facing strings, and builds and
 * edits the MenuNode trees that menu_render turns into toolkit models. Name lookups scan small
 * constant tables from start to end, so each name and its enum value are written down once and
 * serve both directions. insert_menu_items checks a whole batch before inserting any of it, so a
 * refused call leaves the menu unchanged. default_menu_tree assembles the shell's stock bar from
 * the local predefined and submenu helpers.
 */
#include "groups/menu_model.h"

#include <array>
#include <utility>

namespace corvane::gtk {
namespace {

// All six MenuKind values are listed, so menu_kind_name never reaches its fallback for a valid
// kind.
constexpr std::array<std::pair<std::string_view, MenuKind>, 6> kKindNames = {{
    {"Menu", MenuKind::menu},
    {"Submenu", MenuKind::submenu},
    {"MenuItem", MenuKind::item},
    {"Predefined", MenuKind::predefined},
    {"Check", MenuKind::check},
    {"Icon", MenuKind::icon},
}};

// All 17 PredefinedItem values appear here, so predefined_item_name never reaches its "Separator"
// fallback for a valid value.
constexpr std::array<std::pair<std::string_view, PredefinedItem>, 17> kPredefinedNames = {{
    {"Separator", PredefinedItem::separator},
    {"About", PredefinedItem::about},
    {"Services", PredefinedItem::services},
    {"Hide", PredefinedItem::hide},
    {"HideOthers", PredefinedItem::hide_others},
    {"ShowAll", PredefinedItem::show_all},
    {"Quit", PredefinedItem::quit},
    {"CloseWindow", PredefinedItem::close_window},
    {"Undo", PredefinedItem::undo},
    {"Redo", PredefinedItem::redo},
    {"Cut", PredefinedItem::cut},
    {"Copy", PredefinedItem::copy},
    {"Paste", PredefinedItem::paste},
    {"SelectAll", PredefinedItem::select_all},
    {"Fullscreen", PredefinedItem::fullscreen},
    {"Minimize", PredefinedItem::minimize},
    {"Maximize", PredefinedItem::maximize},
}};

// The node's text is the default label, which for About, Hide and Quit embeds app_name; a
// separator gets an empty label.
std::shared_ptr<MenuNode> predefined(PredefinedItem item, std::string_view app_name) {
    auto node = std::make_shared<MenuNode>(MenuKind::predefined);
    node->predefined = item;
    node->text = predefined_item_label(item, app_name);
    return node;
}

// An empty id, the default, leaves the submenu without one; fill_menu_model appends the
// open-windows section only when the id equals kWindowMenuId.
std::shared_ptr<MenuNode> submenu(std::string text, std::vector<std::shared_ptr<MenuNode>> items,
                                  std::string id = {}) {
    auto node = std::make_shared<MenuNode>(MenuKind::submenu);
    node->text = std::move(text);
    node->id = std::move(id);
    node->items = std::move(items);
    return node;
}

}  // namespace

// Exact, case-sensitive match: "menu" is not found, unlike base-directory names, which ignore
// case.
std::optional<MenuKind> menu_kind_from_name(std::string_view name) {
    for (const auto& [known, kind] : kKindNames)
        if (known == name)
            return kind;
    return std::nullopt;
}

std::string_view menu_kind_name(MenuKind kind) {
    for (const auto& [name, known] : kKindNames)
        if (known == kind)
            return name;
    return "MenuItem";
}

std::optional<PredefinedItem> predefined_item_from_name(std::string_view name) {
    for (const auto& [known, item] : kPredefinedNames)
        if (known == name)
            return item;
    return std::nullopt;
}

std::string_view predefined_item_name(PredefinedItem item) {
    for (const auto& [name, known] : kPredefinedNames)
        if (known == item)
            return name;
    return "Separator";
}

// Compares addresses, not ids or contents, so two distinct nodes with equal fields do not reach
// each other. Recursion keeps no visited set, so the graph below this node must have no cycle.
bool MenuNode::reaches(const MenuNode& other) const {
    if (this == &other)
        return true;
    for (const auto& item : items)
        if (item->reaches(other))
            return true;
    return false;
}

// A child's own id is checked before descending into it, so a matching child wins over a deeper
// match inside it; this node's own id is never compared.
std::shared_ptr<MenuNode> MenuNode::find_by_id(std::string_view wanted) const {
    for (const auto& item : items) {
        if (item->id == wanted)
            return item;
        if (auto found = item->find_by_id(wanted))
            return found;
    }
    return nullptr;
}

Result<void> insert_menu_items(MenuNode& menu, const std::vector<std::shared_ptr<MenuNode>>& items,
                               std::size_t position) {
    if (!menu.holds_items())
        return Err("items can only be added to a Menu or a Submenu, not to a " +
                   std::string(menu_kind_name(menu.kind)));
    // Position equal to the size appends: for a menu of 3 items, 0 to 3 are accepted and 4 is
    // refused.
    if (position > menu.items.size())
        return Err("position " + std::to_string(position) + " is out of range for a menu of " +
                   std::to_string(menu.items.size()) + " items");
    // Every item is validated before any is inserted. Duplicates are not refused, because one node
    // may sit in several menus.
    for (const auto& item : items) {
        if (item->kind == MenuKind::menu)
            return Err(std::string("a Menu cannot be an item; use a Submenu"));
        // True when the item is the menu itself or already contains it; either way the menu would
        // become its own descendant.
        if (item->reaches(menu))
            return Err(std::string("a menu cannot contain itself"));
    }
    menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(position), items.begin(),
                      items.end());
    return {};
}

std::string predefined_item_label(PredefinedItem item, std::string_view app_name) {
    const std::string name(app_name);
    switch (item) {
        case PredefinedItem::separator:
            return "";
        case PredefinedItem::about:
            return "About " + name;
        case PredefinedItem::services:
            return "Services";
        case PredefinedItem::hide:
            return "Hide " + name;
        case PredefinedItem::hide_others:
            return "Hide Others";
        case PredefinedItem::show_all:
            return "Show All";
        case PredefinedItem::quit:
            return "Quit " + name;
        case PredefinedItem::close_window:
            return "Close Window";
        case PredefinedItem::undo:
            return "Undo";
        case PredefinedItem::redo:
            return "Redo";
        case PredefinedItem::cut:
            return "Cut";
        case PredefinedItem::copy:
            return "Copy";
        case PredefinedItem::paste:
            return "Paste";
        case PredefinedItem::select_all:
            return "Select All";
        case PredefinedItem::fullscreen:
            return "Toggle Full Screen";
        case PredefinedItem::minimize:
            return "Minimize";
        case PredefinedItem::maximize:
            return "Zoom";
    }
    // Reached only for a value outside the enum, since every case above returns.
    return "";
}

std::shared_ptr<MenuNode> default_menu_tree(const std::string& package_name,
                                            const std::string& app_name) {
    using P = PredefinedItem;
    // Each call makes a new node, so the two Close Window entries and the separators are distinct
    // nodes.
    auto item = [&](P which) { return predefined(which, app_name); };
    auto bar = std::make_shared<MenuNode>(MenuKind::menu);
    bar->items = {
        submenu(package_name,
                {item(P::about), item(P::separator), item(P::services), item(P::separator),
                 item(P::hide), item(P::hide_others), item(P::separator), item(P::quit)}),
        submenu("File", {item(P::close_window)}),
        submenu("Edit", {item(P::undo), item(P::redo), item(P::separator), item(P::cut),
                         item(P::copy), item(P::paste), item(P::select_all)}),
        submenu("View", {item(P::fullscreen)}),
        submenu("Window",
                {item(P::minimize), item(P::maximize), item(P::separator), item(P::close_window)},
                std::string(kWindowMenuId)),
        submenu("Help", {}, std::string(kHelpMenuId)),
    };
    return bar;
}

}  // namespace corvane::gtk
