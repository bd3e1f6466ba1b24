#include "bridge/channel_group.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

class ChannelGroupTest : public testing::Test {
  protected:
    std::optional<Answer> fetch(std::vector<CallHeader> headers, Json body = Json::object()) {
        Call call;
        call.command = "plugin:__FRAMEWORK_CHANNEL__|fetch";
        call.headers = std::move(headers);
        call.body = std::move(body);
        const std::vector<CommandGrant> grants;
        std::optional<Answer> answer;
        EXPECT_TRUE(channel_.handle(GroupCall{call, "fetch", grants},
                                    [&](Answer given) { answer = std::move(given); }));
        return answer;
    }

    static bool not_found(const std::optional<Answer>& answer) {
        return answer && !answer->resolved &&
               std::get<Json>(answer->value) == Json("channel data not found");
    }

    ChannelGroup channel_;
};

TEST_F(ChannelGroupTest, HandsEachEntryOutOnce) {
    const std::uint32_t json_id = channel_.put(Json{{"big", "result"}});
    const std::uint32_t bytes_id = channel_.put(Bytes{1, 2, 3});
    EXPECT_NE(json_id, bytes_id);

    const auto json = fetch({{"Channel-Id", std::to_string(json_id)}});
    ASSERT_TRUE(json && json->resolved);
    EXPECT_EQ(std::get<Json>(json->value), (Json{{"big", "result"}}));
    EXPECT_TRUE(not_found(fetch({{"Channel-Id", std::to_string(json_id)}})));

    const auto bytes = fetch({{"channel-id", std::to_string(bytes_id)}});
    ASSERT_TRUE(bytes && bytes->resolved);
    EXPECT_EQ(std::get<Bytes>(bytes->value), (Bytes{1, 2, 3}));
}

TEST_F(ChannelGroupTest, FallsBackToTheIdArgument) {
    const std::uint32_t id = channel_.put(Json("data"));
    const auto answer = fetch({}, Json{{"id", id}});
    ASSERT_TRUE(answer && answer->resolved);
    EXPECT_EQ(std::get<Json>(answer->value), Json("data"));
}

TEST_F(ChannelGroupTest, MissingOrMalformedIdsAreNotFound) {
    const std::uint32_t id = channel_.put(Json("data"));
    EXPECT_TRUE(not_found(fetch({})));
    EXPECT_TRUE(not_found(fetch({{"Channel-Id", ""}})));
    EXPECT_TRUE(not_found(fetch({{"Channel-Id", std::to_string(id) + "x"}})));
    EXPECT_TRUE(not_found(fetch({{"Channel-Id", "-1"}})));
    EXPECT_TRUE(not_found(fetch({{"Channel-Id", "99999999999"}})));
    EXPECT_TRUE(not_found(fetch({}, Json{{"id", "1"}})));
    EXPECT_TRUE(not_found(fetch({}, Bytes{1})));
    // None of these consumed the entry.
    const auto answer = fetch({{"Channel-Id", std::to_string(id)}});
    EXPECT_TRUE(answer && answer->resolved);
}

TEST_F(ChannelGroupTest, OnlyFetchIsHandled) {
    Call call;
    const std::vector<CommandGrant> grants;
    EXPECT_FALSE(channel_.handle(GroupCall{call, "put", grants}, [](Answer) { FAIL(); }));
}

}  // namespace
}  // namespace corvane
