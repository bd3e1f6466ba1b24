#include "bridge/event_group.h"

#include <gtest/gtest.h>

#include "bridge/script_json.h"

namespace corvane {
namespace {

class RecordingSink : public EventSink {
  public:
    void evaluate_script(const std::string& webview_label, const std::string& script) override {
        scripts.emplace_back(webview_label, script);
    }
    std::vector<std::pair<std::string, std::string>> scripts;
};

std::string callback(std::uint32_t handler, std::string_view event, std::uint32_t id,
                     std::string_view payload) {
    return "window.__HOST_BRIDGE__.runCallback(" + std::to_string(handler) + ", {\"event\":\"" +
           std::string(event) + "\",\"id\":" + std::to_string(id) +
           ",\"payload\":" + std::string(payload) + "});";
}

class EventGroupTest : public testing::Test {
  protected:
    Answer call(std::string_view command, Json args, std::string webview = "main") {
        Call call;
        call.command = "plugin:event|" + std::string(command);
        call.body = std::move(args);
        call.webview_label = call.window_label = std::move(webview);
        const std::vector<CommandGrant> grants;
        std::optional<Answer> answer;
        const bool handled = group_.handle(GroupCall{call, command, grants}, [&](Answer given) {
            EXPECT_FALSE(answer.has_value());
            answer = std::move(given);
        });
        EXPECT_TRUE(handled);
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(Answer::reject("no answer"));
    }

    std::uint32_t listen(std::string_view event, std::uint32_t handler,
                         std::string webview = "main", Json target = nullptr) {
        Json args{{"event", std::string(event)}, {"handler", handler}};
        if (!target.is_null())
            args["target"] = target;
        const Answer answer = call("listen", args, std::move(webview));
        EXPECT_TRUE(answer.resolved) << std::get<Json>(answer.value).dump();
        return std::get<Json>(answer.value).get<std::uint32_t>();
    }

    static std::string text(const Answer& answer) {
        return std::get<Json>(answer.value).get<std::string>();
    }

