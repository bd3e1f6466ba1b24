/*
 * Checks the URL parser on the inputs the shell relies on: deep links with custom schemes, special
 * schemes with default ports, non-ASCII and numeric hosts, ill-formed UTF-8, relative references
 * against a base, and inputs that must fail. Parsed results are compared component by component
 * through the Url getters, and failures must come back as error values carrying a non-empty
 * reason.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "url/url.h"

namespace corvane::url {
namespace {

// Expected components for one input; `port` is empty when the URL has no explicit port, including
// when a default port was dropped.
struct Expected {
    std::string input;
    std::string href;
    std::string scheme;
    std::string host;
    std::string pathname;
    std::string search;
    std::string origin;
    std::optional<std::uint16_t> port;
};

// Parameterised fixture so each Expected row runs as its own test case.
class UrlShellCases : public testing::TestWithParam<Expected> {};

TEST_P(UrlShellCases, ParsesToExpectedParts) {
    const Expected& expected = GetParam();
    auto url = parse(expected.input);
    ASSERT_TRUE(url.ok()) << expected.input << ": " << url.error();
    EXPECT_EQ(url->href(), expected.href);
    EXPECT_EQ(url->scheme(), expected.scheme);
    EXPECT_EQ(url->host(), expected.host);
    EXPECT_EQ(url->pathname(), expected.pathname);
    EXPECT_EQ(url->search(), expected.search);
    EXPECT_EQ(url->origin(), expected.origin);
    // Compares against the optional port, so ":443" on https must read back as no port at all, not
    // 443.
    EXPECT_EQ(url->port_number(), expected.port);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, UrlShellCases,
    testing::Values(
        // Deep links: the scheme is lower-cased, the host stays an opaque host with its case.
        Expected{"CORVA://callback?code=1", "corva://callback?code=1", "corva", "callback", "",
                 "?code=1", "null", std::nullopt},
        Expected{"corva://CallBack/Path?x=%41", "corva://CallBack/Path?x=%41", "corva", "CallBack",
                 "/Path", "?x=%41", "null", std::nullopt},
        Expected{"shell://localhost/index.html", "shell://localhost/index.html", "shell",
                 "localhost", "/index.html", "", "null", std::nullopt},
        Expected{"shell://localhost", "shell://localhost", "shell", "localhost", "", "", "null",
                 std::nullopt},
        Expected{"https://example.com:443/", "https://example.com/", "https", "example.com", "/",
                 "", "https://example.com", std::nullopt},
        Expected{"https://example.com:8443/a", "https://example.com:8443/a", "https",
                 "example.com:8443", "/a", "", "https://example.com:8443", 8443},
        Expected{"HTTPS://App.Corva.Example/supplier.html?nativeShell=1",
                 "https://app.corva.example/supplier.html?nativeShell=1", "https",
                 "app.corva.example", "/supplier.html", "?nativeShell=1",
                 "https://app.corva.example", std::nullopt},
        Expected{"https://B\xC3\xBC"
                 "cher.example/",
                 "https://xn--bcher-kva.example/", "https", "xn--bcher-kva.example", "/", "",
                 "https://xn--bcher-kva.example", std::nullopt},
        Expected{"http://0x7f.1/", "http://127.0.0.1/", "http", "127.0.0.1", "/", "",
                 "http://127.0.0.1", std::nullopt},
        Expected{"http://[0:0:0:0:0:ffff:1.2.3.4]:81/", "http://[::ffff:102:304]:81/", "http",
                 "[::ffff:102:304]:81", "/", "", "http://[::ffff:102:304]:81", 81}));

struct InvalidUtf8Case {
    std::string input;
    std::string href;
};

class UrlInvalidUtf8 : public testing::TestWithParam<InvalidUtf8Case> {};

// Each maximal ill-formed subsequence reads as one U+FFFD, which is then percent-encoded.
TEST_P(UrlInvalidUtf8, DecodesWithReplacementCharacters) {
    // The href, not a component, is compared, so the test covers where the replacement lands in
    // path, query, fragment and opaque path alike.
    auto url = parse(GetParam().input);
    ASSERT_TRUE(url.ok()) << url.error();
    EXPECT_EQ(url->href(), GetParam().href);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, UrlInvalidUtf8,
    testing::Values(
        InvalidUtf8Case{"https://a.example/\xFF", "https://a.example/%EF%BF%BD"},
        InvalidUtf8Case{"https://a.example/?q=\xE2\x82", "https://a.example/?q=%EF%BF%BD"},
        InvalidUtf8Case{"https://a.example/#\xE2\x82x", "https://a.example/#%EF%BF%BDx"},
        InvalidUtf8Case{"corva://cb/\xED\xA0\x80", "corva://cb/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
        InvalidUtf8Case{"corva:\xF0\x80\x80", "corva:%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
        InvalidUtf8Case{"corva://c\xC3"
                        "b",
                        "corva://c%EF%BF%BDb"}));

// The same bad bytes that are replaced in a path make the whole parse fail when they sit in a
// special-scheme host, whether raw or percent-encoded.
TEST(UrlShell, InvalidUtf8InADomainIsRefused) {
    EXPECT_FALSE(parse("https://ex\xC3"
                       "ample.com/")
                     .ok());
    EXPECT_FALSE(parse("https://ex%C3ample.com/").ok());
}

TEST(UrlShell, ResolvesAgainstABase) {
    // The base carries both a query and a fragment, so each row shows which of them a relative
    // input keeps: "?z" replaces the query, "#f" keeps it, and "" keeps the query but drops the
    // fragment.
    auto base = parse("shell://localhost/a/b?x#y");
    ASSERT_TRUE(base.ok());
    const struct {
        const char* input;
        const char* href;
    } cases[] = {
        {"../native-shell-client.js", "shell://localhost/native-shell-client.js"},
        {"c", "shell://localhost/a/c"},
        {"?z", "shell://localhost/a/b?z"},
        {"#f", "shell://localhost/a/b?x#f"},
        {"", "shell://localhost/a/b?x"},
        {"//other/p", "shell://other/p"},
        {"https://example.com", "https://example.com/"},
    };
    for (const auto& c : cases) {
        // The base is passed by pointer; it must outlive the call, which the enclosing loop
        // guarantees because `base` lives for the whole test.
        auto url = parse(c.input, &*base);
        ASSERT_TRUE(url.ok()) << c.input;
        EXPECT_EQ(url->href(), c.href) << c.input;
    }
}

TEST(UrlShell, FailuresAreValuesWithAReason) {
    // Covers an empty input, a relative path with no base, an empty host, a space in a host, an
    // unclosed IPv6 bracket, an IPv4 part over 255, a port over 65535 and a joiner character
    // inside a domain.
    for (const char* input :
         {"", "relative/path", "https://", "https://exa mple.com/", "http://[::1",
          "http://1.2.3.256/", "https://h:65536/", "corva://a b/",
          "https://a\xE2\x80\x8D"
          "b.example/"}) {
        auto url = parse(input);
        // The streamed message is built only when the assertion fails, that is when parsing
        // succeeded, so calling href() there reads a valid Url.
        ASSERT_FALSE(url.ok()) << input << " parsed as " << url->href();
        EXPECT_FALSE(url.error().empty()) << input;
    }
}

TEST(UrlShell, OpaquePathAndHostKinds) {
    // A scheme without "//" gets an opaque path, no host record, and its whole rest as pathname.
    auto mail = parse("mailto:someone@example.com");
    ASSERT_TRUE(mail.ok());
    EXPECT_TRUE(mail->has_opaque_path());
    EXPECT_FALSE(mail->is_special());
    EXPECT_FALSE(mail->host_record().has_value());
    EXPECT_EQ(mail->pathname(), "someone@example.com");

    auto deep_link = parse("corva://callback");
    ASSERT_TRUE(deep_link.ok());
    EXPECT_FALSE(deep_link->has_opaque_path());
    ASSERT_TRUE(deep_link->host_record().has_value());
    EXPECT_EQ(deep_link->host_record()->kind, HostKind::kOpaque);

    // The "C|" drive form is rewritten to "C:", the host is empty rather than absent, and file
    // URLs have an opaque "null" origin.
    auto file = parse("file:///C|/x");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->href(), "file:///C:/x");
    EXPECT_EQ(file->host_record()->kind, HostKind::kEmpty);
    EXPECT_EQ(file->origin(), "null");
}

}  // namespace
}  // namespace corvane::url
