#include "deep_link/deep_link_extension.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "deep_link/current_url_list.h"
#include "deep_link/deep_link_error.h"
#include "host/host_services.h"

namespace corvane {
namespace {

// Records instead of acting. A group registered twice under one name replaces the earlier one, and
// each emit is logged before it may fail.
class FakeHost : public HostServices {
  public:
    void register_group(std::string name, std::shared_ptr<CommandGroup> group) override {
        groups[name] = std::move(group);
    }
    Result<void> emit_event(std::string_view event, const Json& payload) override {
        emitted.emplace_back(std::string(event), payload);
        if (fail_emit)
            return Err(std::string("the web views are gone"));
        return {};
    }

    std::map<std::string, std::shared_ptr<CommandGroup>> groups;
    std::vector<std::pair<std::string, Json>> emitted;
    // When set, emit_event still logs the event but returns an error, so tests can see that an
    // announcement was attempted.
    bool fail_emit = false;
};

// The settings value the app ships, one desktop protocol with the corva scheme. SetUp passes it to
// every fixture test.
const Json kShippedSettings = R"({"desktop": {"schemes": ["corva"]}})"_json;

class DeepLinkExtensionTest : public testing::Test {
  protected:
    // ASSERT stops the test when setup fails, so call() never reaches groups.at with no
    // "deep-link" entry, which would throw.
    void SetUp() override { ASSERT_TRUE(extension_.setup(host_, kShippedSettings).ok()); }

    // Calls "plugin:deep-link|<command>" on the registered group; nullopt when not handled.
    std::optional<Answer> call(std::string_view command, CallBody body = Json::object()) {
        Call call;
        call.command = "plugin:deep-link|" + std::string(command);
        call.body = std::move(body);
        // No grants are passed; the group's handler is expected to ignore them for these commands.
        const std::vector<CommandGrant> grants;
        std::optional<Answer> answer;
        // handle returns whether the group took the call; the callback receives the answer.
        const bool handled = host_.groups.at("deep-link")
                                 ->handle(GroupCall{call, command, grants}, [&](Answer given) {
                                     // A handler that answers twice fails here instead of silently
                                     // overwriting the first answer.
                                     EXPECT_FALSE(answer.has_value()) << "answered twice";
                                     answer = std::move(given);
                                 });
        // A handled call must have been answered before handle returned, and an unhandled one must
        // not answer at all.
        EXPECT_EQ(handled, answer.has_value());
        return answer;
    }

    Json current() {
        auto answer = call("get_current");
        EXPECT_TRUE(answer && answer->resolved);
        // The "no answer" string can never equal a list or null, so a missing answer also fails
        // the caller's comparison.
        return answer ? std::get<Json>(answer->value) : Json("no answer");
    }

    void deliver(std::vector<std::string> urls) { extension_.on_event(OpenedUrlsEvent{urls}); }

