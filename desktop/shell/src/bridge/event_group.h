#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/dispatcher.h"
#include "support/result.h"

namespace corvane {

// Announced to the pages of a window whose close button was pressed; a listener keeps it open.
inline constexpr std::string_view kCloseRequestedEvent = "corvane://close-requested";

// Runs script in a web view's current page; supplied by the platform, callable from any thread.
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual void evaluate_script(const std::string& webview_label, const std::string& script) = 0;
};

// Letters, digits and "-", "/", ":", "_"; at least one.
bool is_valid_event_name(std::string_view name);

// The `event` group: pages listen for named events and the host or pages emit them. Listeners
// belong to the web view that registered them; a delivery runs the page-side callback the
// listener named, with {"event", "id", "payload"}.
class EventGroup : public CommandGroup {
  public:
    // `sink` must outlive the group.
    explicit EventGroup(EventSink& sink) : sink_(sink) {}

    bool handle(const GroupCall& call, Responder respond) override;

    // To every listener of `event` in every web view.
    Result<void> emit(std::string_view event, const Json& payload);
    // To the listeners of `event` in the web view `webview_label` only.
    Result<void> emit_to(std::string_view webview_label, std::string_view event,
                         const Json& payload);
    bool has_listeners(std::string_view webview_label, std::string_view event) const;
    // Forgets a web view's listeners. Call it when the web view goes away and whenever it starts a
    // new document: the old page's callbacks are gone, and the next page must not receive what
    // the previous one listened for.
    void remove_webview(std::string_view webview_label);

  private:
    struct Listener {
        std::string event;
        std::uint32_t id;
        std::uint32_t handler;
        std::optional<std::string> target;  // only emit_to this label (or emit) reaches it
    };
    using Scripts = std::vector<std::pair<std::string, std::string>>;  // label, script

    Result<Json> listen(const Call& call, std::string_view command);
    Result<Json> unlisten(const Call& call, std::string_view command);
    Result<Json> emit_from_page(const Call& call, std::string_view command);
    Result<Json> emit_to_from_page(const Call& call, std::string_view command);

    Scripts scripts_for(std::optional<std::string_view> only_webview, std::string_view event,
                        const Json& payload) const;
    void run(const Scripts& scripts);

    EventSink& sink_;
    mutable std::mutex lock_;
    std::map<std::string, std::vector<Listener>, std::less<>> listeners_;
    std::uint32_t next_id_ = 1;
};

}  // namespace corvane
