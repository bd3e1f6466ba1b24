/*
 * Runs the shared URL test data file through the parser and reports, for each case, which
 * serialized components differ from the expected ones. Each case is parsed against its optional
 * base; a base that fails to parse turns the case into one that must fail. A table of known
 * failures, keyed by the case description, lets a listed case pass only while it still differs in
 * exactly the listed components. A second test checks that every href the parser produces parses
 * again to the same href.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "url/url.h"

namespace corvane::url {
namespace {

using nlohmann::json;

json load_cases() {
    // The data directory comes from a compile-time macro; EXPECT_TRUE reports an unreadable file
    // but does not stop, so json::parse still runs on the stream.
    std::ifstream file(CORVANE_TEST_DATA_DIR "/url/urltestdata.json");
    EXPECT_TRUE(file.good()) << "cannot open urltestdata.json";
    return json::parse(file);
}

std::string describe(const json& item) {
    // The input is re-dumped through json so that control bytes and quotes come out escaped; this
    // text is both the failure label and the key into known_failures().
    std::string text = "input " + json(item["input"].get<std::string>()).dump();
    if (item["base"].is_string())
        text += " base " + item["base"].dump();
    return text;
}

// Names the components in which the parser's answer differs from the case; empty when it matches.
std::vector<std::string> mismatches(const json& item, std::vector<std::string>& details) {
    // A base that fails to parse is remembered instead of skipped, because it makes the whole case
    // an expected failure.
    std::optional<Url> base;
    bool base_failed = false;
    if (item["base"].is_string()) {
        auto parsed_base = parse(item["base"].get<std::string>());
        if (parsed_base) {
            base = std::move(*parsed_base);
        } else {
            base_failed = true;
        }
    }
    // nlohmann's value() returns false when the case has no "failure" key.
    const bool expect_failure = item.value("failure", false) || base_failed;
    // With a failed base the input is not parsed at all; a synthetic error stands in so the
    // failure branch below treats it as failed.
    Result<Url> parsed = base_failed
                             ? Result<Url>(Err{"base failed"})
                             : parse(item["input"].get<std::string>(), base ? &*base : nullptr);
    if (expect_failure || !parsed) {
        // Both sides agreeing on failure is a match; the remaining cases are a failure that parsed
        // or a success that failed.
        if (expect_failure == !parsed.ok())
            return {};
        // The ternary picks href() only when failure was expected, which here means the parse
        // succeeded, so the dereference reads a valid Url.
        details.push_back(expect_failure ? "parsed as " + parsed->href()
                                         : "failed: " + parsed.error());
        return {"failure"};
    }
    const Url& url = *parsed;
    const std::vector<std::pair<std::string, std::string>> actual = {
        {"href", url.href()},         {"origin", url.origin()},     {"protocol", url.protocol()},
        {"username", url.username()}, {"password", url.password()}, {"host", url.host()},
        {"hostname", url.hostname()}, {"port", url.port()},         {"pathname", url.pathname()},
        {"search", url.search()},     {"hash", url.hash()},
    };
    std::vector<std::string> differing;
    for (const auto& [name, value] : actual) {
        // Cases list only the components they care about; any missing one is not compared.
        if (!item.contains(name))
            continue;
        const auto expected = item[name].get<std::string>();
        if (expected != value) {
            differing.push_back(name);
            details.push_back(name + ": expected " + json(expected).dump() + ", got " +
                              json(value).dump());
        }
    }
    return differing;
}

struct KnownFailure {
    // Compared with the exact output of mismatches(), so order matters and follows the `actual`
    // table.
    std::vector<std::string> components;  // what differs, checked so a fix is noticed
    const char* reason;
};

// Cases that fail for reasons outside the parser, keyed by input (and base when there is one).
const std::map<std::string, KnownFailure>& known_failures() {
    // Empty, so every case currently has to match; entries would be keyed by the describe() text.
    static const std::map<std::string, KnownFailure> list = {};
    return list;
}

TEST(UrlWebPlatformTests, EveryCaseMatches) {
    const json cases = load_cases();
    int total = 0;
    int passed = 0;
    int known = 0;
    for (const json& item : cases) {
        if (!item.is_object())
            continue;
        ++total;
        std::vector<std::string> details;
        const std::vector<std::string> differing = mismatches(item, details);
        // A listed case is checked against its recorded components and never counted as passed,
        // even when it now matches.
        const auto known_failure = known_failures().find(describe(item));
        if (known_failure != known_failures().end()) {
            ++known;
            EXPECT_EQ(differing, known_failure->second.components)
                << describe(item) << " (listed as known failure: " << known_failure->second.reason
                << ")";
            continue;
        }
        if (differing.empty()) {
            ++passed;
            continue;
        }
        std::string message = describe(item);
        for (const auto& detail : details)
            message += "\n  " + detail;
        ADD_FAILURE() << message;
    }
    std::cout << passed << " of " << total << " cases pass; " << known
              << " listed as known failures\n";
    // Guards against a truncated or wrong data file making the test pass by running almost no
    // cases.
    EXPECT_GT(total, 800);
}

// What the parser writes must read back as itself.
TEST(UrlWebPlatformTests, SerializationReparsesToItself) {
    // Expected failures and cases whose base or input fail are skipped, since there is no href to
    // reparse.
    for (const json& item : load_cases()) {
        if (!item.is_object() || item.value("failure", false))
            continue;
        std::optional<Url> base;
        if (item["base"].is_string()) {
            auto parsed_base = parse(item["base"].get<std::string>());
            if (!parsed_base)
                continue;
            base = std::move(*parsed_base);
        }
        auto parsed = parse(item["input"].get<std::string>(), base ? &*base : nullptr);
        if (!parsed)
            continue;
        // The href is absolute, so it is reparsed without the base.
        auto again = parse(parsed->href());
        ASSERT_TRUE(again.ok()) << describe(item) << " href " << parsed->href();
        EXPECT_EQ(again->href(), parsed->href()) << describe(item);
    }
}

}  // namespace
}  // namespace corvane::url
