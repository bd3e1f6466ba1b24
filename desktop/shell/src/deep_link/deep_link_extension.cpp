/*
 * Wires the deep-link extension into the host. setup parses the extension's settings and registers
 * the command group, which shares the same URL list. on_event records each opened-URLs delivery in
 * that list.
 */
#include "deep_link/deep_link_extension.h"

#include <exception>

#include "deep_link/deep_link_commands.h"
#include "host/host_services.h"

namespace corvane {

DeepLinkExtension::DeepLinkExtension()
    : name_(kDeepLinkGroupName), urls_(std::make_shared<CurrentUrlList>()) {}

Result<void> DeepLinkExtension::setup(HostServices& host, const nlohmann::json& settings) {
    auto parsed = parse_deep_link_settings(settings);
    // On a settings error nothing is registered and host_ stays null, so later deliveries are
    // still stored but never announced.
    if (!parsed)
        return Err(std::move(parsed).error());
    settings_ = std::move(*parsed);
    host_ = &host;
    host.register_group(name_, std::make_shared<DeepLinkCommands>(urls_));
    return {};
}

void DeepLinkExtension::on_event(const AppEvent& event) {
    // Events of every other kind are ignored.
    const auto* opened = std::get_if<OpenedUrlsEvent>(&event);
    if (!opened)
        return;
    if (host_) {
        // A failed announcement is not the delivery's failure: the list is kept all the same.
        try {
            (void)host_->emit_event(kNewUrlEvent, Json(opened->urls));
        } catch (const std::exception&) {
        }
    }
    urls_->replace(opened->urls);
}

}  // namespace corvane
