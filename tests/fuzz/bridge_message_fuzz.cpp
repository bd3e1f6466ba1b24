// One bridge call built from arbitrary bytes (command name, body text or bytes, headers, key, page
// URL, labels) goes through the dispatcher with the shipped access policy, the real event and
// channel groups, the secure-store command table over an in-memory store, and a group that answers
// later. Every call is answered exactly once unless its key is wrong, in which case it gets no
// answer and one diagnostic line without the run's key. Every rejection is a JSON string.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/channel_group.h"
#include "bridge/dispatcher.h"
#include "bridge/event_group.h"
#include "bridge/generated_policy.h"
#include "commands/secure_store_commands.h"

namespace {

using namespace corvane;

constexpr std::string_view kRunKey = "Fz.Run-Key:0123456789";

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

class RecordingSink : public EventSink {
  public:
    void evaluate_script(const std::string&, const std::string& script) override {
        if (script.find(kRunKey) != std::string::npos)
            fail("an event script carries the run key", script);
        ++scripts;
    }
    std::size_t scripts = 0;
};

// Keeps values in memory; the fuzzer decides whether the next operation fails, and how.
class FlakyStore : public CredentialStore {
  public:
    explicit FlakyStore(FuzzedDataProvider& input) : input_(input) {}

    Result<std::unique_ptr<CredentialEntry>, CredentialError> open(
        std::string_view, std::string_view account) override {
        if (auto failure = next_failure())
            return Err(*failure);
        return std::unique_ptr<CredentialEntry>(
            std::make_unique<Entry>(*this, std::string(account)));
    }

  private:
    class Entry : public CredentialEntry {
      public:
        Entry(FlakyStore& store, std::string account)
            : store_(store), account_(std::move(account)) {}
        Result<std::string, CredentialError> read() override {
            if (auto failure = store_.next_failure())
                return Err(*failure);
            const auto found = store_.items_.find(account_);
            if (found == store_.items_.end())
                return Err(CredentialError::not_found());
            return text_from_stored_bytes(found->second);
        }
        Result<void, CredentialError> write(std::string_view value) override {
            if (auto failure = store_.next_failure())
                return Err(*failure);
            store_.items_[account_] = Bytes(value.begin(), value.end());
            return {};
        }
        Result<void, CredentialError> remove() override {
            if (auto failure = store_.next_failure())
                return Err(*failure);
            if (store_.items_.erase(account_) == 0)
                return Err(CredentialError::not_found());
            return {};
        }

      private:
        FlakyStore& store_;
        std::string account_;
    };

    std::optional<CredentialError> next_failure() {
        switch (input_.ConsumeIntegralInRange<int>(0, 7)) {
            case 1:
                return CredentialError::storage_inaccessible("the service went away");
            case 2:
                return CredentialError::storage_failure("the service answered wrongly");
            case 3:
                return CredentialError::ambiguous(
                    {{"/org/freedesktop/secrets/collection/login/1", 1},
                     {"/org/freedesktop/secrets/collection/login/2", 0}});
            case 4:
                return CredentialError::attribute_too_long("account", 255);
            default:
                return std::nullopt;
        }
    }

    FuzzedDataProvider& input_;
    std::map<std::string, Bytes> items_{{"not-utf8", Bytes{0xff, 0xfe, 'x'}}};
};

// A group that answers some calls at once, keeps others to answer after dispatch returns (as a
// worker thread would), and declines the rest.
class LaterGroup : public CommandGroup {
  public:
    explicit LaterGroup(FuzzedDataProvider& input) : input_(input) {}
    bool handle(const GroupCall& call, Responder respond) override {
        switch (input_.ConsumeIntegralInRange<int>(0, 2)) {
            case 0:
                return false;
            case 1:
                respond(Answer::resolve(Json(std::string(call.command))));
                return true;
            default:
                later.push_back(std::move(respond));
                return true;
        }
    }
    std::vector<Responder> later;

  private:
    FuzzedDataProvider& input_;
};

const AccessPolicy& shipped_policy() {
    static const AccessPolicy policy = generated::access_policy();
    return policy;
}

std::string pick_command(FuzzedDataProvider& input) {
    static const char* const known[] = {
        "secure_store_get",
        "secure_store_set",
        "secure_store_remove",
        "Secure_store_get",
        "secure_store_get ",
        "foo",
        "",
        "plugin:",
        "plugin:|",
        "plugin:event|listen",
        "plugin:event|emit",
        "plugin:event|emit_to",
        "plugin:event|unlisten",
        "plugin:__FRAMEWORK_CHANNEL__|fetch",
        "plugin:__FRAMEWORK_CHANNEL__|fetch|x",
        "plugin:window|title",
        "plugin:window|title|extra",
        "plugin:window|close",
        "plugin:tray|new",
        "plugin:deep-link|get_current",
        "plugin:app|version",
    };
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            return input.PickValueInArray(known);
        case 1:
            return std::string(input.PickValueInArray(known)) + input.ConsumeRandomLengthString(32);
        default:
            return input.ConsumeRandomLengthString(64);
    }
}

