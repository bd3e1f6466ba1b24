#include "platform/gtk/secret_service_store.h"

#include "support/utf8.h"

// The object-path calls below are marked unstable by libsecret but have not changed in years; they
// find and read an item without building a proxy of it first, which saves a round trip to the
// service per command.
#define SECRET_WITH_UNSTABLE 1
#define SECRET_API_SUBJECT_TO_CHANGE 1
#include <libsecret/secret.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/gerror_text.h"
#include "platform/gtk/gobject_ptr.h"

namespace corvane::gtk {
namespace {

constexpr const char* item_label = "Corvane secure store";
constexpr const char* value_content_type = "text/plain";

// Matches on `service` and `account` only (not on the schema name), so items that other tools
// wrote with just those two attributes are found as well.
const SecretSchema* credential_schema() {
    static const SecretSchema schema = [] {
        SecretSchema built{};
        built.name = "com.corva.desktop.SecureStore";
        built.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        built.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        built.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return built;
    }();
    return &schema;
}

void free_secret_value(SecretValue* value) {
    secret_value_unref(value);
}
using SecretValuePtr = OwnedPtr<SecretValue, free_secret_value>;
using MainContextPtr = OwnedPtr<GMainContext, g_main_context_unref>;
using HashTablePtr = OwnedPtr<GHashTable, g_hash_table_unref>;
using SourcePtr = OwnedPtr<GSource, g_source_unref>;
using ErrorCopyPtr = OwnedPtr<GError, g_error_free>;
void free_list(GList* list) {
    g_list_free(list);
}
using ListPtr = OwnedPtr<GList, free_list>;
using StrvPtr = OwnedPtr<gchar*, g_strfreev>;
void free_variant(gpointer value) {
    g_variant_unref(static_cast<GVariant*>(value));
}

bool is_missing_object(const GError* error) {
    return (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT) ||
           (error->domain == G_DBUS_ERROR && (error->code == G_DBUS_ERROR_UNKNOWN_OBJECT ||
                                              error->code == G_DBUS_ERROR_UNKNOWN_METHOD));
}

// Failures that mean the service could not be reached or would not let us in, as opposed to a
// service that answered wrongly.
bool is_unreachable(const GError* error) {
    if (error->domain == G_IO_ERROR)
        return error->code != G_IO_ERROR_DBUS_ERROR;
    if (error->domain == SECRET_ERROR)
        return error->code == SECRET_ERROR_IS_LOCKED;
    if (error->domain != G_DBUS_ERROR)
        return false;
    switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_NO_NETWORK:
        case G_DBUS_ERROR_NO_MEMORY:
        case G_DBUS_ERROR_LIMITS_EXCEEDED:
        case G_DBUS_ERROR_ACCESS_DENIED:
        case G_DBUS_ERROR_AUTH_FAILED:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FORK_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
        case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
        case G_DBUS_ERROR_SPAWN_FILE_INVALID:
        case G_DBUS_ERROR_SPAWN_NO_MEMORY:
            return true;
        default:
            return false;
    }
}

// The error's message without the "GDBus.Error:name: " prefix of remote errors. Messages of the
// Secret Service and of the bus name objects by path, never by attribute or secret.
std::string readable_message(const GError* error) {
    ErrorCopyPtr copy(g_error_copy(error));
    g_dbus_error_strip_remote_error(copy.get());
    return gerror_text(copy.get());
}

struct Outcome {
    GObjectPtr<GAsyncResult> result;
    bool timed_out = false;
    std::chrono::milliseconds limit{};
};

CredentialError credential_error(const GError* error, const Outcome& outcome) {
    if (outcome.timed_out)
        return CredentialError::storage_inaccessible("the Secret Service did not answer within " +
                                                     std::to_string(outcome.limit.count()) + " ms");
    if (!error)
        return CredentialError::storage_inaccessible("the request was dismissed");
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT)
        return CredentialError::not_found();
    if (is_unreachable(error))
        return CredentialError::storage_inaccessible(readable_message(error));
    return CredentialError::storage_failure(readable_message(error));
}

struct PendingCall {
    GAsyncResult* result = nullptr;
    GCancellable* cancellable = nullptr;
    bool timed_out = false;
};

void on_call_finished(GObject*, GAsyncResult* result, gpointer data) {
    static_cast<PendingCall*>(data)->result = G_ASYNC_RESULT(g_object_ref(result));
}

