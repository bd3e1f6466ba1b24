/*
 * Tests classify_page, which decides from a page URL and PageRules whether a caller counts as
 * local. Under default rules, the shell and ipc schemes are local whatever the host is, and every
 * other URL is remote, including malformed or non-URL text. Custom rules can add a start URL,
 * which must match on scheme, host and port. A missing port counts as the scheme's default port.
 * Each case table runs under SCOPED_TRACE, so a failing expectation names the URL that caused it.
 */
#include "bridge/page_classification.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// One expectation: the page URL given to classify_page and whether the result must be local.
struct Case {
    std::string_view page_url;
    bool local;
};

TEST(ClassifyPage, ShellRulesMakeOnlyHostServedPagesLocal) {
    // Default rules: the scheme match is case-insensitive ("SHELL"), and the host is ignored for
    // host schemes. https or http on localhost, file, about:blank, "null", "" and a broken IPv6
    // authority are all remote.
    const PageRules rules;
    const Case cases[] = {
        {"shell://localhost", true},
        {"shell://localhost/", true},
        {"shell://localhost/index.html?x=1#y", true},
        {"SHELL://localhost/", true},
        {"shell://elsewhere/", true},  // the host serves the whole scheme
        {"ipc://localhost/", true},
        {"ipc://localhost/plugin%3Awindow%7Ctitle", true},
        {"https://app.corva.example", false},
        {"https://app.corva.example/supplier.html", false},
        {"https://localhost/", false},
        {"http://localhost/", false},
        {"file:///index.html", false},
        {"about:blank", false},
        {"null", false},
        {"", false},
        {"shell", false},
        {"localhost", false},
        {"https://[::1/", false},
        {"corva://open/x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page_url);
        EXPECT_EQ(classify_page(c.page_url, rules).is_local(), c.local);
    }
}

TEST(ClassifyPage, RemoteOriginCarriesThePageUrl) {
    // A remote origin keeps the page text exactly as given, query included, even when the text
    // does not parse as a URL.
    const CallOrigin origin = classify_page("https://app.corva.example/a?b", PageRules{});
    EXPECT_FALSE(origin.is_local());
    EXPECT_EQ(origin.url, "https://app.corva.example/a?b");
    EXPECT_EQ(classify_page("not a url", PageRules{}).url, "not a url");
}

TEST(ClassifyPage, StartUrlNeedsSchemeHostAndPort) {
    PageRules rules;
    rules.local_scheme = "app";
    rules.local_host = "local";
    rules.start_scheme = "http";
    rules.start_host = "127.0.0.1";
    rules.start_port = 8080;
    rules.host_schemes = {"app"};
    // The port must equal 8080. A URL with no port is refused because http's default port, 80, is
    // not 8080, and so is 8081.
    const Case cases[] = {
        {"http://127.0.0.1:8080/", true},
        {"http://127.0.0.1:8080/deep/page.html", true},
        {"http://127.0.0.1:8081/", false},
        {"http://127.0.0.1/", false},
        {"https://127.0.0.1:8080/", false},
        {"http://localhost:8080/", false},
        {"app://local/", true},
        {"app://other/", true},
        {"shell://localhost/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page_url);
        EXPECT_EQ(classify_page(c.page_url, rules).is_local(), c.local);
    }
}

TEST(ClassifyPage, DefaultPortOfTheStartUrlIsTheSamePort) {
    PageRules rules;
    // With no host schemes, only the start URL can make a page local. start_port is left at its
    // default, yet an explicit :443 on https still matches while :444 does not.
    rules.host_schemes = {};
    rules.start_scheme = "https";
    rules.start_host = "start.example";
    EXPECT_TRUE(classify_page("https://start.example:443/", rules).is_local());
    EXPECT_FALSE(classify_page("https://start.example:444/", rules).is_local());
}

}  // namespace
}  // namespace corvane
