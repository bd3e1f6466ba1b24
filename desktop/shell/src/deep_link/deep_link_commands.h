#pragma once

#include <memory>
#include <string_view>

#include "bridge/dispatcher.h"
#include "deep_link/current_url_list.h"

namespace corvane {

inline constexpr std::string_view kDeepLinkGroupName = "deep-link";

// The `deep-link` command group: `get_current` answers with the current URL list (null while
// absent); `register`, `unregister` and `is_registered` read `protocol` and are refused, since the
// desktop learns the scheme from the installed .desktop file, not from the running shell.
class DeepLinkCommands : public CommandGroup {
  public:
    explicit DeepLinkCommands(std::shared_ptr<const CurrentUrlList> urls)
        : urls_(std::move(urls)) {}

    bool handle(const GroupCall& call, Responder respond) override;

  private:
    std::shared_ptr<const CurrentUrlList> urls_;
};

}  // namespace corvane
