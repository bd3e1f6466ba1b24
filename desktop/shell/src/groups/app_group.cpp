/*
 * Answers the `app` commands: the application's name, version and identifier from the shared
 * services, the web engine's version, fixed answers for the bundle type and multiple windows, and
 * a list of event listeners for each web view. Listeners are kept in `listeners_`, keyed by the
 * calling web view's label. Registering one asks the services to watch that web view's window. The
 * callback given to `on_webview_gone` then drops the whole list when that window is destroyed.
 */
#include "groups/app_group.h"

#include <webkit2/webkit2.h>

#include <algorithm>

#include "bridge/event_group.h"

namespace corvane::gtk {
namespace {

// Shared by register and remove, so both refuse a malformed event name with the same error before
// `listeners_` is touched.
Result<std::string> read_event(const ArgumentReader& args) {
    CORVANE_TRY(event, args.string("event"));
    if (!is_valid_event_name(event))
        return Err(std::string("invalid event name"));
    return event;
}

}  // namespace

// Built from the run-time library's three version numbers; for example, major 2, minor 44 and
// micro 1 give "2.44.1".
std::string web_engine_version() {
    return std::to_string(webkit_get_major_version()) + "." +
           std::to_string(webkit_get_minor_version()) + "." +
           std::to_string(webkit_get_micro_version());
}

AppGroup::AppGroup(std::shared_ptr<GroupServices> services) : services_(std::move(services)) {
    // The callback erases every listener of the web view whose window went away, and it captures
    // `this`.
    services_->on_webview_gone([this](const std::string& label) { listeners_.erase(label); });

    add("name", [this](const Call&, const ArgumentReader&) -> Result<Json> {
        return Json(services_->app().name);
    });
    add("version", [this](const Call&, const ArgumentReader&) -> Result<Json> {
        return Json(services_->app().version);
    });
    add("identifier", [this](const Call&, const ArgumentReader&) -> Result<Json> {
        return Json(services_->app().identifier);
    });
    add("framework_version", [](const Call&, const ArgumentReader&) -> Result<Json> {
        return Json(web_engine_version());
    });
    // Linux builds are not made into a package format yet, so there is no bundle type to name.
    add("bundle_type", [](const Call&, const ArgumentReader&) -> Result<Json> { return Json(); });
    add("supports_multiple_windows",
        [](const Call&, const ArgumentReader&) -> Result<Json> { return Json(true); });

    // Duplicates are not checked: registering the same event and handler twice stores two entries,
    // and a single remove_listener then erases both.
    add("register_listener", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(event, read_event(args));
        CORVANE_TRY(handler, args.u32("handler"));
        // Watching comes before storing so the list is dropped when the window ends; watch_webview
        // returns early for labels it already watches or that have no live window.
        services_->watch_webview(call.webview_label);
        listeners_[call.webview_label].push_back(Listener{std::move(event), handler});
        return Json();
    });
    add("remove_listener", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(event, read_event(args));
        CORVANE_TRY(handler, args.u32("handler"));
        auto webview = listeners_.find(call.webview_label);
        if (webview != listeners_.end()) {
            std::erase_if(webview->second, [&](const Listener& listener) {
                return listener.event == event && listener.handler == handler;
            });
            // Empty lists are erased so the map holds only web views with at least one listener;
            // removing a pair that was never registered still answers null.
            if (webview->second.empty())
                listeners_.erase(webview);
        }
        return Json();
    });
}

}  // namespace corvane::gtk
