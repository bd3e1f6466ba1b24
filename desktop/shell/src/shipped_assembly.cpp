#include <memory>

#include "app.h"
#include "assets/embedded_assets.h"
#include "bridge/generated_policy.h"
#include "config/build_settings.h"
#include "url/url.h"

namespace corvane {
namespace {

std::string host_of(std::string_view origin) {
    auto parsed = url::parse(origin);
    return parsed ? parsed->hostname() : std::string();
}

}  // namespace

Assembly shipped_assembly() {
    Assembly assembly;
    assembly.build_context = []() -> Result<ApplicationContext> {
        auto settings = build_settings(generated::default_window_icon());
        if (!settings) return Err(settings.error());
        ApplicationContext context;
        context.settings = std::move(settings.value());
        context.assets = &generated::embedded_asset_table();
        context.policy = std::make_shared<const AccessPolicy>(generated::access_policy());
        return context;
    };
    assembly.trust_cert_pem = std::string(generated::test_trust_certificate_pem());
    if (!assembly.trust_cert_pem.empty()) assembly.trust_host = host_of(generated::app_origin());
    return assembly;
}

}  // namespace corvane