    RecordingSink sink_;
    EventGroup group_{sink_};
};

TEST_F(EventGroupTest, ListenThenEmitRunsTheCallbackInThatWebView) {
    const std::uint32_t first = listen("deep-link://new-url", 11);
    const std::uint32_t second = listen("deep-link://new-url", 12);
    EXPECT_NE(first, second);
    EXPECT_TRUE(group_.has_listeners("main", "deep-link://new-url"));
    EXPECT_FALSE(group_.has_listeners("main", "other"));
    EXPECT_FALSE(group_.has_listeners("second", "deep-link://new-url"));

    ASSERT_TRUE(group_.emit("deep-link://new-url", Json::array({"corva://open/a"})).ok());
    ASSERT_EQ(sink_.scripts.size(), 1u);
    EXPECT_EQ(sink_.scripts[0].first, "main");
    EXPECT_EQ(sink_.scripts[0].second,
              callback(11, "deep-link://new-url", first, R"(["corva://open/a"])") +
                  callback(12, "deep-link://new-url", second, R"(["corva://open/a"])"));

    sink_.scripts.clear();
    ASSERT_TRUE(group_.emit("nobody-listens", Json()).ok());
    EXPECT_TRUE(sink_.scripts.empty());
}

TEST_F(EventGroupTest, EmitReachesEveryWebViewAndEmitToOnlyOne) {
    const std::uint32_t in_main = listen("ready", 1, "main");
    const std::uint32_t in_second = listen("ready", 2, "second");

    EXPECT_TRUE(call("emit", {{"event", "ready"}, {"payload", 7}}).resolved);
    ASSERT_EQ(sink_.scripts.size(), 2u);
    EXPECT_EQ(sink_.scripts[0], std::pair(std::string("main"), callback(1, "ready", in_main, "7")));
    EXPECT_EQ(sink_.scripts[1],
              std::pair(std::string("second"), callback(2, "ready", in_second, "7")));

    sink_.scripts.clear();
    EXPECT_TRUE(call("emit_to", {{"target", "second"}, {"event", "ready"}}).resolved);
    ASSERT_EQ(sink_.scripts.size(), 1u);
    EXPECT_EQ(sink_.scripts[0],
              std::pair(std::string("second"), callback(2, "ready", in_second, "null")));

    sink_.scripts.clear();
    EXPECT_TRUE(call("emit_to", {{"target", {{"kind", "WebviewWindow"}, {"label", "main"}}},
                                 {"event", "ready"},
                                 {"payload", {{"a", true}}}})
                    .resolved);
    ASSERT_EQ(sink_.scripts.size(), 1u);
    EXPECT_EQ(sink_.scripts[0],
              std::pair(std::string("main"), callback(1, "ready", in_main, R"({"a":true})")));

    sink_.scripts.clear();
    ASSERT_TRUE(group_.emit_to("absent", "ready", Json()).ok());
    EXPECT_TRUE(sink_.scripts.empty());
}

TEST_F(EventGroupTest, ListenerTargetLimitsDirectedEvents) {
    listen("tick", 1, "main", "elsewhere");
    ASSERT_TRUE(group_.emit_to("main", "tick", Json()).ok());
    EXPECT_TRUE(sink_.scripts.empty());
    ASSERT_TRUE(group_.emit("tick", Json()).ok());
    EXPECT_EQ(sink_.scripts.size(), 1u);

    sink_.scripts.clear();
    listen("tock", 2, "main", Json{{"kind", "Any"}});
    ASSERT_TRUE(group_.emit_to("main", "tock", Json()).ok());
    EXPECT_EQ(sink_.scripts.size(), 1u);
}

TEST_F(EventGroupTest, UnlistenAndRemoveWebView) {
    const std::uint32_t kept = listen("changed", 1);
    const std::uint32_t dropped = listen("changed", 2);
    EXPECT_TRUE(call("unlisten", {{"event", "changed"}, {"eventId", dropped}}).resolved);
    // Unknown ids and other events are no error, and remove nothing.
    EXPECT_TRUE(call("unlisten", {{"event", "changed"}, {"eventId", 999}}).resolved);
    EXPECT_TRUE(call("unlisten", {{"event", "other"}, {"eventId", kept}}).resolved);
    // Another web view cannot remove this one's listener.
    EXPECT_TRUE(call("unlisten", {{"event", "changed"}, {"eventId", kept}}, "second").resolved);

    ASSERT_TRUE(group_.emit("changed", Json()).ok());
    ASSERT_EQ(sink_.scripts.size(), 1u);
    EXPECT_EQ(sink_.scripts[0].second, callback(1, "changed", kept, "null"));

    group_.remove_webview("main");
    EXPECT_FALSE(group_.has_listeners("main", "changed"));
    sink_.scripts.clear();
    ASSERT_TRUE(group_.emit("changed", Json()).ok());
    EXPECT_TRUE(sink_.scripts.empty());
}

TEST_F(EventGroupTest, CloseRequestIsAValidEventName) {
    EXPECT_TRUE(is_valid_event_name(kCloseRequestedEvent));
    listen(std::string(kCloseRequestedEvent), 3);
    EXPECT_TRUE(group_.has_listeners("main", kCloseRequestedEvent));
}

TEST_F(EventGroupTest, RefusesBadEventNamesAndArguments) {
    for (const char* name : {"", "a b", "x<y", "tick\n", "ü", "a.b", "a\"b"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(is_valid_event_name(name));
        EXPECT_EQ(text(call("listen", {{"event", name}, {"handler", 1}})), "invalid event name");
        EXPECT_EQ(text(call("emit", {{"event", name}})), "invalid event name");
        EXPECT_EQ(text(call("unlisten", {{"event", name}, {"eventId", 1}})), "invalid event name");
        EXPECT_EQ(group_.emit(name, Json()).error(), "invalid event name");
        EXPECT_EQ(group_.emit_to("main", name, Json()).error(), "invalid event name");
    }
    EXPECT_TRUE(is_valid_event_name("Aa0-/:_"));

    EXPECT_EQ(text(call("listen", {{"event", "x"}})),
              "invalid args `handler` for command `listen`: command listen missing required key "
              "handler");
    EXPECT_EQ(text(call("listen", {{"event", "x"}, {"handler", -1}})),
              "invalid args `handler` for command `listen`: invalid type: integer `-1`, expected "
              "u32");
    EXPECT_EQ(text(call("listen", {{"event", 5}, {"handler", 1}})),
              "invalid args `event` for command `listen`: invalid type: integer `5`, expected a "
              "string");
    EXPECT_EQ(text(call("listen", {{"event", "x"}, {"handler", 1}, {"target", 3}})),
              "invalid args `target` for command `listen`: invalid type: integer `3`, expected a "
              "web view label");
    EXPECT_EQ(text(call("emit_to", {{"event", "x"}})),
              "invalid args `target` for command `emit_to`: command emit_to missing required key "
              "target");
    EXPECT_EQ(text(call("emit_to", {{"event", "x"}, {"target", {{"kind", "Any"}}}})),
              "invalid args `target` for command `emit_to`: invalid type: map, expected a web view "
              "label");
    EXPECT_EQ(text(call("unlisten", {{"event", "x"}})),
              "invalid args `eventId` for command `unlisten`: command unlisten missing required "
              "key eventId");
    EXPECT_FALSE(group_.has_listeners("main", "x"));
}

TEST_F(EventGroupTest, UnknownCommandsAreNotHandled) {
    Call call;
    const std::vector<CommandGrant> grants;
    bool answered = false;
    EXPECT_FALSE(
        group_.handle(GroupCall{call, "emit_all", grants}, [&](Answer) { answered = true; }));
    EXPECT_FALSE(answered);
}

TEST_F(EventGroupTest, PayloadCannotBreakOutOfTheScript) {
    listen("evt", 5);
    const std::string hostile = "</script><script>alert(1)</script>\u2028\u2029\"\\";
    ASSERT_TRUE(group_.emit("evt", Json{{"text", hostile}, {"bad", std::string("\xff\xfe")}}).ok());
    ASSERT_EQ(sink_.scripts.size(), 1u);
    const std::string& script = sink_.scripts[0].second;
    EXPECT_EQ(script.find("</"), std::string::npos);
    EXPECT_EQ(script.find("\u2028"), std::string::npos);
    EXPECT_EQ(script.find("\u2029"), std::string::npos);
    EXPECT_EQ(script.find('\n'), std::string::npos);

    // The argument still reads back as the same data.
    const std::string prefix = "window.__HOST_BRIDGE__.runCallback(5, ";
    ASSERT_EQ(script.rfind(prefix, 0), 0u);
    const std::string object = script.substr(prefix.size(), script.size() - prefix.size() - 2);
    const Json event = Json::parse(object);
    EXPECT_EQ(event["payload"]["text"], hostile);
    EXPECT_EQ(event["payload"]["bad"], "\ufffd\ufffd");
    EXPECT_EQ(event["event"], "evt");
}

TEST(ScriptSafeJson, EscapesOnlyInsideStrings) {
    EXPECT_EQ(script_safe_json(Json{{"a", "<b>"}}), R"({"a":"\u003cb>"})");
    EXPECT_EQ(script_safe_json(Json("\u2028")), R"("\u2028")");
    EXPECT_EQ(script_safe_json(Json::array({1, 2.5, nullptr, true})), "[1,2.5,null,true]");
}

}  // namespace
}  // namespace corvane
