#pragma once

#include <memory>

#include "groups/command_table.h"
#include "groups/group_services.h"

namespace corvane::gtk {

// The `window` group: read-only queries about the windows (each takes an optional `label`, the
// calling window by default), and the maximise toggle.
class WindowGroup : public CommandTable {
  public:
    explicit WindowGroup(std::shared_ptr<GroupServices> services);

  private:
    using WindowQuery = std::function<Result<Json>(ShellWindow&, const ArgumentReader&)>;
    void add_query(std::string name, WindowQuery query);

    std::shared_ptr<GroupServices> services_;
};

}  // namespace corvane::gtk
