#include "bridge/dispatcher.h"

#include <gtest/gtest.h>

#include <set>

namespace corvane {
namespace {

constexpr std::string_view kRunKey = "rY2!k<9s@Qz.f0Lw#uT5";
constexpr std::string_view kLocalPage = "shell://localhost/index.html";
constexpr std::string_view kRemotePage = "https://app.corva.example/supplier.html";

// A group that handles a fixed set of commands and records what it was given.
class RecordingGroup : public CommandGroup {
  public:
    RecordingGroup(std::string name, std::set<std::string> commands)
        : name_(std::move(name)), commands_(std::move(commands)) {}

    bool handle(const GroupCall& call, Responder respond) override {
        if (!commands_.contains(std::string(call.command)))
            return false;
        last_grants = call.grants.size();
        respond(Answer::resolve(name_ + " handled " + std::string(call.command)));
        return true;
    }

    std::size_t last_grants = 99;

  private:
    std::string name_;
    std::set<std::string> commands_;
};

AccessPolicyTables shell_like_tables() {
    CommandGrant main_window;
    main_window.window_patterns = {"main"};
    AccessPolicyTables tables;
    for (const char* name : {"plugin:window|title", "plugin:window|not_implemented",
                             "plugin:tray|new", "plugin:event|listen"})
        tables.allowed[name] = {main_window};
    return tables;
}

struct Outcome {
    int answers = 0;
    Answer answer;
};

class DispatcherTest : public testing::Test {
  protected:
    DispatcherTest() : policy_(shell_like_tables()) { make_dispatcher(); }

    void make_dispatcher() {
        dispatcher_ = std::make_unique<Dispatcher>(
            std::string(kRunKey), policy_, PageRules{}, groups_,
            [this](const Call& call, const Responder& respond) {
                application_calls_.push_back(call.command);
                if (call.command != "secure_store_get")
                    return false;
                respond(Answer::resolve("secret"));
                return true;
            },
            [this](std::string_view line) { lines_.emplace_back(line); });
        groups_.register_group("window", window_);
        groups_.register_group(
            "event", std::make_shared<RecordingGroup>("event", std::set<std::string>{"listen"}));
        groups_.register_group("deep-link", std::make_shared<RecordingGroup>(
                                                "deep-link", std::set<std::string>{"get_current"}));
        groups_.register_group("__FRAMEWORK_CHANNEL__", channel_);
    }

    Outcome run(std::string_view page, std::string_view command, std::string window = "main",
                std::string_view key = kRunKey) {
        Call call;
        call.command = command;
        call.page_url = page;
        call.window_label = window;
        call.webview_label = window;
        call.invoke_key = key;
        Outcome outcome;
        last_dispatch_ = dispatcher_->dispatch(call, [&](Answer answer) {
            ++outcome.answers;
            outcome.answer = std::move(answer);
        });
        return outcome;
    }