gboolean on_call_deadline(gpointer data) {
    auto* pending = static_cast<PendingCall*>(data);
    pending->timed_out = true;
    g_cancellable_cancel(pending->cancellable);
    return G_SOURCE_REMOVE;
}

}  // namespace

// The store's private main context and its proxy of the service. Every call is started on that
// context and the context is iterated until the call finishes, so nothing of the window's own
// main loop runs in between; a deadline on the same context cancels calls that take too long.
// The proxy is kept between commands (one session with the service for the whole run) and is
// opened again when its bus name changed owner or a call found the service unreachable.
class SecretServiceStore::Connection {
  public:
    explicit Connection(Limits limits) : limits(limits), context_(g_main_context_new()) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The bus frees what the proxy subscribed to from an idle callback on this context, so the
    // context runs once more after the proxy is gone.
    ~Connection() {
        service_ = {};
        while (g_main_context_iteration(context_.get(), FALSE)) {
        }
    }

    const Limits limits;

    template <class Start>
    Outcome run(std::chrono::milliseconds limit, Start start) {
        GObjectPtr<GCancellable> cancellable(g_cancellable_new());
        PendingCall pending{nullptr, cancellable.get(), false};
        g_main_context_push_thread_default(context_.get());
        SourcePtr deadline(g_timeout_source_new(static_cast<guint>(limit.count())));
        g_source_set_callback(deadline.get(), on_call_deadline, &pending, nullptr);
        g_source_attach(deadline.get(), context_.get());
        start(cancellable.get(), &on_call_finished, &pending);
        // A cancelled call still finishes (with a cancellation error), so this ends.
        while (!pending.result)
            g_main_context_iteration(context_.get(), TRUE);
        g_source_destroy(deadline.get());
        g_main_context_pop_thread_default(context_.get());
        return {GObjectPtr<GAsyncResult>(pending.result), pending.timed_out, limit};
    }

    Result<GObjectPtr<SecretService>, CredentialError> service() {
        // Deliver what the bus said since the last command (a new owner of the name, say).
        g_main_context_push_thread_default(context_.get());
        while (g_main_context_iteration(context_.get(), FALSE)) {
        }
        g_main_context_pop_thread_default(context_.get());

        if (service_) {
            GFreePtr<gchar> owner(g_dbus_proxy_get_name_owner(G_DBUS_PROXY(service_.get())));
            if (owner && owner_ == owner.get())
                return service_;
            drop_service();
        }
        Outcome opened = run(
            limits.call, [](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
                secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION,
                                    cancellable, done, data);
            });
        GErrorPtr error;
        GObjectPtr<SecretService> service(
            secret_service_open_finish(opened.result.get(), error.out()));
        if (!service)
            return Err(credential_error(error.get(), opened));
        GFreePtr<gchar> owner(g_dbus_proxy_get_name_owner(G_DBUS_PROXY(service.get())));
        owner_ = owner ? owner.get() : "";
        service_ = service;
        return service;
    }

    void forget(SecretService* service) {
        if (service_.get() == service)
            drop_service();
    }

    const std::string& default_collection() const { return default_collection_; }
    void remember_default_collection(std::string path) { default_collection_ = std::move(path); }

  private:
    // What was learnt about the service goes with the proxy.
    void drop_service() {
        service_ = {};
        default_collection_.clear();
    }

    MainContextPtr context_;  // declared before the proxy, which must go first
    GObjectPtr<SecretService> service_;
    std::string owner_;
    std::string default_collection_;  // of the service behind service_; "" when not looked up
};

namespace {

class SecretServiceEntry : public CredentialEntry {
  public:
    SecretServiceEntry(std::shared_ptr<SecretServiceStore::Connection> connection,
                       GObjectPtr<SecretService> service, std::string service_name,
                       std::string account)
        : connection_(std::move(connection)),
          service_(std::move(service)),
          service_name_(std::move(service_name)),
          account_(std::move(account)) {}

