/*
 * Exercises gtk::SecretServiceStore against a real Secret Service on the session bus, driving it
 * only through handle_secure_store_command so each check sees the resolved flag and JSON answer a
 * caller would get. Cross-checks go through libsecret directly, the secret-tool program and raw
 * D-Bus calls, so items are looked up by the same (service, account) attributes any other program
 * would use, in both directions. Environment variables set by the session runner choose which
 * groups run: the keyring fixture skips without a service, the SecretServiceStoreWithoutService
 * tests skip with one, and the locking test runs only in a session of its own.
 */
#include "platform/gtk/secret_service_store.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "commands/secure_store_commands.h"
#include "platform/gtk/gobject_ptr.h"

namespace corvane {
namespace {

using gtk::GErrorPtr;
using gtk::GFreePtr;
using gtk::GObjectPtr;
using gtk::OwnedPtr;
using HashTablePtr = OwnedPtr<GHashTable, g_hash_table_unref>;

// Set by the session runner when no Secret Service is on the bus.
bool without_keyring() {
    // Only whether the variable exists matters, not what it holds.
    return std::getenv("CORVANE_SESSION_NO_KEYRING") != nullptr;
}

// Flattened form of one command answer: whether it resolved, and the JSON it carried, which for a
// rejection is the message text.
struct Answered {
    bool resolved = false;
    Json value;
    // Strings come back without JSON quotes so messages compare exactly; any other value is dumped
    // as JSON for failure output.
    std::string text() const { return value.is_string() ? value.get<std::string>() : value.dump(); }
};

// Builds a Call and collects answers through the callback, so the handler must answer before it
// returns; exactly one answer is expected. When none arrived, a default Answered is returned so
// the test goes on after the recorded failure.
Answered call(CredentialStore& store, const std::string& command, Json arguments) {
    Call call;
    call.command = command;
    call.body = std::move(arguments);
    std::vector<Answer> answers;
    EXPECT_TRUE(handle_secure_store_command(
        call, [&](Answer answer) { answers.push_back(std::move(answer)); }, store));
    EXPECT_EQ(answers.size(), 1u);
    if (answers.empty())
        return {};
    // Only the first answer is used; a second one has already failed the size check above.
    return {answers[0].resolved, std::get<Json>(answers[0].value)};
}

// get, set and remove send the key, and the value for set, under the argument names the
// secure-store commands read.
Answered get(CredentialStore& store, const std::string& key) {
    return call(store, "secure_store_get", {{"key", key}});
}
Answered set(CredentialStore& store, const std::string& key, const std::string& value) {
    return call(store, "secure_store_set", {{"key", key}, {"value", value}});
}
Answered remove(CredentialStore& store, const std::string& key) {
    return call(store, "secure_store_remove", {{"key", key}});
}

// The (service, account) pair the store's items are expected to carry, so searches here find
// exactly what the store wrote. The table neither copies nor frees its strings: the literals live
// for the whole run, but account's buffer must outlive the table.
HashTablePtr attributes(const std::string& account) {
    HashTablePtr table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("service"),
                        const_cast<char*>("com.corva.desktop"));
    g_hash_table_insert(table.get(), const_cast<char*>("account"),
                        const_cast<char*>(account.c_str()));
    return table;
}

void free_value(SecretValue* value) {
    secret_value_unref(value);
}
// Deleter for item lists: it frees the list and drops the reference held on each item.
void free_items(GList* items) {
    g_list_free_full(items, g_object_unref);
}
using ItemListPtr = OwnedPtr<GList, free_items>;

// The items the keyring holds for this account, looked up as any other program would.
ItemListPtr items_for(const std::string& account) {
    GErrorPtr error;
    // SECRET_SEARCH_ALL returns every match instead of only the first, which lets tests count
    // duplicates; a null service means the default service connection.
    ItemListPtr items(secret_service_search_sync(nullptr, nullptr, attributes(account).get(),
                                                 SECRET_SEARCH_ALL, nullptr, error.out()));
    // The message is built only when the check fails, which is when error is set.
    EXPECT_FALSE(error) << error->message;
    return items;
}

// Writes raw bytes under (service, account) through libsecret, the way another program would,
// with an extra attribute so that several such items can exist side by side.
void store_from_outside(const std::string& account, const std::string& origin,
                        const std::string& label, const std::string& bytes) {
    // Built once on first use; the value-initialized rest of the attributes array ends the list
    // after the three entries.
    static const SecretSchema schema = [] {
        SecretSchema built{};
        built.name = "org.example.OutsideTool";
        built.flags = SECRET_SCHEMA_NONE;
        built.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        built.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        built.attributes[2] = {"origin", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return built;
    }();
    HashTablePtr table = attributes(account);
    g_hash_table_insert(table.get(), const_cast<char*>("origin"),
                        const_cast<char*>(origin.c_str()));
    // The explicit length and octet-stream type let the secret hold bytes that are not valid
    // UTF-8, which the not-UTF-8 test relies on.
    OwnedPtr<SecretValue, free_value> value(secret_value_new(
        bytes.data(), static_cast<gssize>(bytes.size()), "application/octet-stream"));
    GErrorPtr error;
    // SECRET_COLLECTION_DEFAULT writes into whichever collection the default alias points at.
    ASSERT_TRUE(secret_service_store_sync(nullptr, &schema, table.get(), SECRET_COLLECTION_DEFAULT,
                                          label.c_str(), value.get(), nullptr, error.out()))
        << error->message;
}

// ok is true only when secret-tool started, its output was collected and it exited successfully.
struct ToolRun {
    bool ok = false;
    std::string out;
};

// Runs secret-tool in a process of its own, feeding `input` on its standard input.
ToolRun secret_tool(std::vector<std::string> arguments, const std::string& input = "") {
    // argv points into `arguments`, a by-value parameter, so the pointers stay valid until return;
    // the trailing nullptr ends the list as g_subprocess_newv requires.
    std::vector<const char*> argv{"secret-tool"};
    for (const auto& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    GErrorPtr error;
    // Only stdin and stdout are piped; stderr goes to the test's own.
    GObjectPtr<GSubprocess> process(g_subprocess_newv(
        argv.data(),
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE),
        error.out()));
    if (!process) {
        ADD_FAILURE() << error->message;
        return {};
    }
    GFreePtr<char> out;
    // Writes all of input, closes stdin, and collects stdout until the process exits, so the exit
    // status is known afterwards.
    if (!g_subprocess_communicate_utf8(process.get(), input.c_str(), nullptr, out.out(), nullptr,
                                       error.out())) {
        ADD_FAILURE() << error->message;
        return {};
    }
    // A run that printed nothing gives an empty string instead of a null pointer.
    return {g_subprocess_get_successful(process.get()) != FALSE, out ? out.get() : ""};
}

// The store member is constructed before SetUp runs, so it is also built in sessions where the
// test then skips.
class SecretServiceStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (without_keyring())
            GTEST_SKIP() << "runs only with a Secret Service";
    }
    gtk::SecretServiceStore store;
};