    FakeHost host_;
    DeepLinkExtension extension_;
};

TEST_F(DeepLinkExtensionTest, SetUpKeepsTheSettingsAndRegistersTheGroup) {
    EXPECT_EQ(extension_.name(), "deep-link");
    ASSERT_TRUE(extension_.settings().has_value());
    EXPECT_EQ(extension_.settings()->desktop.at(0).schemes, std::vector<std::string>{"corva"});
    EXPECT_EQ(host_.groups.count("deep-link"), 1u);
}

TEST(DeepLinkExtensionSetUp, NullSettingsAreNoFailureAndMalformedOnesAre) {
    FakeHost host;
    DeepLinkExtension without_settings;
    // A null settings value is accepted and leaves settings() empty, unlike a malformed value.
    EXPECT_TRUE(without_settings.setup(host, Json(nullptr)).ok());
    EXPECT_FALSE(without_settings.settings().has_value());

    DeepLinkExtension malformed;
    auto result = malformed.setup(host, R"({"desktop": {"scheme": ["corva"]}})"_json);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(),
              "unknown member \"scheme\" in `desktop`, expected one of `schemes`, `domains`, "
              "`name`, `role`");
}

TEST_F(DeepLinkExtensionTest, GetCurrentIsNullBeforeAnyDelivery) {
    // Before any delivery, get_current answers JSON null rather than an empty array.
    EXPECT_EQ(current(), Json(nullptr));
    EXPECT_TRUE(host_.emitted.empty());
}

TEST_F(DeepLinkExtensionTest, EachDeliveryIsAnnouncedThenReplacesTheList) {
    // The event payload is the whole delivered list, and the stored list afterwards equals it.
    deliver({"corva://callback?code=1"});
    ASSERT_EQ(host_.emitted.size(), 1u);
    EXPECT_EQ(host_.emitted[0].first, "deep-link://new-url");
    EXPECT_EQ(host_.emitted[0].second, Json::array({"corva://callback?code=1"}));
    EXPECT_EQ(current(), Json::array({"corva://callback?code=1"}));

    // A later delivery replaces the list instead of appending: ["a","b"] and then ["c"] leaves
    // only ["c"].
    deliver({"corva://a", "corva://b"});
    EXPECT_EQ(host_.emitted.back().second, Json::array({"corva://a", "corva://b"}));
    EXPECT_EQ(current(), Json::array({"corva://a", "corva://b"}));

    deliver({"corva://c"});
    EXPECT_EQ(current(), Json::array({"corva://c"}));
}

TEST_F(DeepLinkExtensionTest, AnEmptyDeliveryIsAnnouncedAndGivesAnEmptyListNotNull) {
    // An empty delivery is still emitted and stored, so get_current gives [] where it gave null
    // before.
    deliver({});
    ASSERT_EQ(host_.emitted.size(), 1u);
    EXPECT_EQ(host_.emitted[0].second, Json::array());
    EXPECT_EQ(current(), Json::array());
}

TEST_F(DeepLinkExtensionTest, AFailedAnnouncementStillStoresTheList) {
    // A failed emit does not stop the list from being stored.
    host_.fail_emit = true;
    deliver({"corva://kept"});
    EXPECT_EQ(host_.emitted.size(), 1u);
    EXPECT_EQ(current(), Json::array({"corva://kept"}));
}

TEST_F(DeepLinkExtensionTest, OtherEventsPassUntouched) {
    deliver({"corva://first"});
    // Ready, exit-request and exit events neither emit nor change the stored list.
    extension_.on_event(ReadyEvent{});
    extension_.on_event(ExitRequestedEvent{});
    extension_.on_event(ExitEvent{0});
    EXPECT_EQ(host_.emitted.size(), 1u);
    EXPECT_EQ(current(), Json::array({"corva://first"}));
}

TEST_F(DeepLinkExtensionTest, RegistrationCommandsReadTheProtocolThenAreUnsupported) {
    for (const char* command : {"register", "unregister", "is_registered"}) {
        // Each registration command, given a valid protocol, answers with a rejected "unsupported
        // platform".
        auto answer = call(command, Json{{"protocol", "corva"}});
        ASSERT_TRUE(answer.has_value()) << command;
        EXPECT_FALSE(answer->resolved);
        EXPECT_EQ(std::get<Json>(answer->value), "unsupported platform");

        // Each bad body names a distinct argument error, including a raw bytes payload where a
        // JSON object was expected.
        const std::pair<CallBody, std::string> argument_errors[] = {
            {Json::object(), "missing required key protocol"},
            {Json{{"protocol", 5}}, "invalid type: integer `5`, expected a string"},
            {Bytes{1, 2},
             "expected a value for key protocol but the IPC call used a bytes payload"},
        };
        for (const auto& [body, reason] : argument_errors) {
            auto rejected = call(command, body);
            ASSERT_TRUE(rejected.has_value());
            EXPECT_FALSE(rejected->resolved);
            const std::string text = std::get<Json>(rejected->value).get<std::string>();
            // rfind with position 0 returning 0 is a prefix test: the text must start with the
            // command-specific "invalid args" heading.
            EXPECT_EQ(
                text.rfind("invalid args `protocol` for command `" + std::string(command) + "`: ",
                           0),
                0u)
                << text;
            EXPECT_NE(text.find(reason), std::string::npos) << text;
        }
    }
}

TEST_F(DeepLinkExtensionTest, UnknownCommandsAreNotHandled) {
    // Command names match exactly: an unknown name, an empty one and a differently cased
    // get_current are all left unhandled.
    EXPECT_FALSE(call("get_all").has_value());
    EXPECT_FALSE(call("").has_value());
    EXPECT_FALSE(call("GET_CURRENT").has_value());
}

TEST(DeepLinkError, TextsAreThoseThePageReceives) {
    EXPECT_EQ(DeepLinkError::unsupported_platform().text(), "unsupported platform");
    // io and host errors carry the given message through unchanged as their text.
    EXPECT_EQ(DeepLinkError::io("No such file or directory (os error 2)").text(),
              "No such file or directory (os error 2)");
    EXPECT_EQ(DeepLinkError::host("the event loop has ended").text(), "the event loop has ended");
    EXPECT_EQ(DeepLinkError::io("x").kind(), DeepLinkError::Kind::io);
}

// The writer alternates a 1-element and a 64-element list 2000 times. Every non-empty read must
// equal one of them whole, never a mix or a partial copy.
TEST(CurrentUrlList, ReadersAlwaysSeeAWholeDelivery) {
    CurrentUrlList list;
    // A fresh list reads as nullopt until the first replace.
    EXPECT_FALSE(list.get().has_value());
    const std::vector<std::string> small{"corva://a"};
    const std::vector<std::string> large(64, "corva://b");
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            list.replace(i % 2 ? small : large);
    });
    for (int i = 0; i < 2000; ++i) {
        auto seen = list.get();
        if (seen) {
            EXPECT_TRUE(*seen == small || *seen == large);
        }
    }
    writer.join();
}

}  // namespace
}  // namespace corvane
