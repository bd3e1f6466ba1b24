#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "bridge/call.h"
#include "bridge/dispatcher.h"

namespace corvane::gtk {

// Where a web view's bridge calls go, and what the host knows about their sender.
struct BridgeEndpoint {
    Dispatcher* dispatcher = nullptr;
    // The URL of the document that is committed in the web view now, as the engine reports it:
    // that document is the only one whose calls can arrive.
    std::function<std::string()> committed_page_url;
    std::string window_label;
    std::string webview_label;
};

// Reads one posted message into a Call; nullopt when it is not a well-formed bridge message.
std::optional<Call> decode_bridge_message(JSCValue* message);

// Listens on the user content manager's bridge channel; `endpoint` must outlive the manager.
void connect_bridge_transport(WebKitUserContentManager* manager, BridgeEndpoint* endpoint);

}  // namespace corvane::gtk
