#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "groups/command_table.h"
#include "groups/group_services.h"

namespace corvane::gtk {

// The `app` group: what the application reports about itself, and the listeners that pages
// register for application-level events.
class AppGroup : public CommandTable {
  public:
    explicit AppGroup(std::shared_ptr<GroupServices> services);

  private:
    struct Listener {
        std::string event;
        std::uint32_t handler;
    };

    std::shared_ptr<GroupServices> services_;
    std::map<std::string, std::vector<Listener>, std::less<>> listeners_;  // by web view
};

// The web engine's version, "major.minor.micro".
std::string web_engine_version();

}  // namespace corvane::gtk