// A missing key answers null, a successful set resolves with null, and removing an absent key also
// resolves with null. The value carries a multi-byte UTF-8 character, so it must come back byte
// for byte.
TEST_F(SecretServiceStoreTest, SetGetRemoveRoundTrip) {
    const std::string key = "cvn:test:round-trip";
    EXPECT_EQ(get(store, key).value, nullptr);
    Answered stored = set(store, key, "first value \xE2\x9C\x93");
    ASSERT_TRUE(stored.resolved) << stored.text();
    EXPECT_EQ(stored.value, nullptr);
    Answered read = get(store, key);
    ASSERT_TRUE(read.resolved) << read.text();
    EXPECT_EQ(read.value, "first value \xE2\x9C\x93");
    EXPECT_TRUE(remove(store, key).resolved);
    EXPECT_EQ(get(store, key).value, nullptr);
    Answered again = remove(store, key);
    EXPECT_TRUE(again.resolved);
    EXPECT_EQ(again.value, nullptr);
}

// An empty secret still makes an item; reading it gives an empty string, not the null used for a
// missing key.
TEST_F(SecretServiceStoreTest, EmptyValueReadsBackAsEmptyText) {
    const std::string key = "cvn:test:empty";
    ASSERT_TRUE(set(store, key, "").resolved);
    Answered read = get(store, key);
    ASSERT_TRUE(read.resolved) << read.text();
    EXPECT_EQ(read.value, "");
}

