#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "groups/image_group.h"
#include "groups/resource_table.h"
#include "support/result.h"

namespace corvane::gtk {

inline constexpr std::string_view kWindowMenuId = "__framework_window_menu__";
inline constexpr std::string_view kHelpMenuId = "__framework_help_menu__";

// Menu is a menu bar (or a popup menu) and never an item; Submenu is an item holding items.
enum class MenuKind { menu, submenu, item, predefined, check, icon };

// The standard items; those without a meaning on this desktop (Services, Hide Others, Show All)
// are kept in the model but not shown.
enum class PredefinedItem {
    separator,
    about,
    services,
    hide,
    hide_others,
    show_all,
    quit,
    close_window,
    undo,
    redo,
    cut,
    copy,
    paste,
    select_all,
    fullscreen,
    minimize,
    maximize,
};

std::optional<MenuKind> menu_kind_from_name(std::string_view name);
std::string_view menu_kind_name(MenuKind kind);
std::optional<PredefinedItem> predefined_item_from_name(std::string_view name);
std::string_view predefined_item_name(PredefinedItem item);

// One menu, submenu or item. A node may sit in several menus; a menu never contains itself.
class MenuNode : public Resource, public std::enable_shared_from_this<MenuNode> {
  public:
    explicit MenuNode(MenuKind kind) : kind(kind) {}

    MenuKind kind;
    std::string id;
    std::string text;
    bool enabled = true;
    bool checked = false;                    // check items only
    std::optional<std::string> accelerator;  // as given, e.g. "CmdOrCtrl+Shift+K"
    std::optional<PredefinedItem> predefined;
    std::shared_ptr<Image> icon;
    std::vector<std::shared_ptr<MenuNode>> items;  // menus and submenus only

    bool holds_items() const { return kind == MenuKind::menu || kind == MenuKind::submenu; }
    // True when `other` is this node or lies anywhere below it.
    bool reaches(const MenuNode& other) const;
    // The first node below this one (depth first) whose id is `wanted`.
    std::shared_ptr<MenuNode> find_by_id(std::string_view wanted) const;
};

// Puts `items` into `menu` at `position` (0 to the number of items), refusing what would make a
// menu contain itself, a Menu nested as an item, or a menu that holds no items.
Result<void> insert_menu_items(MenuNode& menu, const std::vector<std::shared_ptr<MenuNode>>& items,
                               std::size_t position);

// The label a predefined item shows when it has no text of its own.
std::string predefined_item_label(PredefinedItem item, std::string_view app_name);

// The shell's default menu bar: the package name's submenu, File, Edit, View, Window and Help.
std::shared_ptr<MenuNode> default_menu_tree(const std::string& package_name,
                                            const std::string& app_name);

}  // namespace corvane::gtk