std::string pick_key(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
        case 1:
            return std::string(kRunKey);
        case 2: {
            std::string near(kRunKey);
            near[input.ConsumeIntegralInRange<std::size_t>(0, near.size() - 1)] ^= 1;
            return near;
        }
        default:
            return input.ConsumeRandomLengthString(32);
    }
}

std::string pick_page(FuzzedDataProvider& input) {
    static const char* const known[] = {
        "shell://localhost/",
        "shell://localhost/index.html?callbackUrl=x",
        "shell://other/",
        "ipc://localhost/",
        "https://localhost:47443/",
        "https://app.corva.example/supplier.html",
        "about:blank",
        "",
    };
    if (input.ConsumeBool())
        return input.PickValueInArray(known);
    return input.ConsumeRandomLengthString(64);
}

CallBody pick_body(FuzzedDataProvider& input) {
    const std::string text = input.ConsumeRandomLengthString(1024);
    if (input.ConsumeIntegralInRange<int>(0, 4) == 0)
        return Bytes(text.begin(), text.end());
    // The transport refuses bodies that do not parse before they reach the dispatcher.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return Json::object({{"key", text}, {"value", text}});
    return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);

    RecordingSink sink;
    auto events = std::make_shared<EventGroup>(sink);
    auto channel = std::make_shared<ChannelGroup>();
    auto later = std::make_shared<LaterGroup>(input);
    channel->put(Json::object({{"parked", true}}));
    channel->put(Bytes{1, 2, 3});
    GroupRegistry groups;
    groups.register_group("event", events);
    groups.register_group(std::string(kChannelGroupName), channel);
    groups.register_group("window", later);
    groups.register_group("app", later);
    auto store = std::make_shared<FlakyStore>(input);

    std::vector<std::string> diagnostics;
    Dispatcher dispatcher(std::string(kRunKey), shipped_policy(), PageRules{}, groups,
                          make_secure_store_command_table(store),
                          [&](std::string_view line) { diagnostics.emplace_back(line); });

    // A few calls in a row, so that listeners registered by one call meet emits of the next.
    const int calls = input.ConsumeIntegralInRange<int>(1, 4);
    for (int i = 0; i < calls && input.remaining_bytes() > 0; ++i) {
        Call call;
        call.command = pick_command(input);
        call.invoke_key = pick_key(input);
        call.page_url = pick_page(input);
        if (input.ConsumeIntegralInRange<int>(0, 7) == 0)
            call.window_label = input.ConsumeRandomLengthString(8);
        if (input.ConsumeIntegralInRange<int>(0, 7) == 0)
            call.webview_label = input.ConsumeRandomLengthString(8);
        const int headers = input.ConsumeIntegralInRange<int>(0, 3);
        for (int h = 0; h < headers; ++h) {
            std::string name = input.ConsumeBool() ? std::string("Channel-Id")
                                                   : input.ConsumeRandomLengthString(16);
            call.headers.push_back({std::move(name), input.ConsumeRandomLengthString(16)});
        }
        call.body = pick_body(input);
        call.resolve_id = input.ConsumeIntegral<std::uint32_t>();
        call.reject_id = input.ConsumeIntegral<std::uint32_t>();

        auto answers = std::make_shared<int>(0);
        const std::size_t lines_before = diagnostics.size();
        const DispatchOutcome outcome = dispatcher.dispatch(call, [answers](Answer answer) {
            if (++*answers > 1)
                fail("a call was answered twice");
            if (!answer.resolved) {
                const auto* value = std::get_if<Json>(&answer.value);
                if (!value || !value->is_string())
                    fail("a rejection is not a JSON string");
            }
            // The transport serialises every answer; it must never throw on what a page sent.
            if (const auto* value = std::get_if<Json>(&answer.value))
                (void)value->dump(-1, ' ', false, Json::error_handler_t::replace);
        });
        for (Responder& respond : later->later)
            respond(Answer::resolve(Json(nullptr)));
        later->later.clear();

        const bool key_matches = call.invoke_key == kRunKey;
        if (outcome == DispatchOutcome::dropped_key_mismatch) {
            if (key_matches)
                fail("a call with the run's key was dropped", call.command);
            if (*answers != 0)
                fail("a dropped call was answered", call.command);
            if (diagnostics.size() != lines_before + 1)
                fail("a dropped call did not leave exactly one line", call.command);
            const std::string& line = diagnostics.back();
            if (line.find('\n') != std::string::npos)
                fail("the diagnostic spans lines", line);
            if (call.command.find(kRunKey) == std::string::npos &&
                line.find(kRunKey) != std::string::npos)
                fail("the diagnostic shows the run key", line);
        } else {
            if (!key_matches)
                fail("a call with a wrong key was answered", call.command);
            if (*answers != 1)
                fail("an accepted call was not answered exactly once", call.command);
            if (diagnostics.size() != lines_before)
                fail("an accepted call wrote a diagnostic", diagnostics.back());
        }
    }
    return 0;
}