// A second set changes the existing item instead of adding one beside it, and that item carries
// the store's own label.
TEST_F(SecretServiceStoreTest, SecondSetReplacesTheOneItem) {
    const std::string key = "cvn:test:replace";
    ASSERT_TRUE(set(store, key, "one").resolved);
    ASSERT_TRUE(set(store, key, "two").resolved);
    EXPECT_EQ(get(store, key).value, "two");
    ItemListPtr items = items_for(key);
    ASSERT_EQ(g_list_length(items.get()), 1u);
    GFreePtr<gchar> label(secret_item_get_label(SECRET_ITEM(items.get()->data)));
    EXPECT_STREQ(label.get(), "Corvane secure store");
}

// The store writes the text as the secret under plain service and account attributes, so
// secret-tool finds it by those two attributes alone.
TEST_F(SecretServiceStoreTest, AnotherProcessReadsWhatWeStored) {
    const std::string key = "cvn:test:seen-by-secret-tool";
    const std::string value = "{\"session\":\"s\xC3\xA9same\"}";
    ASSERT_TRUE(set(store, key, value).resolved);
    ToolRun lookup = secret_tool({"lookup", "service", "com.corva.desktop", "account", key});
    ASSERT_TRUE(lookup.ok);
    // Drops one trailing newline from secret-tool's output so the comparison is exact.
    if (!lookup.out.empty() && lookup.out.back() == '\n')
        lookup.out.pop_back();
    EXPECT_EQ(lookup.out, value);
}

// An item made by another program under its own label is found by attributes alone, and a later
// set overwrites that same item, leaving one.
TEST_F(SecretServiceStoreTest, WeReadAndReplaceWhatAnotherProcessStored) {
    const std::string key = "cvn:test:from-secret-tool";
    ASSERT_TRUE(secret_tool({"store", "--label=x", "service", "com.corva.desktop", "account", key},
                            "written elsewhere")
                    .ok);
    EXPECT_EQ(get(store, key).value, "written elsewhere");
    ASSERT_TRUE(set(store, key, "ours now").resolved);
    EXPECT_EQ(g_list_length(items_for(key).get()), 1u);
    EXPECT_EQ(get(store, key).value, "ours now");
}

// The secret holds bytes that are not valid UTF-8, so get must reject with this message rather
// than return text.
TEST_F(SecretServiceStoreTest, BytesThatAreNotUtf8Reject) {
    const std::string key = "cvn:test:not-utf8";
    store_from_outside(key, "raw", "raw bytes", std::string("ok\xFF\xFE", 4));
    Answered read = get(store, key);
    EXPECT_FALSE(read.resolved);
    EXPECT_EQ(read.text(), "Data is not UTF-8 encoded");
}

