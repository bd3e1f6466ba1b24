#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "bridge/call.h"
#include "bridge/dispatcher.h"
#include "support/result.h"

namespace corvane {

// What the host offers extensions during set-up and afterwards.
class HostServices {
  public:
    virtual ~HostServices() = default;
    // Makes `group` answer "plugin:<name>|..." calls.
    virtual void register_group(std::string name, std::shared_ptr<CommandGroup> group) = 0;
    // Announces an event to every web view whose page listens for it.
    virtual Result<void> emit_event(std::string_view event, const Json& payload) = 0;
};

}  // namespace corvane
