/*
 * Serves the secure-store commands from the bridge, keeping every item under one fixed service
 * name and the caller's `key`. make_secure_store_command_table captures a shared store in the
 * handler. handle_secure_store_command filters calls by command name and hands them to
 * run_command. run_command reads the arguments and picks get_value, set_value or remove_value,
 * each of which turns a store failure into a rejection carrying the store's own error text.
 */
#include "commands/secure_store_commands.h"

#include <string>

#include "bridge/argument_reader.h"

namespace corvane {
namespace {

// Each command opens its own entry and lets it go before the answer is sent, so no handle
// outlives the call that needed it.
Answer get_value(CredentialStore& store, const std::string& key) {
    auto entry = store.open(secure_store_service, key);
    if (!entry)
        return Answer::reject(entry.error().text());
    auto value = (*entry)->read();
    if (value)
        return Answer::resolve(Json(std::move(value.value())));
    // An absent item resolves to null rather than rejecting; any other read error rejects with its
    // text.
    if (value.error().kind() == CredentialError::Kind::not_found)
        return Answer::resolve(nullptr);
    return Answer::reject(value.error().text());
}

Answer set_value(CredentialStore& store, const std::string& key, const std::string& value) {
    auto entry = store.open(secure_store_service, key);
    if (!entry)
        return Answer::reject(entry.error().text());
    auto written = (*entry)->write(value);
    if (written)
        return Answer::resolve(nullptr);
    return Answer::reject(written.error().text());
}

Answer remove_value(CredentialStore& store, const std::string& key) {
    auto entry = store.open(secure_store_service, key);
    if (!entry)
        return Answer::reject(entry.error().text());
    auto removed = (*entry)->remove();
    // Removing an item that is not there counts as success, so remove can be repeated and a second
    // call resolves null just like the first.
    if (removed || removed.error().kind() == CredentialError::Kind::not_found)
        return Answer::resolve(nullptr);
    return Answer::reject(removed.error().text());
}

Answer run_command(std::string_view name, const ArgumentReader& arguments, CredentialStore& store) {
    // `key` is read before the command is chosen, so get and remove also reject when reading it
    // fails.
    auto key = arguments.string("key");
    if (!key)
        return Answer::reject(key.error());
    if (name == secure_store_get_command)
        return get_value(store, *key);
    if (name == secure_store_remove_command)
        return remove_value(store, *key);
    // Only set reaches this point, because the caller lets through just the three names; `value`
    // is read for set alone.
    auto value = arguments.string("value");
    if (!value)
        return Answer::reject(value.error());
    return set_value(store, *key, *value);
}

}  // namespace

bool handle_secure_store_command(const Call& call, const Responder& respond,
                                 CredentialStore& store) {
    const std::string_view name = call.command;
    // Any other name returns false without calling `respond`, so the call is left unanswered here.
    if (name != secure_store_get_command && name != secure_store_set_command &&
        name != secure_store_remove_command)
        return false;
    respond(run_command(name, ArgumentReader(call, call.command), store));
    return true;
}

std::function<bool(const Call&, const Responder&)> make_secure_store_command_table(
    std::shared_ptr<CredentialStore> store) {
    // The lambda owns a copy of the shared pointer, so the store lives as long as any copy of the
    // handler does.
    return [store = std::move(store)](const Call& call, const Responder& respond) {
        return handle_secure_store_command(call, respond, *store);
    };
}

}  // namespace corvane