    Result<std::string, CredentialError> read() override {
        auto path = the_item_path();
        if (!path)
            return Err(std::move(path).error());
        SecretService* service = service_.get();
        const char* item = path->c_str();
        Outcome loaded = run(
            limits().call,
            [service, item](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
                secret_service_get_secret_for_dbus_path(service, item, cancellable, done, data);
            });
        GErrorPtr error;
        SecretValuePtr value(secret_service_get_secret_for_dbus_path_finish(
            service, loaded.result.get(), error.out()));
        if (error)
            return Err(failed(error.get(), loaded));
        if (!value)
            return Err(CredentialError::storage_failure("the Secret Service returned no secret"));
        gsize length = 0;
        const gchar* data = secret_value_get(value.get(), &length);
        return text_from_stored_bytes(std::vector<std::uint8_t>(data, data + length));
    }

    Result<void, CredentialError> write(std::string_view value) override {
        auto items = find_items();
        if (!items)
            return Err(std::move(items).error());
        if (items->size() > 1)
            return Err(ambiguous(*items));
        SecretValuePtr secret(secret_value_new(value.empty() ? "" : value.data(),
                                               static_cast<gssize>(value.size()),
                                               value_content_type));
        if (items->empty())
            return store_new(secret.get());

        SecretItem* found = items->front().get();
        if (secret_item_get_locked(found)) {
            if (auto unlocked = unlock_path(g_dbus_proxy_get_object_path(G_DBUS_PROXY(found)));
                !unlocked)
                return unlocked;
        }
        Outcome set = run(limits().call, [found, &secret](GCancellable* cancellable,
                                                          GAsyncReadyCallback done, gpointer data) {
            secret_item_set_secret(found, secret.get(), cancellable, done, data);
        });
        GErrorPtr error;
        if (!secret_item_set_secret_finish(found, set.result.get(), error.out()))
            return Err(failed(error.get(), set));
        return {};
    }

    Result<void, CredentialError> remove() override {
        auto path = the_item_path();
        if (!path)
            return Err(std::move(path).error());
        SecretService* service = service_.get();
        const char* item = path->c_str();
        // Deleting may ask the user to confirm, so it gets the prompt's time.
        Outcome deleted = run(
            limits().prompt,
            [service, item](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
                secret_service_delete_item_dbus_path(service, item, cancellable, done, data);
            });
        GErrorPtr error;
        if (!secret_service_delete_item_dbus_path_finish(service, deleted.result.get(),
                                                         error.out()))
            return Err(failed(error.get(), deleted));
        return {};
    }

  private:
    const SecretServiceStore::Limits& limits() const { return connection_->limits; }

    template <class Start>
    Outcome run(std::chrono::milliseconds limit, Start start) {
        return connection_->run(limit, std::move(start));
    }

    CredentialError failed(const GError* error, const Outcome& outcome) {
        CredentialError mapped = credential_error(error, outcome);
        if (mapped.kind() == CredentialError::Kind::storage_inaccessible)
            connection_->forget(service_.get());
        return mapped;
    }

    HashTablePtr attributes() const {
        HashTablePtr table(g_hash_table_new(g_str_hash, g_str_equal));
        g_hash_table_insert(table.get(), const_cast<char*>("service"),
                            const_cast<char*>(service_name_.c_str()));
        g_hash_table_insert(table.get(), const_cast<char*>("account"),
                            const_cast<char*>(account_.c_str()));
        return table;
    }

    Result<std::vector<GObjectPtr<SecretItem>>, CredentialError> find_items() {
        HashTablePtr query = attributes();
        SecretService* service = service_.get();
        GHashTable* table = query.get();
        Outcome searched = run(
            limits().call,
            [service, table](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
                secret_service_search(service, credential_schema(), table, SECRET_SEARCH_ALL,
                                      cancellable, done, data);
            });
        GErrorPtr error;
        ListPtr found(secret_service_search_finish(service, searched.result.get(), error.out()));
        if (error)
            return Err(failed(error.get(), searched));
        std::vector<GObjectPtr<SecretItem>> items;
        for (GList* link = found.get(); link; link = link->next)
            items.emplace_back(SECRET_ITEM(link->data));  // takes the list's reference
        return items;
    }

