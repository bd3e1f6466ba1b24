#include "bridge/access_policy.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

CommandGrant local_grant(std::vector<std::string> windows, std::vector<std::string> webviews = {}) {
    CommandGrant grant;
    grant.window_patterns = std::move(windows);
    grant.webview_patterns = std::move(webviews);
    return grant;
}

CommandGrant remote_grant(std::string url_pattern, std::vector<std::string> windows) {
    CommandGrant grant = local_grant(std::move(windows));
    grant.context = CommandGrant::Context::remote;
    grant.url_pattern = std::move(url_pattern);
    return grant;
}

AccessPolicy test_policy() {
    AccessPolicyTables tables;
    tables.allowed["plugin:window|title"] = {local_grant({"main"})};
    tables.allowed["plugin:window|close"] = {local_grant({"main"})};
    tables.denied["plugin:window|close"] = {local_grant({"*"})};
    tables.allowed["plugin:window|any"] = {local_grant({"*"})};
    tables.allowed["plugin:window|prefixed"] = {local_grant({"main-*"})};
    tables.allowed["plugin:webview|size"] = {local_grant({}, {"viewer"})};
    tables.allowed["plugin:window|either"] = {local_grant({"main"}, {"viewer"})};
    tables.allowed["plugin:app|version"] = {
        remote_grant("https://app.corva.example/*", {"main"}),
        local_grant({"main"}),
    };
    tables.allowed["plugin:window|nobody"] = {local_grant({})};
    return AccessPolicy(std::move(tables));
}

struct Case {
    const char* what;
    std::string_view command;
    std::string window;
    std::string webview;
    CallOrigin origin;
    std::size_t grants;  // 0: none
};

TEST(CheckAccess, DeniedMissingContextAndPatterns) {
    const AccessPolicy policy = test_policy();
    const CallOrigin local = CallOrigin::local();
    const CallOrigin app_page = CallOrigin::remote("https://app.corva.example/page");
    const CallOrigin other_page = CallOrigin::remote("https://evil.example/page");
    const Case cases[] = {
        {"granted", "plugin:window|title", "main", "main", local, 1},
        {"missing name", "plugin:window|set_title", "main", "main", local, 0},
        {"empty name", "", "main", "main", local, 0},
        {"full name counts", "plugin:window|title|x", "main", "main", local, 0},
        {"prefix of a name", "plugin:window|titl", "main", "main", local, 0},
        {"denied wins", "plugin:window|close", "main", "main", local, 0},
        {"local grant, remote page", "plugin:window|title", "main", "main", app_page, 0},
        {"exact pattern, longer label", "plugin:window|title", "mainx", "mainx", local, 0},
        {"exact pattern, shorter label", "plugin:window|title", "mai", "mai", local, 0},
        {"exact pattern, other case", "plugin:window|title", "Main", "Main", local, 0},
        {"wildcard", "plugin:window|any", "anything/at all", "x", local, 1},
        {"wildcard, empty label", "plugin:window|any", "", "", local, 1},
        {"prefix pattern", "plugin:window|prefixed", "main-2", "x", local, 1},
        {"prefix pattern, bare", "plugin:window|prefixed", "main", "main", local, 0},
        {"web view pattern", "plugin:webview|size", "main", "viewer", local, 1},
        {"web view pattern, no match", "plugin:webview|size", "viewer", "main", local, 0},
        {"window or web view", "plugin:window|either", "other", "viewer", local, 1},
        {"window or web view, neither", "plugin:window|either", "other", "other", local, 0},
        {"no patterns", "plugin:window|nobody", "main", "main", local, 0},
        {"remote grant, matching URL", "plugin:app|version", "main", "main", app_page, 1},
        {"remote grant, other URL", "plugin:app|version", "main", "main", other_page, 0},
        {"remote grant, local page gets local grant", "plugin:app|version", "main", "main", local,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto grants = policy.check_access(c.command, c.window, c.webview, c.origin);
        if (c.grants == 0) {
            EXPECT_FALSE(grants.has_value());
        } else {
            ASSERT_TRUE(grants.has_value());
            EXPECT_EQ(grants->size(), c.grants);
        }
    }
}

TEST(CheckAccess, GivesTheMatchingGrantsThemselves) {
    const AccessPolicy policy = test_policy();
    const auto remote = policy.check_access("plugin:app|version", "main", "main",
                                            CallOrigin::remote("https://app.corva.example/x"));
    ASSERT_TRUE(remote.has_value());
    EXPECT_EQ(remote->front(), remote_grant("https://app.corva.example/*", {"main"}));
    const auto local =
        policy.check_access("plugin:app|version", "main", "main", CallOrigin::local());
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(local->front(), local_grant({"main"}));
}

TEST(CheckAccess, MovedPolicyKeepsItsTables) {
    AccessPolicy policy = test_policy();
    AccessPolicy moved(std::move(policy));
    EXPECT_TRUE(moved.check_access("plugin:window|title", "main", "main", CallOrigin::local()));
    AccessPolicy assigned;
    EXPECT_FALSE(assigned.check_access("plugin:window|title", "main", "main", CallOrigin::local()));
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.check_access("plugin:window|title", "main", "main", CallOrigin::local()));
}

TEST(WildcardMatch, MatchesTheWholeLabel) {
    EXPECT_TRUE(wildcard_match("main", "main"));
    EXPECT_FALSE(wildcard_match("main", "main "));
    EXPECT_TRUE(wildcard_match("m?in", "moin"));
    EXPECT_TRUE(wildcard_match("[ab]*", "b/c"));
    EXPECT_FALSE(wildcard_match("[ab]*", "c"));
}

}  // namespace
}  // namespace corvane
