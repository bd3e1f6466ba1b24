/*
 * Keeps per-web-view event listeners under one mutex and delivers events by running page-side
 * callbacks. Page calls arrive through `handle`, which routes to listen, unlisten, emit or emit_to
 * and answers once with the result. Host-side `emit` and `emit_to` validate the event name and
 * take the same delivery path. Delivery has two steps: scripts_for builds one script per web view
 * under the lock, and run hands those scripts to the EventSink after the lock is released.
 */
#include "bridge/event_group.h"

#include <algorithm>

#include "bridge/argument_reader.h"
#include "bridge/script_json.h"

namespace corvane {
namespace {

// The same text is used for rejected names from pages and from host-side emits.
constexpr std::string_view kInvalidEventName = "invalid event name";

// A missing or non-string `event` returns the reader's own error unchanged; only a string that
// fails the character rule gets kInvalidEventName.
Result<std::string> read_event_name(const ArgumentReader& args) {
    auto event = args.string("event");
    if (!event)
        return event;
    if (!is_valid_event_name(*event))
        return Err(std::string(kInvalidEventName));
    return event;
}

// A target names a web view: a label, or an object with a `label` member. Without a label
// (absent, null, or an object such as {"kind": "Any"}) it names none.
Result<std::optional<std::string>> parse_target(const ArgumentReader& args, const Json& target) {
    // Numbers, booleans, arrays and objects whose `label` is neither null nor a string all fall
    // through to the error below.
    if (target.is_null())
        return std::optional<std::string>{};
    if (target.is_string())
        return std::optional<std::string>(target.get<std::string>());
    if (target.is_object()) {
        const auto label = target.find("label");
        if (label == target.end() || label->is_null())
            return std::optional<std::string>{};
        if (label->is_string())
            return std::optional<std::string>(label->get<std::string>());
    }
    return Err("invalid args `target` for command `" + args.command() +
               "`: invalid type: " + describe_json_type(target) + ", expected a web view label");
}

}  // namespace

// For example, "app:ready/1" passes, while "a b" (space) and "" fail.
bool is_valid_event_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '/' || c == ':' || c == '_';
    });
}

bool EventGroup::handle(const GroupCall& call, Responder respond) {
    // Only the four known commands assign `answer`. Any other name returns false without calling
    // `respond`, so the dispatcher replies "not found".
    Result<Json> answer = Json();
    if (call.command == "listen")
        answer = listen(call.call, call.command);
    else if (call.command == "unlisten")
        answer = unlisten(call.call, call.command);
    else if (call.command == "emit")
        answer = emit_from_page(call.call, call.command);
    else if (call.command == "emit_to")
        answer = emit_to_from_page(call.call, call.command);
    else
        return false;
    respond(answer ? Answer::resolve(std::move(*answer)) : Answer::reject(answer.error()));
    return true;
}

Result<Json> EventGroup::listen(const Call& call, std::string_view command) {
    const ArgumentReader args(call, std::string(command));
    auto event = read_event_name(args);
    if (!event)
        return Err(event.error());
    auto handler = args.u32("handler");
    if (!handler)
        return Err(handler.error());
    auto target_value = args.optional_json("target");
    if (!target_value)
        return Err(target_value.error());
    auto target = parse_target(args, target_value->value_or(Json()));
    if (!target)
        return Err(target.error());

    std::lock_guard lock(lock_);
    const std::uint32_t id = next_id_;
    // Ids wrap from UINT32_MAX back to 1, so 0 is never handed out.
    next_id_ = next_id_ == UINT32_MAX ? 1 : next_id_ + 1;
    // The listener is filed under the calling web view's label, not under its target; the target
    // only filters deliveries later.
    listeners_[call.webview_label].push_back(
        Listener{std::move(*event), id, *handler, std::move(*target)});
    return Json(id);
}

Result<Json> EventGroup::unlisten(const Call& call, std::string_view command) {
    const ArgumentReader args(call, std::string(command));
    auto event = read_event_name(args);
    if (!event)
        return Err(event.error());
    auto id = args.u32("eventId");
    if (!id)
        return Err(id.error());

    std::lock_guard lock(lock_);
    // A page can only remove listeners of its own web view, and both the id and the event must
    // match. An unknown id removes nothing and still resolves with null.
    const auto webview = listeners_.find(call.webview_label);
    if (webview != listeners_.end()) {
        std::erase_if(webview->second, [&](const Listener& listener) {
            return listener.id == *id && listener.event == *event;
        });
        // Empty entries are dropped so the map holds only web views that still have listeners.
        if (webview->second.empty())
            listeners_.erase(webview);
    }
    return Json();
}