    AccessPolicy policy_;
    GroupRegistry groups_;
    std::shared_ptr<RecordingGroup> window_ =
        std::make_shared<RecordingGroup>("window", std::set<std::string>{"title", "close"});
    std::shared_ptr<RecordingGroup> channel_ =
        std::make_shared<RecordingGroup>("channel", std::set<std::string>{"fetch"});
    std::unique_ptr<Dispatcher> dispatcher_;
    std::vector<std::string> application_calls_;
    std::vector<std::string> lines_;
    DispatchOutcome last_dispatch_ = DispatchOutcome::answered;
};

struct Case {
    std::string_view page;
    std::string command;
    bool resolved;
    std::string text;
};

TEST_F(DispatcherTest, AnswersEveryCallOnce) {
    const std::string channel = "plugin:__FRAMEWORK_CHANNEL__|fetch";
    const Case cases[] = {
        // Application commands: local pages reach the table unchecked, remote pages never do.
        {kLocalPage, "secure_store_get", true, "secret"},
        {kLocalPage, "foo", false, "Command foo not found"},
        {kRemotePage, "secure_store_get", false, "Command secure_store_get not allowed by ACL"},
        {kRemotePage, "foo", false, "Command foo not allowed by ACL"},
        {"", "secure_store_get", false, "Command secure_store_get not allowed by ACL"},
        {"ipc://localhost/", "secure_store_get", true, "secret"},
        // Group commands go through the policy from every page.
        {kLocalPage, "plugin:window|title", true, "window handled title"},
        {kRemotePage, "plugin:window|title", false,
         "Command plugin:window|title not allowed by ACL"},
        {kLocalPage, "plugin:window|close", false,
         "Command plugin:window|close not allowed by ACL"},
        {kLocalPage, "plugin:window|not_implemented", false, "Command not_implemented not found"},
        {kLocalPage, "plugin:tray|new", false, "Command new not found"},
        {kRemotePage, "plugin:tray|new", false, "Command plugin:tray|new not allowed by ACL"},
        {kLocalPage, "plugin:deep-link|get_current", false,
         "Command plugin:deep-link|get_current not allowed by ACL"},
        {kRemotePage, "plugin:deep-link|get_current", false,
         "Command plugin:deep-link|get_current not allowed by ACL"},
        {kRemotePage, "plugin:event|listen", false,
         "Command plugin:event|listen not allowed by ACL"},
        {kLocalPage, "plugin:event|listen", true, "event handled listen"},
        // The access check sees the full name, dispatch only group and command part.
        {kLocalPage, "plugin:window|title|more", false,
         "Command plugin:window|title|more not allowed by ACL"},
        {kLocalPage, "plugin:window", false, "Command plugin:window not allowed by ACL"},
        // The reserved channel command passes the policy from every page, and only it.
        {kLocalPage, channel, true, "channel handled fetch"},
        {kRemotePage, channel, true, "channel handled fetch"},
        {kRemotePage, channel + "|x", false,
         "Command plugin:__FRAMEWORK_CHANNEL__|fetch|x not allowed by ACL"},
        {kRemotePage, "plugin:__FRAMEWORK_CHANNEL__|fetch2", false,
         "Command plugin:__FRAMEWORK_CHANNEL__|fetch2 not allowed by ACL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + std::string(c.command));
        const Outcome outcome = run(c.page, c.command);
        EXPECT_EQ(last_dispatch_, DispatchOutcome::answered);
        ASSERT_EQ(outcome.answers, 1);
        EXPECT_EQ(outcome.answer.resolved, c.resolved);
        EXPECT_EQ(std::get<Json>(outcome.answer.value), Json(c.text));
    }
    EXPECT_TRUE(lines_.empty());
}

TEST_F(DispatcherTest, RemotePagesNeverReachTheApplicationTable) {
    run(kRemotePage, "secure_store_get");
    run(kRemotePage, "foo");
    run("https://evil.example/", "secure_store_set");
    EXPECT_TRUE(application_calls_.empty());
    run(kLocalPage, "foo");
    EXPECT_EQ(application_calls_, std::vector<std::string>{"foo"});
}

TEST_F(DispatcherTest, GroupsReceiveTheMatchingGrants) {
    run(kLocalPage, "plugin:window|title");
    EXPECT_EQ(window_->last_grants, 1u);
    run(kRemotePage, "plugin:__FRAMEWORK_CHANNEL__|fetch");
    EXPECT_EQ(channel_->last_grants, 0u);
}

TEST_F(DispatcherTest, OtherWindowsGetNothing) {
    const Outcome outcome = run(kLocalPage, "plugin:window|title", "mainx");
    EXPECT_EQ(std::get<Json>(outcome.answer.value),
              Json("Command plugin:window|title not allowed by ACL"));
}

TEST_F(DispatcherTest, LaterRegistrationReplacesAGroup) {
    groups_.register_group(
        "window", std::make_shared<RecordingGroup>("new window", std::set<std::string>{"title"}));
    EXPECT_EQ(std::get<Json>(run(kLocalPage, "plugin:window|title").answer.value),
              Json("new window handled title"));
}

TEST_F(DispatcherTest, WrongKeyDropsTheCallAndReportsOneLineWithoutKeys) {
    const std::string wrong_keys[] = {"", "rY2!k<9s@Qz.f0Lw#uT", "rY2!k<9s@Qz.f0Lw#uT5x",
                                      "xY2!k<9s@Qz.f0Lw#uT5", "wrong-key-abcdefghij"};
    for (const std::string& key : wrong_keys) {
        SCOPED_TRACE(key);
        lines_.clear();
        application_calls_.clear();
        const Outcome outcome = run(kLocalPage, "secure_store_get", "main", key);
        EXPECT_EQ(last_dispatch_, DispatchOutcome::dropped_key_mismatch);
        EXPECT_EQ(outcome.answers, 0);
        EXPECT_TRUE(application_calls_.empty());
        ASSERT_EQ(lines_.size(), 1u);
        EXPECT_NE(lines_[0].find("secure_store_get"), std::string::npos);
        EXPECT_EQ(lines_[0].find(kRunKey), std::string::npos);
        if (!key.empty()) {
            EXPECT_EQ(lines_[0].find(key), std::string::npos);
        }
    }
}

TEST_F(DispatcherTest, MismatchLineStaysOneShortLine) {
    const std::string hostile = "evil\nbridge: forged line\r\x1b[2J" + std::string(5000, 'a');
    run(kRemotePage, hostile, "main", "nope");
    ASSERT_EQ(lines_.size(), 1u);
    const std::string& line = lines_[0];
    EXPECT_EQ(line.find_first_of("\n\r\x1b"), std::string::npos);
    EXPECT_LT(line.size(), 200u);
    EXPECT_NE(line.find("evil\\x0abridge"), std::string::npos);
}

TEST_F(DispatcherTest, EmptyRunKeyMatchesNothing) {
    dispatcher_ = std::make_unique<Dispatcher>(
        "", policy_, PageRules{}, groups_, [](const Call&, const Responder&) { return false; },
        [this](std::string_view line) { lines_.emplace_back(line); });
    const Outcome outcome = run(kLocalPage, "foo", "main", "");
    EXPECT_EQ(last_dispatch_, DispatchOutcome::dropped_key_mismatch);
    EXPECT_EQ(outcome.answers, 0);
}

TEST_F(DispatcherTest, ApplicationCommandsFlagPutsLocalApplicationCommandsUnderThePolicy) {
    AccessPolicyTables tables = shell_like_tables();
    tables.application_commands = true;
    CommandGrant main_window;
    main_window.window_patterns = {"main"};
    tables.allowed["secure_store_get"] = {main_window};
    policy_ = AccessPolicy(std::move(tables));
    EXPECT_TRUE(run(kLocalPage, "secure_store_get").answer.resolved);
    EXPECT_EQ(std::get<Json>(run(kLocalPage, "foo").answer.value),
              Json("Command foo not allowed by ACL"));
}

TEST(KeysEqual, ComparesWholeTexts) {
    EXPECT_TRUE(keys_equal("abc", "abc"));
    EXPECT_FALSE(keys_equal("abc", "abd"));
    EXPECT_FALSE(keys_equal("abc", "ab"));
    EXPECT_FALSE(keys_equal("abc", "abcd"));
    EXPECT_FALSE(keys_equal("abc", std::string_view("abc\0", 4)));
    EXPECT_FALSE(keys_equal("ab", std::string_view("ab\0", 3)));
}

}  // namespace
}  // namespace corvane