    // The object path of the one matching item, unlocked; not found or ambiguous otherwise.
    Result<std::string, CredentialError> the_item_path() {
        HashTablePtr query = attributes();
        SecretService* service = service_.get();
        GHashTable* table = query.get();
        Outcome searched = run(
            limits().call,
            [service, table](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
                secret_service_search_for_dbus_paths(service, credential_schema(), table,
                                                     cancellable, done, data);
            });
        GErrorPtr error;
        gchar** unlocked_paths = nullptr;
        gchar** locked_paths = nullptr;
        const bool found = secret_service_search_for_dbus_paths_finish(
            service, searched.result.get(), &unlocked_paths, &locked_paths, error.out());
        StrvPtr unlocked(unlocked_paths);
        StrvPtr locked(locked_paths);
        if (!found || error)
            return Err(failed(error.get(), searched));
        const guint unlocked_count = unlocked ? g_strv_length(unlocked.get()) : 0;
        const guint locked_count = locked ? g_strv_length(locked.get()) : 0;
        if (unlocked_count + locked_count == 0)
            return Err(CredentialError::not_found());
        if (unlocked_count + locked_count > 1) {
            // Rare: list the matches with their creation times, which takes their proxies.
            auto items = find_items();
            if (!items)
                return Err(std::move(items).error());
            return Err(ambiguous(*items));
        }
        if (unlocked_count == 1)
            return std::string(unlocked.get()[0]);
        if (auto opened = unlock_path(locked.get()[0]); !opened)
            return Err(std::move(opened).error());
        return std::string(locked.get()[0]);
    }

    // Asks the service to unlock the item at `path`; the service may show its unlock prompt.
    Result<void, CredentialError> unlock_path(const gchar* path) {
        SecretService* service = service_.get();
        const gchar* paths[] = {path, nullptr};
        const gchar** list = paths;
        Outcome unlocked = run(
            limits().prompt,
            [service, list](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
                secret_service_unlock_dbus_paths(service, list, cancellable, done, data);
            });
        GErrorPtr error;
        gchar** unlocked_paths = nullptr;
        const gint count = secret_service_unlock_dbus_paths_finish(service, unlocked.result.get(),
                                                                   &unlocked_paths, error.out());
        StrvPtr unlocked_list(unlocked_paths);
        if (error)
            return Err(failed(error.get(), unlocked));
        if (count == 0)
            return Err(
                CredentialError::storage_inaccessible("the keyring holding the entry is locked"));
        return {};
    }

    static CredentialError ambiguous(const std::vector<GObjectPtr<SecretItem>>& items) {
        std::vector<CredentialDescription> matches;
        for (const auto& item : items)
            matches.push_back({g_dbus_proxy_get_object_path(G_DBUS_PROXY(item.get())),
                               secret_item_get_created(item.get())});
        return CredentialError::ambiguous(std::move(matches));
    }

    // A new item in the default collection. The collection's path is looked up once per session
    // with the service, so a write is two calls (the search and this one), as with the service's
    // own store call.
    Result<void, CredentialError> store_new(SecretValue* secret) {
        auto collection = default_collection();
        if (!collection)
            return Err(std::move(collection).error());
        if (collection->empty())
            return store_in_default_collection(secret);
        Attempt created = create_item(*collection, secret);
        if (created.error && created.error->domain == SECRET_ERROR &&
            created.error->code == SECRET_ERROR_IS_LOCKED) {
            if (auto unlocked = unlock_path(collection->c_str()); !unlocked)
                return unlocked;
            created = create_item(*collection, secret);
        }
        if (!created.error)
            return {};
        if (is_missing_object(created.error.get())) {
            // The collection was deleted since it was looked up.
            connection_->remember_default_collection({});
            return store_in_default_collection(secret);
        }
        return Err(failed(created.error.get(), created.outcome));
    }

    struct Attempt {
        Outcome outcome;
        GErrorPtr error;  // none when the call succeeded
    };

    // The service may ask the user before it adds an item, so this gets the prompt's time.
    Attempt create_item(const std::string& collection, SecretValue* secret) {
        HashTablePtr properties = item_properties();
        SecretService* service = service_.get();
        GHashTable* table = properties.get();
        const char* path = collection.c_str();
        Attempt attempt;
        attempt.outcome = run(limits().prompt, [service, path, table, secret](
                                                   GCancellable* cancellable,
                                                   GAsyncReadyCallback done, gpointer data) {
            secret_service_create_item_dbus_path(
                service, path, table, secret, SECRET_ITEM_CREATE_REPLACE, cancellable, done, data);
        });
        GFreePtr<gchar> item(secret_service_create_item_dbus_path_finish(
            service, attempt.outcome.result.get(), attempt.error.out()));
        if (!item && !attempt.error)
            g_set_error_literal(attempt.error.out(), SECRET_ERROR, SECRET_ERROR_PROTOCOL,
                                "the Secret Service created no item");
        return attempt;
    }

