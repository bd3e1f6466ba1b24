/*
 * Receives the bridge calls the page script posts over WebKit's script-message channel and answers
 * them. connect_bridge_transport registers the handler on a user content manager.
 * on_bridge_message decodes each posted array and stamps the call with the endpoint's sender
 * details. It then hands the call to the dispatcher, whose answer is encoded as a tagged string
 * and returned once to the page through a ReplyChannel on the main thread.
 */
#include "platform/gtk/bridge_transport.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "platform/gtk/bridge_page_script.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/main_thread.h"

namespace corvane::gtk {
namespace {

// Message layout posted by the page-side bridge:
// [command, key, resolve id, reject id, [[header, value]...], "j" | "b", JSON text | base64 bytes]
enum MessageField : unsigned {
    // Indexes into the posted array; only kFieldCount positions are read, so any elements beyond
    // kBody are ignored.
    kCommand = 0,
    kKey,
    kResolveId,
    kRejectId,
    kHeaders,
    kBodyKind,
    kBody,
    kFieldCount
};

GObjectPtr<JSCValue> element(JSCValue* array, unsigned index) {
    return GObjectPtr<JSCValue>(jsc_value_object_get_property_at_index(array, index));
}

std::optional<std::string> string_of(JSCValue* value) {
    if (!value || !jsc_value_is_string(value))
        return std::nullopt;
    GFreePtr<char> text(jsc_value_to_string(value));
    return text ? std::optional<std::string>(text.get()) : std::nullopt;
}

std::optional<std::uint32_t> id_of(JSCValue* value) {
    if (!value || !jsc_value_is_number(value))
        return std::nullopt;
    double number = jsc_value_to_double(value);
    // Rejects NaN (every comparison fails), negatives, values above 2^32-1 and fractions: 3.5
    // casts to 3, which differs from 3.5, so it fails.
    if (!(number >= 0 && number <= 4294967295.0) ||
        number != static_cast<double>(static_cast<std::uint32_t>(number)))
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

std::optional<std::vector<CallHeader>> headers_of(JSCValue* value) {
    if (!value || !jsc_value_is_array(value))
        return std::nullopt;
    GObjectPtr<JSCValue> length_value(jsc_value_object_get_property(value, "length"));
    const double length = jsc_value_to_double(length_value.get());
    // Caps the list at 4096 pairs. Each pair must be an array whose first two elements are
    // strings, and one bad pair rejects the whole list.
    if (!(length >= 0 && length <= 4096))
        return std::nullopt;
    std::vector<CallHeader> headers;
    for (unsigned i = 0; i < static_cast<unsigned>(length); ++i) {
        auto pair = element(value, i);
        if (!jsc_value_is_array(pair.get()))
            return std::nullopt;
        auto name = string_of(element(pair.get(), 0).get());
        auto text = string_of(element(pair.get(), 1).get());
        if (!name || !text)
            return std::nullopt;
        headers.push_back({std::move(*name), std::move(*text)});
    }
    return headers;
}

constexpr int kMaxBodyDepth = 1000;

std::optional<CallBody> body_of(JSCValue* kind_value, JSCValue* body) {
    auto kind = string_of(kind_value);
    if (!kind)
        return std::nullopt;
    if (*kind == "j") {
        auto text = string_of(body);
        if (!text)
            return std::nullopt;
        // Copying and printing a value recurse once per level, so nesting is bounded here.
        int depth = 0;
        // Parses without exceptions, so bad JSON yields a discarded value. The callback records
        // the deepest level seen, and a body nested deeper than kMaxBodyDepth is refused after the
        // parse.
        Json parsed = Json::parse(
            *text,
            [&depth](int level, Json::parse_event_t, Json&) {
                depth = std::max(depth, level);
                return true;
            },
            false);
        if (parsed.is_discarded() || depth > kMaxBodyDepth)
            return std::nullopt;
        return CallBody(std::move(parsed));
    }
    if (*kind == "b") {
        auto text = string_of(body);
        if (!text)
            return std::nullopt;
        gsize length = 0;
        GFreePtr<guchar> data(g_base64_decode(text->c_str(), &length));
        const std::uint8_t* begin = data.get();
        return CallBody(Bytes(begin, begin + length));
    }
    return std::nullopt;
}

// Settles one page promise through the engine's reply object, on the main thread, once.
class ReplyChannel {
  public:
    // Holds its own references to the reply and the JS context, so the reply can be returned after
    // the signal handler has finished.
    ReplyChannel(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)),
          context_(GObjectPtr<JSCContext>::ref(context)) {}
    ReplyChannel(const ReplyChannel&) = delete;
    ReplyChannel& operator=(const ReplyChannel&) = delete;
    ~ReplyChannel() { webkit_script_message_reply_unref(reply_); }

    void send(const std::string& text) {
        // The atomic flag lets only the first send reach the engine; later sends do nothing.
        if (answered_.exchange(true))
            return;
        GObjectPtr<JSCValue> value(jsc_value_new_string(context_.get(), text.c_str()));
        webkit_script_message_reply_return_value(reply_, value.get());
    }

  private:
    WebKitScriptMessageReply* reply_;
    GObjectPtr<JSCContext> context_;
    std::atomic<bool> answered_{false};
};

// Byte answers become a tag followed by base64. JSON answers become R or E followed by compact
// JSON, with invalid UTF-8 replaced instead of throwing.
std::string encode_answer(const Answer& answer) {
    if (const auto* bytes = std::get_if<Bytes>(&answer.value)) {
        GFreePtr<gchar> encoded(g_base64_encode(bytes->data(), bytes->size()));
        return std::string(answer.resolved ? "B" : "E") + encoded.get();
    }
    const Json& value = std::get<Json>(answer.value);
    return std::string(answer.resolved ? "R" : "E") +
           value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer data) {
    auto* endpoint = static_cast<BridgeEndpoint*>(data);
    // Shared because the reply must stay alive until the dispatcher's callback, possibly later and
    // on another thread, posts the answer.
    auto channel = std::make_shared<ReplyChannel>(reply, jsc_value_get_context(message));
    auto call = decode_bridge_message(message);
    if (!call) {
        channel->send("E" + Json("invalid bridge message").dump());
        return TRUE;
    }
    // These sender fields come from the endpoint and overwrite whatever the call held, so a page
    // cannot choose them.
    call->page_url = endpoint->committed_page_url();
    call->window_label = endpoint->window_label;
    call->webview_label = endpoint->webview_label;
    endpoint->dispatcher->dispatch(*call, [channel](Answer answer) {
        std::string text = encode_answer(answer);
        // Encoding happens wherever the answer arrives; only the send itself is moved to the main
        // thread.
        post_to_main_thread([channel, text = std::move(text)] { channel->send(text); });
    });
    // A dropped call keeps no reply object: the page-side bridge leaves its promise pending.
    return TRUE;
}

}  // namespace

std::optional<Call> decode_bridge_message(JSCValue* message) {
    if (!message || !jsc_value_is_array(message))
        return std::nullopt;
    // Reads all seven positions first; a missing index reads as undefined, which the checks below
    // reject.
    GObjectPtr<JSCValue> fields[kFieldCount];
    for (unsigned i = 0; i < kFieldCount; ++i)
        fields[i] = element(message, i);
    Call call;
    auto command = string_of(fields[kCommand].get());
    auto key = string_of(fields[kKey].get());
    auto resolve_id = id_of(fields[kResolveId].get());
    auto reject_id = id_of(fields[kRejectId].get());
    auto headers = headers_of(fields[kHeaders].get());
    auto body = body_of(fields[kBodyKind].get(), fields[kBody].get());
    if (!command || !key || !resolve_id || !reject_id || !headers || !body)
        return std::nullopt;
    call.command = std::move(*command);
    call.invoke_key = std::move(*key);
    call.resolve_id = *resolve_id;
    call.reject_id = *reject_id;
    call.headers = std::move(*headers);
    call.body = std::move(*body);
    return call;
}

void connect_bridge_transport(WebKitUserContentManager* manager, BridgeEndpoint* endpoint) {
    webkit_user_content_manager_register_script_message_handler_with_reply(
        manager, kBridgeMessageHandler, nullptr);
    std::string signal =
        std::string("script-message-with-reply-received::") + kBridgeMessageHandler;
    // The signal detail is the handler name, so only messages posted to that channel reach
    // on_bridge_message, with `endpoint` as its data.
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_bridge_message), endpoint);
}

}  // namespace corvane::gtk
