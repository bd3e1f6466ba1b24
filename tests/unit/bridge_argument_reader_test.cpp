#include "bridge/argument_reader.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

Call call_with(CallBody body, std::string command = "secure_store_get") {
    Call call;
    call.command = std::move(command);
    call.body = std::move(body);
    return call;
}

std::string key_error(const Call& call) {
    auto value = ArgumentReader(call, call.command).string("key");
    EXPECT_FALSE(value.ok());
    return value.ok() ? std::string() : value.error();
}

TEST(ArgumentReader, TheTwoDocumentedTexts) {
    EXPECT_EQ(key_error(call_with(Json::object())),
              "invalid args `key` for command `secure_store_get`: command secure_store_get "
              "missing required key key");
    EXPECT_EQ(key_error(call_with(Json{{"key", 5}})),
              "invalid args `key` for command `secure_store_get`: invalid type: integer `5`, "
              "expected a string");
}

TEST(ArgumentReader, MissingKeyForEveryBodyWithoutThatMember) {
    const std::string missing =
        "invalid args `key` for command `secure_store_get`: command secure_store_get missing "
        "required key key";
    const Json bodies[] = {Json::object(), Json(nullptr), Json{{"value", "x"}}, Json("key"),
                           Json(5),        Json::array(), Json{{"Key", "x"}}};
    for (const Json& body : bodies) {
        SCOPED_TRACE(body.dump());
        EXPECT_EQ(key_error(call_with(body)), missing);
    }
    // A call made without arguments carries an empty object.
    Call without_arguments;
    without_arguments.command = "secure_store_get";
    EXPECT_EQ(key_error(without_arguments), missing);
}

TEST(ArgumentReader, BytesPayload) {
    EXPECT_EQ(key_error(call_with(Bytes{1, 2, 3})),
              "invalid args `key` for command `secure_store_get`: command secure_store_get "
              "expected a value for key key but the IPC call used a bytes payload");
    EXPECT_EQ(key_error(call_with(Bytes{})),
              "invalid args `key` for command `secure_store_get`: command secure_store_get "
              "expected a value for key key but the IPC call used a bytes payload");
}

TEST(ArgumentReader, EmptyArgumentName) {
    const Call call = call_with(Json{{"", "x"}}, "secure_store_set");
    auto value = ArgumentReader(call, call.command).string("");
    ASSERT_FALSE(value.ok());
    EXPECT_EQ(value.error(),
              "invalid args `` for command `secure_store_set`: command secure_store_set has an "
              "argument with no name with a non-optional value");
    // The empty name wins over a bytes body.
    const Call bytes = call_with(Bytes{1}, "secure_store_set");
    EXPECT_EQ(ArgumentReader(bytes, bytes.command).string("").error(), value.error());
}

TEST(ArgumentReader, InvalidTypeDescriptions) {
    struct Case {
        Json value;
        std::string description;
    };
    const Case cases[] = {
        {Json(nullptr), "null"},
        {Json(true), "boolean `true`"},
        {Json(false), "boolean `false`"},
        {Json(5), "integer `5`"},
        {Json(-3), "integer `-3`"},
        {Json(0), "integer `0`"},
        {Json(18446744073709551615ull), "integer `18446744073709551615`"},
        {Json(5.5), "floating point `5.5`"},
        {Json(-0.25), "floating point `-0.25`"},
        {Json(1.0), "floating point `1.0`"},
        {Json(0.1), "floating point `0.1`"},
        {Json(-1.5e308), "floating point `-1.5e+308`"},
        {Json(1.7976931348623157e308), "floating point `1.7976931348623157e+308`"},
        {Json(5e-324), "floating point `5e-324`"},
        {Json::array({"a"}), "sequence"},
        {Json::array(), "sequence"},
        {Json::object(), "map"},
        {Json{{"a", 1}}, "map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(key_error(call_with(Json{{"key", c.value}})),
                  "invalid args `key` for command `secure_store_get`: invalid type: " +
                      c.description + ", expected a string");
    }
}

TEST(ArgumentReader, ReadsValuesOfEachKind) {
    const Call call = call_with(Json{{"key", "k"},
                                     {"empty", ""},
                                     {"flag", true},
                                     {"id", 4294967295u},
                                     {"negative", -1},
                                     {"ratio", 2.5},
                                     {"whole", 2},
                                     {"nothing", nullptr}},
                                "cmd");
    const ArgumentReader args(call, "cmd");
    EXPECT_EQ(*args.string("key"), "k");
    EXPECT_EQ(*args.string("empty"), "");
    EXPECT_EQ(*args.boolean("flag"), true);
    EXPECT_EQ(*args.u32("id"), 4294967295u);
    EXPECT_EQ(*args.i64("negative"), -1);
    EXPECT_EQ(*args.f64("ratio"), 2.5);
    EXPECT_EQ(*args.f64("whole"), 2.0);
    EXPECT_EQ(*args.json("nothing"), Json(nullptr));
    EXPECT_FALSE(args.optional_string("absent")->has_value());
    EXPECT_FALSE(args.optional_string("nothing")->has_value());
    EXPECT_EQ(args.optional_string("key")->value(), "k");

    EXPECT_EQ(
        args.u32("negative").error(),
        "invalid args `negative` for command `cmd`: invalid type: integer `-1`, expected u32");
    EXPECT_EQ(args.boolean("key").error(),
              "invalid args `key` for command `cmd`: invalid type: string \"k\", expected a "
              "boolean");
    EXPECT_EQ(args.u32("ratio").error(),
              "invalid args `ratio` for command `cmd`: invalid type: floating point `2.5`, "
              "expected u32");
    EXPECT_EQ(args.optional_string("flag").error(),
              "invalid args `flag` for command `cmd`: invalid type: boolean `true`, expected a "
              "string");
}

TEST(ArgumentReader, OptionalValuesStillRefuseBytes) {
    const Call call = call_with(Bytes{7});
    auto value = ArgumentReader(call, call.command).optional_string("key");
    ASSERT_FALSE(value.ok());
    EXPECT_NE(value.error().find("bytes payload"), std::string::npos);
}

}  // namespace
}  // namespace corvane
