// Arbitrary bytes read as JSON, then as the deep-link settings, alone and in each place a settings
// value nests: the parser never crashes or throws, refuses with one well-formed line, and accepts
// only what has the settings' form.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/utf8.h"
#include "deep_link/deep_link_settings.h"

namespace {

using corvane::DeepLinkSettings;
using Json = nlohmann::json;

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

void check(const Json& value) {
    const auto parsed = corvane::parse_deep_link_settings(value);
    if (!parsed) {
        const std::string& text = parsed.error();
        if (text.empty() || text.find('\n') != std::string::npos ||
            !corvane::is_well_formed_utf8(text))
            fail("a refusal is not one well-formed line", text);
        return;
    }
    if (value.is_null() != !parsed->has_value())
        fail("null and only null gives no settings");
    if (!value.is_object())
        return;
    for (const auto& [member, _] : value.items())
        if (member != "desktop" && member != "mobile")
            fail("an unknown member was accepted", member);
    const DeepLinkSettings& settings = **parsed;
    const auto desktop = value.find("desktop");
    if (desktop == value.end()
            ? !settings.desktop.empty()
            : settings.desktop.size() != (desktop->is_object() ? 1 : desktop->size()))
        fail("the protocol count differs from the value");
    const auto mobile = value.find("mobile");
    if (settings.mobile.size() != (mobile == value.end() ? 0 : mobile->size()))
        fail("the associated-domain count differs from the value");
    if (corvane::parse_deep_link_settings(value).value() != *parsed)
        fail("the same value parsed twice gives different settings");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Json value = Json::parse(data, data + size, nullptr, false);
    if (value.is_discarded())
        return 0;
    check(value);
    check(Json::object({{"desktop", value}}));
    check(Json::object({{"desktop", Json::array({value})}}));
    check(Json::object({{"mobile", Json::array({value})}}));
    check(Json::object({{"desktop", Json::object({{"schemes", value}, {"role", value}})}}));
    return 0;
}
