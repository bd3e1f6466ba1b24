#pragma once

#include <memory>

#include "groups/command_table.h"
#include "groups/group_services.h"

namespace corvane::gtk {

// The `resources` group: a page lets go of an image or menu item it holds.
class ResourcesGroup : public CommandTable {
  public:
    explicit ResourcesGroup(std::shared_ptr<GroupServices> services);

  private:
    std::shared_ptr<GroupServices> services_;
};

}  // namespace corvane::gtk
