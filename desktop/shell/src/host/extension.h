#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/app_event.h"
#include "support/result.h"

namespace corvane {

class HostServices;

// Something the shell adds to the host: set up once before the event loop, then told of every
// application event.
class Extension {
  public:
    virtual ~Extension() = default;
    virtual const std::string& name() const = 0;
    // `settings` is a copy of the extension's settings entry, or null when it has none.
    virtual Result<void> setup(HostServices& host, const nlohmann::json& settings) = 0;
    virtual void on_event(const AppEvent& event) = 0;
};

// Ordered; registering a name again removes the earlier extension and appends the new one.
class ExtensionList {
  public:
    void register_extension(std::shared_ptr<Extension> extension);
    const std::vector<std::shared_ptr<Extension>>& items() const { return items_; }

  private:
    std::vector<std::shared_ptr<Extension>> items_;
};

}  // namespace corvane