Result<Json> EventGroup::emit_from_page(const Call& call, std::string_view command) {
    const ArgumentReader args(call, std::string(command));
    auto event = read_event_name(args);
    if (!event)
        return Err(event.error());
    auto payload = args.optional_json("payload");
    if (!payload)
        return Err(payload.error());
    // With no web view named, the target filter in scripts_for is skipped, so targeted listeners
    // receive this too.
    run(scripts_for(std::nullopt, *event, payload->value_or(Json())));
    return Json();
}

Result<Json> EventGroup::emit_to_from_page(const Call& call, std::string_view command) {
    const ArgumentReader args(call, std::string(command));
    auto target_value = args.json("target");
    if (!target_value)
        return Err(target_value.error());
    auto target = parse_target(args, *target_value);
    if (!target)
        return Err(target.error());
    // A target that names no web view, such as null or {"kind":"Any"}, is rejected here. Because
    // `target` is read before `event`, its error wins when both are bad.
    if (!target->has_value())
        return Err("invalid args `target` for command `" + args.command() + "`: invalid type: " +
                   describe_json_type(*target_value) + ", expected a web view label");
    auto event = read_event_name(args);
    if (!event)
        return Err(event.error());
    auto payload = args.optional_json("payload");
    if (!payload)
        return Err(payload.error());
    // The first dereference opens the Result and the second the optional, which holds a label at
    // this point.
    run(scripts_for(std::string_view(**target), *event, payload->value_or(Json())));
    return Json();
}

Result<void> EventGroup::emit(std::string_view event, const Json& payload) {
    if (!is_valid_event_name(event))
        return Err(std::string(kInvalidEventName));
    run(scripts_for(std::nullopt, event, payload));
    return {};
}

Result<void> EventGroup::emit_to(std::string_view webview_label, std::string_view event,
                                 const Json& payload) {
    if (!is_valid_event_name(event))
        return Err(std::string(kInvalidEventName));
    run(scripts_for(webview_label, event, payload));
    return {};
}

bool EventGroup::has_listeners(std::string_view webview_label, std::string_view event) const {
    std::lock_guard lock(lock_);
    const auto webview = listeners_.find(webview_label);
    if (webview == listeners_.end())
        return false;
    return std::any_of(webview->second.begin(), webview->second.end(),
                       [&](const Listener& listener) { return listener.event == event; });
}

void EventGroup::remove_webview(std::string_view webview_label) {
    std::lock_guard lock(lock_);
    const auto webview = listeners_.find(webview_label);
    if (webview != listeners_.end())
        listeners_.erase(webview);
}

// Walks every web view, or only `only_webview`, and concatenates one runCallback call per matching
// listener into that web view's script.
EventGroup::Scripts EventGroup::scripts_for(std::optional<std::string_view> only_webview,
                                            std::string_view event, const Json& payload) const {
    // Serialised once, outside the lock; each listener only adds its own id around it.
    const std::string payload_json = script_safe_json(payload);
    const std::string event_json = script_safe_json(Json(std::string(event)));
    Scripts scripts;
    std::lock_guard lock(lock_);
    for (const auto& [label, listeners] : listeners_) {
        if (only_webview && label != *only_webview)
            continue;
        std::string script;
        for (const Listener& listener : listeners) {
            if (listener.event != event)
                continue;
            // For example, take a listener registered in "main" with target "side".
            // emit_to("main") skips it, emit_to("side") never visits "main", and only emit reaches
            // it.
            if (only_webview && listener.target && *listener.target != *only_webview)
                continue;
            // For example, handler 7 with listener id 3 and event "ready" yields runCallback(7,
            // {"event":"ready","id":3,"payload":null}); when the payload is null.
            script += "window.__HOST_BRIDGE__.runCallback(" + std::to_string(listener.handler) +
                      ", {\"event\":" + event_json + ",\"id\":" + std::to_string(listener.id) +
                      ",\"payload\":" + payload_json + "});";
        }
        // Web views without a matching listener get no script at all.
        if (!script.empty())
            scripts.emplace_back(label, std::move(script));
    }
    return scripts;
}

// The scripts are already built, so listeners added or removed while these scripts run do not
// change this delivery.
void EventGroup::run(const Scripts& scripts) {
    // Outside the lock: a sink may hand the script straight to a page that calls back in.
    for (const auto& [label, script] : scripts)
        sink_.evaluate_script(label, script);
}

}  // namespace corvane
