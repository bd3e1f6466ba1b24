#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "groups/command_table.h"
#include "groups/group_services.h"
#include "groups/menu_model.h"
#include "groups/menu_render.h"
#include "platform/gtk/gobject_ptr.h"

namespace corvane::gtk {

// Activating a user item announces its id to the pages under this event.
inline constexpr std::string_view kMenuEvent = "menu-event";

// The `menu` group: menus and their items as page-held resources, shown as the menu bar of the
// application or of one window, or as a popup. Installed menus follow every later change.
class MenuGroup : public CommandTable, private MenuItemActions {
  public:
    MenuGroup(std::shared_ptr<GroupServices> services, std::string package_name,
              std::string app_name);
    ~MenuGroup() override;

  private:
    struct WindowMenu {
        std::shared_ptr<MenuNode> menu;
        GObjectPtr<GMenu> model;
    };

    std::string action_for(const MenuNode& item) override;
    static void on_item_activated(GSimpleAction* action, GVariant*, gpointer self);

    Result<std::shared_ptr<MenuNode>> node(const Call& call, std::uint32_t rid) const;
    Result<std::shared_ptr<MenuNode>> menu_arg(const Call& call, const ArgumentReader& args) const;
    Result<std::shared_ptr<MenuNode>> build(const Call& call, MenuKind kind, const Json& options,
                                            const std::string& command);
    Result<std::vector<std::shared_ptr<MenuNode>>> read_items(const Call& call,
                                                              const ArgumentReader& args);
    Json describe(const MenuNode& node) const;
    Json handle_of(const MenuNode& node) const;
    void add_to_menu_commands();
    void add_property_commands();
    void add_install_commands();
    void refresh();
    void sync_action(const MenuNode& item);

    std::shared_ptr<GroupServices> services_;
    std::string package_name_;
    std::string app_name_;
    std::map<std::uint32_t, GObjectPtr<GSimpleAction>> actions_;
    std::map<std::uint32_t, std::weak_ptr<MenuNode>> action_items_;
    std::shared_ptr<MenuNode> app_menu_;
    std::map<std::string, WindowMenu, std::less<>> window_menus_;
};

}  // namespace corvane::gtk
