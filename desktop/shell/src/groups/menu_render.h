#pragma once

#include <gio/gio.h>

#include <string>

#include "groups/menu_model.h"

namespace corvane::gtk {

// Gives the action that activates a user item ("app.…"), or "" to show it inactive.
class MenuItemActions {
  public:
    virtual ~MenuItemActions() = default;
    virtual std::string action_for(const MenuNode& item) = 0;
};

// Fills `target` with the items of `menu`, one section for each run of items between separators.
// Predefined items go to the shell's own actions; user items to `actions` (none: inactive).
// The submenu with the window-menu id gets a last section for the list of open windows, handed
// back through `window_list` when given.
void fill_menu_model(GMenu* target, const MenuNode& menu, MenuItemActions* actions,
                     GMenu** window_list = nullptr);

}  // namespace corvane::gtk
