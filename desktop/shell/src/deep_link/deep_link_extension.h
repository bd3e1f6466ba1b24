#pragma once

#include <memory>
#include <optional>
#include <string>

#include "deep_link/current_url_list.h"
#include "deep_link/deep_link_settings.h"
#include "host/extension.h"

namespace corvane {

inline constexpr std::string_view kNewUrlEvent = "deep-link://new-url";

// Takes in the `corva:` links the desktop hands the running shell: announces each delivery to
// listening pages as "deep-link://new-url" and keeps it as the current URL list, which the
// `deep-link` command group serves.
class DeepLinkExtension : public Extension {
  public:
    DeepLinkExtension();

    const std::string& name() const override { return name_; }
    Result<void> setup(HostServices& host, const nlohmann::json& settings) override;
    void on_event(const AppEvent& event) override;

    const CurrentUrlList& current_urls() const { return *urls_; }
    const std::optional<DeepLinkSettings>& settings() const { return settings_; }

  private:
    std::string name_;
    std::shared_ptr<CurrentUrlList> urls_;
    std::optional<DeepLinkSettings> settings_;
    HostServices* host_ = nullptr;
};

}  // namespace corvane
