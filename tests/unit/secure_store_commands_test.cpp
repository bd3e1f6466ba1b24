/*
 * Tests the secure-store command handler against an in-memory credential store. dispatch builds a
 * Call from a command name and a body, then runs handle_secure_store_command with an answer
 * callback. It records whether the name was handled, every answer, and how many store entries were
 * still open when an answer arrived. One parameterized table scripts a stored value and
 * per-operation failures, then checks the answer and the value left under "k". A second table
 * feeds malformed arguments and checks that the store is never opened; further tests cover name
 * matching, keys, table round trips, error texts and the UTF-8 check.
 */
#include "commands/secure_store_commands.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/in_memory_credential_store.h"

namespace corvane {
namespace {

using testing::InMemoryCredentialStore;

// Copied into a std::string so it can build the store's (service, account) keys for put and find.
const std::string service(secure_store_service);

struct Outcome {
    bool handled = false;
    std::vector<Answer> answers;
    // Stays -1 until an answer arrives. After that it holds the store's open-entry count at the
    // moment of the last answer.
    int live_entries_when_answered = -1;
};

// The callback samples store.live inside the answer. A handler that replies before destroying its
// entry therefore shows a nonzero count.
Outcome dispatch(InMemoryCredentialStore& store, const std::string& command, CallBody body) {
    Call call;
    call.command = command;
    call.body = std::move(body);
    Outcome outcome;
    outcome.handled = handle_secure_store_command(
        call,
        [&](Answer answer) {
            outcome.answers.push_back(std::move(answer));
            outcome.live_entries_when_answered = store.live;
        },
        store);
    return outcome;
}

// Returns the text "<rejected>" instead of reading the variant when the outcome is not exactly one
// resolved answer. The caller's comparison then fails with a readable message rather than throwing
// from std::get.
Json resolved_value(const Outcome& outcome) {
    EXPECT_TRUE(outcome.handled);
    EXPECT_EQ(outcome.answers.size(), 1u);
    if (outcome.answers.size() != 1 || !outcome.answers[0].resolved)
        return "<rejected>";
    return std::get<Json>(outcome.answers[0].value);
}

// Mirror of resolved_value for rejections. A non-string error is dumped to text so that a mismatch
// still prints.
std::string rejected_text(const Outcome& outcome) {
    EXPECT_TRUE(outcome.handled);
    EXPECT_EQ(outcome.answers.size(), 1u);
    if (outcome.answers.size() != 1 || outcome.answers[0].resolved)
        return "<resolved>";
    const Json& error = std::get<Json>(outcome.answers[0].value);
    EXPECT_TRUE(error.is_string());
    return error.is_string() ? error.get<std::string>() : error.dump();
}

// Each optional error is scripted onto the matching store operation, and an empty one lets that
// operation succeed. An empty stored_before or stored_after means there is no entry under "k".
struct CommandCase {
    std::string name;
    std::string command;
    Json arguments;
    std::optional<std::string> stored_before;  // value under "k" before the call
    std::optional<CredentialError> open_error, read_error, write_error, remove_error;
    bool resolves;
    Json expected;                            // the resolved value, or the rejection text
    std::optional<std::string> stored_after;  // value under "k" after the call
};

const CredentialError failure = CredentialError::storage_failure("disk on fire");
const CredentialError locked = CredentialError::storage_inaccessible("the keyring is locked");
const CredentialError not_found = CredentialError::not_found();
const Json key_only = {{"key", "k"}};
const Json key_and_value = {{"key", "k"}, {"value", "new"}};

// A get of a key never set resolves null, because a not-found from the read maps to null. A
// not-found from open or from a write rejects. A not-found from remove, whether scripted or real,
// resolves null, and the scripted one leaves the value in place. Every rejecting row leaves the
// stored value as it was.
std::vector<CommandCase> command_cases() {
    return {
        {"get_returns_the_value",
         "secure_store_get",
         key_only,
         "stored",
         {},
         {},
         {},
         {},
         true,
         "stored",
         "stored"},
        {"get_of_an_empty_value_is_empty_text",
         "secure_store_get",
         key_only,
         "",
         {},
         {},
         {},
         {},
         true,
         "",
         ""},
        {"get_never_set_is_null",
         "secure_store_get",
         key_only,
         {},
         {},
         {},
         {},
         {},
         true,
         nullptr,
         {}},
        {"get_read_failure_rejects",
         "secure_store_get",
         key_only,
         "stored",
         {},
         failure,
         {},
         {},
         false,
         "Platform secure storage failure: disk on fire",
         "stored"},
        {"get_open_failure_rejects",
         "secure_store_get",
         key_only,
         "stored",
         locked,
         {},
         {},
         {},
         false,
         "Couldn't access platform secure storage: the keyring is locked",
         "stored"},
        {"get_open_not_found_rejects",
         "secure_store_get",
         key_only,
         {},
         not_found,
         {},
         {},
         {},
         false,
         "No matching entry found in secure storage",
         {}},
        {"set_creates",
         "secure_store_set",
         key_and_value,
         {},
         {},
         {},
         {},
         {},
         true,
         nullptr,
         "new"},
        {"set_replaces",
         "secure_store_set",
         key_and_value,
         "old",
         {},
         {},
         {},
         {},
         true,
         nullptr,
         "new"},
        {"set_stores_an_empty_value",
         "secure_store_set",
         {{"key", "k"}, {"value", ""}},
         "old",
         {},
         {},
         {},
         {},
         true,
         nullptr,
         ""},
        {"set_not_found_rejects",
         "secure_store_set",
         key_and_value,
         {},
         {},
         {},
         not_found,
         {},
         false,
         "No matching entry found in secure storage",
         {}},
        {"set_failure_rejects",
         "secure_store_set",
         key_and_value,
         "old",
         {},
         {},
         locked,
         {},
         false,
         "Couldn't access platform secure storage: the keyring is locked",
         "old"},
        {"set_open_failure_rejects",
         "secure_store_set",
         key_and_value,
         "old",
         failure,
         {},
         {},
         {},
         false,
         "Platform secure storage failure: disk on fire",
         "old"},
        {"remove_deletes",
         "secure_store_remove",
         key_only,
         "stored",
         {},
         {},
         {},
         {},
         true,
         nullptr,
         {}},
        {"remove_never_set_is_null",
         "secure_store_remove",
         key_only,
         {},
         {},
         {},
         {},
         {},
         true,
         nullptr,
         {}},
        {"remove_not_found_error_is_null",
         "secure_store_remove",
         key_only,
         "stored",
         {},
         {},
         {},
         not_found,
         true,
         nullptr,
         "stored"},
        {"remove_failure_rejects",
         "secure_store_remove",
         key_only,
         "stored",
         {},
         {},
         {},
         failure,
         false,
         "Platform secure storage failure: disk on fire",
         "stored"},
        {"remove_open_failure_rejects",
         "secure_store_remove",
         key_only,
         "stored",
         locked,
         {},
         {},
         {},
         false,
         "Couldn't access platform secure storage: the keyring is locked",
         "stored"},
    };
}

class SecureStoreCommand : public ::testing::TestWithParam<CommandCase> {};

// The store is seeded and scripted before dispatch. Afterwards, each row must have opened exactly
// one entry and released it before answering.
TEST_P(SecureStoreCommand, AnswersAsTheInterfaceTableSays) {
    const CommandCase& c = GetParam();
    InMemoryCredentialStore store;
    if (c.stored_before)
        store.put(service, "k", *c.stored_before);
    store.open_error = c.open_error;
    store.read_error = c.read_error;
    store.write_error = c.write_error;
    store.remove_error = c.remove_error;

    const Outcome outcome = dispatch(store, c.command, c.arguments);

    // Rejection rows keep their expected text as a JSON string, so it is unwrapped before the
    // comparison.
    if (c.resolves)
        EXPECT_EQ(resolved_value(outcome), c.expected);
    else
        EXPECT_EQ(rejected_text(outcome), c.expected.get<std::string>());
    EXPECT_EQ(store.opened, 1);
    EXPECT_EQ(outcome.live_entries_when_answered, 0) << "the entry must be released first";

    // Looks up the raw bytes left under the fixed service and "k", and compares them as text.
    auto after = store.items.find({service, "k"});
    if (c.stored_after) {
        ASSERT_NE(after, store.items.end());
        EXPECT_EQ(std::string(after->second.begin(), after->second.end()), *c.stored_after);
    } else {
        EXPECT_EQ(after, store.items.end());
    }
}

// gtest uses each row's name as the test suffix, so the names must stay unique and consist only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SecureStoreCommand, ::testing::ValuesIn(command_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(SecureStoreCommands, StoredBytesThatAreNotUtf8Reject) {
    InMemoryCredentialStore store;
    // The bytes are written straight into the map. Here 0xC3 followed by 0x28 is a broken two-byte
    // sequence, so the get must reject with the not-UTF-8 text.
    store.items[{service, "k"}] = {'o', 'k', 0xC3, 0x28};
    EXPECT_EQ(rejected_text(dispatch(store, "secure_store_get", key_only)),
              "Data is not UTF-8 encoded");
}

// Leading and trailing spaces, mixed case and a non-ASCII character all reach the store unchanged,
// as the account under the fixed service. A lowercased, trimmed variant of the key finds nothing
// and resolves null.
TEST(SecureStoreCommands, KeyIsTheAccountVerbatimUnderTheFixedService) {
    InMemoryCredentialStore store;
    const std::string key = " Cvn:Native-Shell:Session \xE2\x9C\x93 ";
    EXPECT_EQ(
        resolved_value(dispatch(store, "secure_store_set", Json{{"key", key}, {"value", "v"}})),
        nullptr);
    ASSERT_EQ(store.items.size(), 1u);
    EXPECT_EQ(store.items.begin()->first,
              (InMemoryCredentialStore::Name{"com.corva.desktop", key}));
    EXPECT_EQ(resolved_value(dispatch(store, "secure_store_get", Json{{"key", key}})), "v");
    EXPECT_EQ(resolved_value(
                  dispatch(store, "secure_store_get", Json{{"key", "cvn:native-shell:session"}})),
              nullptr);
}

// Goes through the table from make_secure_store_command_table, which shares the store. The second
// set overwrites the first, and get returns "second". The remove then resolves, and the final get
// of the removed key resolves null, leaving the map empty.
TEST(SecureStoreCommands, ValuesRoundTripThroughTheTable) {
    auto store = std::make_shared<InMemoryCredentialStore>();
    auto table = make_secure_store_command_table(store);
    std::vector<Answer> answers;
    auto run = [&](std::string command, Json arguments) {
        Call call;
        call.command = std::move(command);
        call.body = std::move(arguments);
        EXPECT_TRUE(table(call, [&](Answer answer) { answers.push_back(std::move(answer)); }));
    };
    run("secure_store_set", {{"key", "a"}, {"value", "first"}});
    run("secure_store_set", {{"key", "a"}, {"value", "second"}});
    run("secure_store_get", {{"key", "a"}});
    run("secure_store_remove", {{"key", "a"}});
    run("secure_store_get", {{"key", "a"}});
    ASSERT_EQ(answers.size(), 5u);
    for (const auto& answer : answers)
        EXPECT_TRUE(answer.resolved);
    EXPECT_EQ(std::get<Json>(answers[2].value), "second");
    EXPECT_EQ(std::get<Json>(answers[4].value), nullptr);
    EXPECT_TRUE(store->items.empty());
}

struct ArgumentCase {
    std::string name;
    std::string command;
    // A CallBody, so rows can pass either JSON or a bytes payload.
    CallBody body;
    std::string expected;
};

// Arguments are checked key first. A body missing both fields, or one with a wrong-typed key and
// no value, therefore reports key rather than value. A null body counts as missing the key, and a
// bytes payload is rejected with its own message.
std::vector<ArgumentCase> argument_cases() {
    return {
        {"set_value_number", "secure_store_set", Json{{"key", "k"}, {"value", 5}},
         "invalid args `value` for command `secure_store_set`: invalid type: integer `5`, "
         "expected a string"},
        {"set_without_both_rejects_for_key", "secure_store_set", Json::object(),
         "invalid args `key` for command `secure_store_set`: command secure_store_set missing "
         "required key key"},
        {"set_without_value", "secure_store_set", Json{{"key", "k"}},
         "invalid args `value` for command `secure_store_set`: command secure_store_set missing "
         "required key value"},
        {"set_key_wrong_and_value_missing_rejects_for_key", "secure_store_set", Json{{"key", true}},
         "invalid args `key` for command `secure_store_set`: invalid type: boolean `true`, "
         "expected a string"},
        {"get_key_null", "secure_store_get", Json{{"key", nullptr}},
         "invalid args `key` for command `secure_store_get`: invalid type: null, expected a "
         "string"},
        {"get_key_number", "secure_store_get", Json{{"key", 5}},
         "invalid args `key` for command `secure_store_get`: invalid type: integer `5`, expected "
         "a string"},
        {"get_null_body", "secure_store_get", Json(nullptr),
         "invalid args `key` for command `secure_store_get`: command secure_store_get missing "
         "required key key"},
        {"remove_key_array", "secure_store_remove", Json{{"key", Json::array({"k"})}},
         "invalid args `key` for command `secure_store_remove`: invalid type: sequence, expected "
         "a string"},
        {"remove_key_object", "secure_store_remove", Json{{"key", Json::object()}},
         "invalid args `key` for command `secure_store_remove`: invalid type: map, expected a "
         "string"},
        {"get_bytes_payload", "secure_store_get", Bytes{'k'},
         "invalid args `key` for command `secure_store_get`: command secure_store_get expected a "
         "value for key key but the IPC call used a bytes payload"},
    };
}

class SecureStoreArguments : public ::testing::TestWithParam<ArgumentCase> {};

// A store holding "kept" under "k" must end up unopened and unchanged. This shows that argument
// checks happen before any store access.
TEST_P(SecureStoreArguments, RejectWithoutTouchingTheStore) {
    const ArgumentCase& c = GetParam();
    InMemoryCredentialStore store;
    store.put(service, "k", "kept");
    EXPECT_EQ(rejected_text(dispatch(store, c.command, c.body)), c.expected);
    EXPECT_EQ(store.opened, 0);
    EXPECT_EQ(store.items.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, SecureStoreArguments, ::testing::ValuesIn(argument_cases()),
                         [](const auto& info) { return info.param.name; });

// Only the exact command names are claimed. Changed case, surrounding spaces, truncated, extended
// or prefixed names and the empty name all return false, with no answer and no store access.
TEST(SecureStoreCommands, OtherNamesAreLeftToTheBridge) {
    for (const std::string name :
         {"Secure_store_get", "SECURE_STORE_SET", "secure_store_get ", " secure_store_remove",
          "secure_store_remov", "secure_store_removed", "plugin:secure_store_get", "secure_store",
          ""}) {
        InMemoryCredentialStore store;
        const Outcome outcome = dispatch(store, name, key_and_value);
        EXPECT_FALSE(outcome.handled) << name;
        EXPECT_TRUE(outcome.answers.empty()) << name;
        EXPECT_EQ(store.opened, 0) << name;
    }
    InMemoryCredentialStore store;
    // Built with an explicit length of 17, so the trailing NUL stays inside the string, and the
    // name must still not match.
    const std::string with_nul("secure_store_get\0", 17);
    EXPECT_FALSE(dispatch(store, with_nul, key_only).handled);
}

// A default-constructed error has kind not_found. Ambiguous errors list every match with its
// creation time, and a zero time prints as unknown. The two attribute kinds quote the attribute
// name differently.
TEST(CredentialErrorText, EachKind) {
    const struct {
        CredentialError error;
        CredentialError::Kind kind;
        std::string text;
    } cases[] = {
        {CredentialError::storage_failure("Unexpected reply"),
         CredentialError::Kind::storage_failure,
         "Platform secure storage failure: Unexpected reply"},
        {CredentialError::storage_inaccessible("no Secret Service"),
         CredentialError::Kind::storage_inaccessible,
         "Couldn't access platform secure storage: no Secret Service"},
        {CredentialError::not_found(), CredentialError::Kind::not_found,
         "No matching entry found in secure storage"},
        {CredentialError(), CredentialError::Kind::not_found,
         "No matching entry found in secure storage"},
        {CredentialError::not_utf8({0xFF}), CredentialError::Kind::not_utf8,
         "Data is not UTF-8 encoded"},
        {CredentialError::attribute_too_long("account", 4294967295u),
         CredentialError::Kind::attribute_too_long,
         "Attribute 'account' is longer than platform limit of 4294967295 chars"},
        {CredentialError::attribute_invalid("account", "contains a NUL character"),
         CredentialError::Kind::attribute_invalid,
         "Attribute account is invalid: contains a NUL character"},
        {CredentialError::ambiguous({{"/org/freedesktop/secrets/collection/login/1", 1700000000},
                                     {"/org/freedesktop/secrets/collection/login/2", 0}}),
         CredentialError::Kind::ambiguous,
         "Entry is matched by 2 credentials: /org/freedesktop/secrets/collection/login/1 "
         "(created 2023-11-14T22:13:20Z), /org/freedesktop/secrets/collection/login/2 "
         "(creation time unknown)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.kind(), c.kind) << c.text;
        EXPECT_EQ(c.error.text(), c.text);
    }
}

// An embedded NUL counts as valid. On failure, text_from_stored_bytes returns a not_utf8 error
// whose detail carries the original bytes unchanged.
TEST(StoredBytes, Utf8Check) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ascii", true},
        {std::string("with\0nul", 8), true},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},  // é € 😀
        {"\xF4\x8F\xBF\xBF", true},                      // U+10FFFF
        {"\xC3", false},                                 // truncated
        {"\xC3\x28", false},                             // bad continuation
        {"\x80", false},                                 // lone continuation
        {"\xC0\xAF", false},                             // overlong
        {"\xE0\x80\xAF", false},                         // overlong
        {"\xED\xA0\x80", false},                         // surrogate
        {"\xF4\x90\x80\x80", false},                     // past U+10FFFF
        {"\xFF", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_well_formed_utf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
        // The check is repeated on a byte vector because the store holds bytes, not text.
        auto text =
            text_from_stored_bytes(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
        EXPECT_EQ(text.ok(), c.valid);
        if (text) {
            EXPECT_EQ(*text, c.bytes);
        } else {
            EXPECT_EQ(text.error().kind(), CredentialError::Kind::not_utf8);
            const auto& carried = std::get<CredentialError::NotUtf8>(text.error().detail()).bytes;
            EXPECT_EQ(std::string(carried.begin(), carried.end()), c.bytes);
        }
    }
}

}  // namespace
}  // namespace corvane
