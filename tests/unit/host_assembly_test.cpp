/*
 * Unit tests for the host's building blocks: Z85 encoding, invoke-key drawing, semantic-version
 * parsing, the built settings, extension registration, the context thread and the fixed
 * fatal-error texts. The invoke-key tests rely on Z85 decoding to check the key's shape. The
 * settings tests pass an empty IconPixels to build_settings, and one of them also passes a version
 * text. Each test builds its own objects and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "config/settings.h"
#include "host/context_thread.h"
#include "host/extension.h"
#include "host/fatal.h"
#include "host/invoke_key.h"
#include "support/semver.h"
#include "support/z85.h"

namespace corvane {
namespace {

// Checks both directions against one fixed byte-and-text pair. Encoding returns an optional
// string, and the decoded bytes are compared element by element.
TEST(Z85, EncodesTheReferenceVector) {
    const std::array<std::uint8_t, 8> bytes{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(bytes), std::optional<std::string>("HelloWorld"));
    auto decoded = z85_decode("HelloWorld");
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(std::equal(decoded->begin(), decoded->end(), bytes.begin(), bytes.end()));
}

// Z85 works on whole four-byte and five-character groups. Three bytes therefore cannot be encoded,
// and four characters cannot be decoded.
TEST(Z85, RejectsMalformedInput) {
    const std::array<std::uint8_t, 3> three{1, 2, 3};
    EXPECT_FALSE(z85_encode(three));
    EXPECT_FALSE(z85_decode("abcd"));    // not a multiple of five
    EXPECT_FALSE(z85_decode("abc\"e"));  // outside the alphabet
    EXPECT_FALSE(z85_decode("%%%%%"));   // above 2^32 - 1
}

// Sixteen bytes form four groups of four, and each group encodes to five characters, giving 4 × 5
// = 20 characters. The set size checks that sixteen draws give sixteen distinct keys.
TEST(InvokeKey, IsTwentyZ85CharactersOfSixteenRandomBytesAndDiffersPerDraw) {
    std::set<std::string> keys;
    for (int i = 0; i < 16; ++i) {
        auto key = draw_invoke_key();
        ASSERT_TRUE(key) << key.error();
        ASSERT_EQ(key->size(), 20u);
        auto decoded = z85_decode(*key);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size(), 16u);
        keys.insert(*key);
    }
    EXPECT_EQ(keys.size(), 16u);
}

// draw_invoke_key also accepts a byte-filling source. When that source fails, the draw must fail
// and pass the source's error text through unchanged.
TEST(InvokeKey, ReportsARandomSourceFailure) {
    auto key = draw_invoke_key([](std::span<std::uint8_t>) -> Result<void> {
        return Err(std::string("Function not implemented (os error 38)"));
    });
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error(), "Function not implemented (os error 38)");
}

// The rejected cases cover missing or extra components, and leading zeros in a numeric part or in
// a numeric prerelease identifier. They also cover an empty prerelease or build after its
// separator, a prefix, non-digits, an empty component and a number too large to hold.
TEST(SemanticVersion, ParsesValidAndRejectsInvalidTexts) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"0.1.0", true},
        {"1.2.3-alpha.1+build.5", true},
        {"10.20.30", true},
        {"1.0.0-0.3.7", true},
        {"", false},
        {"0.1", false},
        {"0.1.0.0", false},
        {"01.1.0", false},
        {"1.2.3-01", false},
        {"1.2.3-", false},
        {"1.2.3+", false},
        {"v1.2.3", false},
        {"1.2.x", false},
        {"1..3", false},
        {"99999999999999999999.0.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_semver(c.text).ok(), c.valid) << c.text;
    // A plain version parses with empty prerelease and build texts.
    auto version = parse_semver("0.1.0");
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, (SemanticVersion{0, 1, 0, "", ""}));
}

// Pins the settings the shell depends on: identity, package data, and one main window loading
// index.html at 1440 by 960. It also pins the webview and security defaults, the web files folder
// and five icon files.
TEST(Settings, HoldTheValuesTheShellReliesOn) {
    auto settings = build_settings(IconPixels{});
    ASSERT_TRUE(settings) << settings.error();
    const Settings& s = *settings;
    EXPECT_EQ(s.identity.product_name, "Corvane");
    EXPECT_EQ(s.identity.identifier, "com.corva.desktop");
    EXPECT_EQ(s.package_info.name, "Corvane");
    EXPECT_EQ(s.package_info.version, (SemanticVersion{0, 1, 0, "", ""}));
    EXPECT_EQ(s.package_info.description, "Corvane desktop shell");
    EXPECT_EQ(s.package_info.source_package_name, "corvane_shell");

    ASSERT_EQ(s.windows.size(), 1u);
    const WindowFields& w = s.windows[0].window;
    EXPECT_EQ(w.label, "main");
    EXPECT_TRUE(w.create);
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Corvane");
    EXPECT_EQ(w.width, 1440);
    EXPECT_EQ(w.height, 960);
    EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable && w.decorations);
    EXPECT_TRUE(w.visible && w.focus && w.focusable);
    EXPECT_FALSE(w.fullscreen || w.maximized || w.center || w.always_on_top);
    EXPECT_FALSE(w.x || w.y || w.min_width || w.max_width);

    const WebviewFields& v = s.windows[0].webview;
    EXPECT_FALSE(v.devtools.has_value());
    EXPECT_FALSE(v.incognito);
    EXPECT_FALSE(v.zoom_hotkeys_enabled);
    EXPECT_FALSE(v.javascript_disabled);

    EXPECT_FALSE(s.security.content_security_policy);
    EXPECT_FALSE(s.security.freeze_prototype);
    EXPECT_EQ(s.security.pattern, CommunicationPattern::direct);
    EXPECT_FALSE(s.app.global_api_object);
    EXPECT_EQ(s.build.web_files_folder, "../../web-shell");
    EXPECT_EQ(s.package.icon_files.front(), "icons/32x32.png");
    EXPECT_EQ(s.package.icon_files.size(), 5u);
}

// Lookup compares names exactly, so a different case or a trailing space finds nothing. A name
// with no settings yields JSON null rather than an error.
TEST(Settings, LookUpExtensionSettingsByExactName) {
    auto settings = build_settings(IconPixels{});
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->extension_settings_for("deep-link"),
              nlohmann::json::parse(R"({"desktop":{"schemes":["corva"]}})"));
    EXPECT_TRUE(settings->extension_settings_for("Deep-link").is_null());
    EXPECT_TRUE(settings->extension_settings_for("deep-link ").is_null());
    EXPECT_TRUE(settings->extension_settings_for("log").is_null());
}

// A version text that fails semantic-version parsing makes build_settings fail, and the error must
// quote the offending text.
TEST(Settings, AVersionThatIsNoSemanticVersionStopsTheBuild) {
    auto settings = build_settings(IconPixels{}, "0.1");
    ASSERT_FALSE(settings);
    EXPECT_NE(settings.error().find("0.1"), std::string::npos);
}

// Minimal extension whose tag tells apart two instances registered under the same name.
class NamedExtension : public Extension {
  public:
    NamedExtension(std::string name, int tag) : name_(std::move(name)), tag_(tag) {}
    const std::string& name() const override { return name_; }
    Result<void> setup(HostServices&, const nlohmann::json&) override { return {}; }
    void on_event(const AppEvent&) override {}
    int tag() const { return tag_; }

  private:
    std::string name_;
    int tag_;
};

// Registering "deep-link" a second time drops the first entry and appends the new one. The order
// therefore becomes "other", then "deep-link" with tag 3.
TEST(ExtensionList, RegisteringANameAgainReplacesTheEarlierOneAtTheEnd) {
    ExtensionList list;
    list.register_extension(std::make_shared<NamedExtension>("deep-link", 1));
    list.register_extension(std::make_shared<NamedExtension>("other", 2));
    list.register_extension(std::make_shared<NamedExtension>("deep-link", 3));
    ASSERT_EQ(list.items().size(), 2u);
    EXPECT_EQ(list.items()[0]->name(), "other");
    EXPECT_EQ(static_cast<NamedExtension&>(*list.items()[1]).tag(), 3);
}

// Reads the running thread's actual stack size through pthread_getattr_np and checks that it is at
// least kContextThreadStack. Only a lower bound is asserted.
TEST(ContextThread, RunsTheWorkOnAThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    auto ran = run_on_context_thread([&] {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
    });
    ASSERT_TRUE(ran) << ran.error();
    EXPECT_GE(stack, kContextThreadStack);
}

// A stack of SIZE_MAX / 2 bytes cannot be allocated, so thread creation fails and the error
// carries the system error text.
TEST(ContextThread, ReportsAThreadThatCannotBeCreated) {
    auto ran = run_on_context_thread([] {}, SIZE_MAX / 2);
    ASSERT_FALSE(ran);
    EXPECT_NE(ran.error().find("os error"), std::string::npos);
}

// Each builder wraps its argument in a fixed prefix, and the panic text is a constant.
TEST(FatalTexts, CarryTheirFixedFrames) {
    EXPECT_EQ(fatal_text::thread_create_failed("x"), "unable to create thread with 8MiB stack: x");
    EXPECT_EQ(fatal_text::running_failed("deep-link: bad"),
              "error while running the application: deep-link: bad");
    EXPECT_EQ(fatal_text::setup_failed("no window"), "Failed to setup app: no window");
    EXPECT_EQ(fatal_text::kContextPanicked,
              "the generated application context panicked during creation");
}

}  // namespace
}  // namespace corvane
