/*
 * Assembles the released program: the deep-link extension, a secure-store command table backed by
 * the Secret Service store, and a context builder that combines the generated settings, embedded
 * assets and access policy. A trust host is derived from the app origin only when the generated
 * test certificate is non-empty.
 */
#include <memory>

#include "app.h"
#include "assets/embedded_assets.h"
#include "bridge/generated_policy.h"
#include "commands/secure_store_commands.h"
#include "config/build_settings.h"
#include "deep_link/deep_link_extension.h"
#include "platform/gtk/secret_service_store.h"
#include "url/url.h"

namespace corvane {
namespace {

// Empty when the origin does not parse.
std::string host_of(std::string_view origin) {
    auto parsed = url::parse(origin);
    return parsed ? parsed->hostname() : std::string();
}

}  // namespace

// A settings error is passed on unchanged; the assets point at the generated table and the policy
// is copied into a shared constant.
Result<ApplicationContext> build_shipped_context() {
    auto settings = build_settings(generated::default_window_icon());
    if (!settings)
        return Err(settings.error());
    ApplicationContext context;
    context.settings = std::move(settings.value());
    context.assets = &generated::embedded_asset_table();
    context.policy = std::make_shared<const AccessPolicy>(generated::access_policy());
    return context;
}

Assembly shipped_assembly() {
    Assembly assembly;
    assembly.extensions.push_back(std::make_shared<DeepLinkExtension>());
    assembly.command_handler =
        make_secure_store_command_table(std::make_shared<gtk::SecretServiceStore>());
    // Stored as a function for the host to call later, not called here.
    assembly.build_context = build_shipped_context;
    assembly.trust_cert_pem = std::string(generated::test_trust_certificate_pem());
    if (!assembly.trust_cert_pem.empty())
        assembly.trust_host = host_of(generated::app_origin());
    return assembly;
}

}  // namespace corvane
