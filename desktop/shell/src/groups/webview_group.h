#pragma once

#include <memory>

#include "groups/command_table.h"
#include "groups/group_services.h"

namespace corvane::gtk {

// The `webview` group: the web views, their place and size in their windows, and the developer
// tools toggle. Each window holds one web view under the window's label.
class WebviewGroup : public CommandTable {
  public:
    explicit WebviewGroup(std::shared_ptr<GroupServices> services);

  private:
    std::shared_ptr<GroupServices> services_;
};

}  // namespace corvane::gtk