    // The path of the collection behind the "default" alias, or "" when there is none.
    Result<std::string, CredentialError> default_collection() {
        if (auto known = connection_->default_collection(); !known.empty())
            return known;
        SecretService* service = service_.get();
        Outcome read = run(limits().call, [service](GCancellable* cancellable,
                                                    GAsyncReadyCallback done, gpointer data) {
            secret_service_read_alias_dbus_path(service, "default", cancellable, done, data);
        });
        GErrorPtr error;
        GFreePtr<gchar> path(
            secret_service_read_alias_dbus_path_finish(service, read.result.get(), error.out()));
        if (error)
            return Err(failed(error.get(), read));
        // The service answers "/" when no collection has the alias.
        std::string found = path && std::string_view(path.get()) != "/" ? path.get() : "";
        connection_->remember_default_collection(found);
        return found;
    }

    // The label and attributes that the service's own store call gives an item (the matched
    // attributes plus the schema's name), so that items look alike however they were made.
    HashTablePtr item_properties() const {
        HashTablePtr properties(
            g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, free_variant));
        g_hash_table_insert(properties.get(),
                            const_cast<char*>("org.freedesktop.Secret.Item.Label"),
                            g_variant_ref_sink(g_variant_new_string(item_label)));
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
        HashTablePtr matched = attributes();
        GHashTableIter iter;
        gpointer name = nullptr;
        gpointer value = nullptr;
        g_hash_table_iter_init(&iter, matched.get());
        while (g_hash_table_iter_next(&iter, &name, &value))
            g_variant_builder_add(&builder, "{ss}", static_cast<const char*>(name),
                                  static_cast<const char*>(value));
        g_variant_builder_add(&builder, "{ss}", "xdg:schema", credential_schema()->name);
        g_hash_table_insert(properties.get(),
                            const_cast<char*>("org.freedesktop.Secret.Item.Attributes"),
                            g_variant_ref_sink(g_variant_builder_end(&builder)));
        return properties;
    }

    // The service's own store call, which also makes the default collection when there is none;
    // making or unlocking it may prompt.
    Result<void, CredentialError> store_in_default_collection(SecretValue* secret) {
        HashTablePtr query = attributes();
        SecretService* service = service_.get();
        GHashTable* table = query.get();
        Outcome stored =
            run(limits().prompt, [service, table, secret](GCancellable* cancellable,
                                                          GAsyncReadyCallback done, gpointer data) {
                secret_service_store(service, credential_schema(), table, SECRET_COLLECTION_DEFAULT,
                                     item_label, secret, cancellable, done, data);
            });
        GErrorPtr error;
        if (!secret_service_store_finish(service, stored.result.get(), error.out()))
            return Err(failed(error.get(), stored));
        return {};
    }

    std::shared_ptr<SecretServiceStore::Connection> connection_;
    GObjectPtr<SecretService> service_;
    std::string service_name_;
    std::string account_;
};

// Attribute values travel as D-Bus strings, which must be UTF-8 without NUL characters.
Result<void, CredentialError> check_attribute(const char* name, std::string_view value) {
    if (value.find('\0') != std::string_view::npos)
        return Err(CredentialError::attribute_invalid(name, "contains a NUL character"));
    if (!is_well_formed_utf8(value))
        return Err(CredentialError::attribute_invalid(name, "is not valid UTF-8"));
    return {};
}

}  // namespace

SecretServiceStore::SecretServiceStore() : SecretServiceStore(Limits{}) {}

SecretServiceStore::SecretServiceStore(Limits limits)
    : connection_(std::make_shared<Connection>(limits)) {}

SecretServiceStore::~SecretServiceStore() = default;

Result<std::unique_ptr<CredentialEntry>, CredentialError> SecretServiceStore::open(
    std::string_view service, std::string_view account) {
    if (auto checked = check_attribute("service", service); !checked)
        return Err(std::move(checked).error());
    if (auto checked = check_attribute("account", account); !checked)
        return Err(std::move(checked).error());
    auto proxy = connection_->service();
    if (!proxy)
        return Err(std::move(proxy).error());
    return std::unique_ptr<CredentialEntry>(std::make_unique<SecretServiceEntry>(
        connection_, std::move(proxy.value()), std::string(service), std::string(account)));
}

}  // namespace corvane::gtk