// Two items share service and account and differ only in origin. Every command refuses to pick
// one, gives the count and the items' D-Bus object paths, and leaves the key, the values and the
// origin and label words out of the message.
TEST_F(SecretServiceStoreTest, TwoMatchingItemsAreAmbiguousWithoutShowingKeyOrValues) {
    const std::string key = "cvn:test:twice";
    store_from_outside(key, "first", "first copy", "value-number-one");
    store_from_outside(key, "second", "second copy", "value-number-two");
    for (const Answered& answer :
         {get(store, key), set(store, key, "value-number-three"), remove(store, key)}) {
        EXPECT_FALSE(answer.resolved);
        const std::string text = answer.text();
        EXPECT_EQ(text.rfind("Entry is matched by 2 credentials: ", 0), 0u) << text;
        EXPECT_NE(text.find("/org/freedesktop/secrets/"), std::string::npos) << text;
        for (const char* secret : {"cvn:test:twice", "value-number", "first", "second"})
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
    EXPECT_EQ(g_list_length(items_for(key).get()), 2u) << "nothing may be added or deleted";
}

TEST_F(SecretServiceStoreTest, KeysTheServiceCannotCarryAreInvalidAttributes) {
    // The key is 10 bytes with an embedded NUL, which a D-Bus string cannot hold, so the rejection
    // names the account attribute.
    Answered read = get(store, std::string("nul\0inside", 10));
    EXPECT_FALSE(read.resolved);
    EXPECT_EQ(read.text(), "Attribute account is invalid: contains a NUL character");
}

// Calls a method of the Secret Service the way a keyring manager would.
void call_secret_service(const char* path, const char* interface, const char* method,
                         GVariant* parameters) {
    // The ASSERTs here return only from this helper; the calling test goes on after a recorded
    // failure. parameters may be null for methods without arguments.
    GErrorPtr error;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    ASSERT_TRUE(bus) << error->message;
    OwnedPtr<GVariant, g_variant_unref> reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.secrets", path, interface, method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
    ASSERT_TRUE(reply) << method << ": " << error->message;
}

// The store remembers where the default collection is; when the user deletes that collection
// and makes another one the default, the next write lands in the new one.
TEST_F(SecretServiceStoreTest, WriteFollowsTheDefaultCollectionAfterItWasDeleted) {
    // This first write happens while the default alias still points at the login collection, which
    // is deleted below.
    ASSERT_TRUE(set(store, "cvn:test:before-move", "old home").resolved);
    // The alias is moved to the session collection before login is deleted, so a default still
    // exists after the deletion.
    call_secret_service(
        "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "SetAlias",
        g_variant_new("(so)", "default", "/org/freedesktop/secrets/collection/session"));
    call_secret_service("/org/freedesktop/secrets/collection/login",
                        "org.freedesktop.Secret.Collection", "Delete", nullptr);

    const std::string key = "cvn:test:after-move";
    Answered stored = set(store, key, "new home");
    ASSERT_TRUE(stored.resolved) << stored.text();
    EXPECT_EQ(get(store, key).value, "new home");
    ItemListPtr items = items_for(key);
    ASSERT_EQ(g_list_length(items.get()), 1u);
    // The item's object path lies under the session collection, so the write went to the new
    // default and not to the deleted login path.
    EXPECT_EQ(std::string(g_dbus_proxy_get_object_path(G_DBUS_PROXY(items.get()->data)))
                  .rfind("/org/freedesktop/secrets/collection/session/", 0),
              0u);
}

// Set by the registration that locks the keyring, which nothing in the session can unlock again.
bool may_lock_keyring() {
    return std::getenv("CORVANE_TEST_MAY_LOCK_KEYRING") != nullptr;
}

// A locked keyring whose unlock prompt cannot be shown (no prompter in the session): every
// command rejects as inaccessible at once, new keys included, and shows neither key nor value.
TEST_F(SecretServiceStoreTest, LockedKeyringThatStaysLockedIsInaccessible) {
    if (!may_lock_keyring())
        GTEST_SKIP() << "runs only in its own session";
    const std::string stored_key = "cvn:test:locked-away";
    ASSERT_TRUE(set(store, stored_key, "kept-value").resolved);
    // Locks the login collection through the service's own Lock method, as a keyring manager
    // would.
    call_secret_service(
        "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
        g_variant_new_parsed("([objectpath '/org/freedesktop/secrets/collection/login'],)"));

    const std::string new_key = "cvn:test:never-stored";
    // The fourth command writes a key that never existed, so creating a new item is refused as
    // well while the collection stays locked.
    for (const Answered& answer : {get(store, stored_key), set(store, stored_key, "other-value"),
                                   remove(store, stored_key), set(store, new_key, "other-value")}) {
        EXPECT_FALSE(answer.resolved);
        const std::string text = answer.text();
        EXPECT_EQ(text.rfind("Couldn't access platform secure storage: ", 0), 0u) << text;
        for (const char* secret : {"cvn:test:", "-value"})
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
    // The rejected set and remove left the kept item in place, and nothing was created for the new
    // key.
    EXPECT_EQ(g_list_length(items_for(stored_key).get()), 1u);
    EXPECT_EQ(g_list_length(items_for(new_key).get()), 0u);
}

TEST(SecretServiceStoreWithoutService, EveryCommandRejectsAsInaccessible) {
    if (!without_keyring())
        GTEST_SKIP() << "runs only without a Secret Service";
    gtk::SecretServiceStore store;
    const std::string key = "cvn:test:nowhere";
    // Without a service, each command rejects with the inaccessible prefix, and the key never
    // appears in the message.
    for (const Answered& answer : {get(store, key), set(store, key, "v"), remove(store, key)}) {
        EXPECT_FALSE(answer.resolved);
        const std::string text = answer.text();
        EXPECT_EQ(text.rfind("Couldn't access platform secure storage: ", 0), 0u) << text;
        EXPECT_EQ(text.find(key), std::string::npos) << text;
    }
}

// Owns the Secret Service's bus name on a connection of its own and serves its object from a main
// context that nobody runs: calls reach it and are never answered.
class SilentSecretService {
  public:
    // Objects registered while this context is the thread default have their calls dispatched on
    // it, and nothing iterates it, so the bus delivers OpenSession calls that are never handled.
    // The private connection keeps this apart from the shared session bus connection the store
    // uses.
    SilentSecretService() : context_(g_main_context_new()) {
        g_main_context_push_thread_default(context_.get());
        GErrorPtr error;
        GFreePtr<gchar> address(
            g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
        connection_ = GObjectPtr<GDBusConnection>(g_dbus_connection_new_for_address_sync(
            address.get(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, error.out()));
        OwnedPtr<GDBusNodeInfo, g_dbus_node_info_unref> node(g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.Secret.Service'>"
            "<method name='OpenSession'><arg type='s' direction='in'/>"
            "<arg type='v' direction='in'/><arg type='v' direction='out'/>"
            "<arg type='o' direction='out'/></method></interface></node>",
            error.out()));
        static const GDBusInterfaceVTable never_answer{};
        registration_ = g_dbus_connection_register_object(
            connection_.get(), "/org/freedesktop/secrets", node.get()->interfaces[0], &never_answer,
            nullptr, nullptr, error.out());
        // Claims the Secret Service's well-known name on the private connection, so calls the
        // store makes to that name are routed here.
        OwnedPtr<GVariant, g_variant_unref> owned(g_dbus_connection_call_sync(
            connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.secrets", 4u /* do not queue */),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
        // Popped once setup is done, so later code on this thread uses its usual default context.
        g_main_context_pop_thread_default(context_.get());
        EXPECT_FALSE(error) << error->message;
    }
    // Unregisters the object, then closes the connection, which also gives up the bus name.
    ~SilentSecretService() {
        if (registration_)
            g_dbus_connection_unregister_object(connection_.get(), registration_);
        g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
    }

  private:
    OwnedPtr<GMainContext, g_main_context_unref> context_;
    GObjectPtr<GDBusConnection> connection_;
    // Zero when registration did not happen, and then there is nothing to unregister.
    guint registration_ = 0;
};

TEST(SecretServiceStoreWithoutService, ServiceThatNeverAnswersIsInaccessibleWithinTheLimit) {
    if (!without_keyring())
        GTEST_SKIP() << "needs the Secret Service's name free";
    SilentSecretService silent;
    // Both durations the store takes are 300 ms, and the rejection quotes that figure, so the
    // unanswered call must end well before the usual D-Bus wait.
    gtk::SecretServiceStore store({std::chrono::milliseconds(300), std::chrono::milliseconds(300)});
    Answered read = get(store, "cvn:test:silent");
    EXPECT_FALSE(read.resolved);
    EXPECT_EQ(read.text(),
              "Couldn't access platform secure storage: the Secret Service did not answer within "
              "300 ms");
}

}  // namespace
}  // namespace corvane

// InitGoogleTest removes gtest's own flags from argv before the tests run.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
