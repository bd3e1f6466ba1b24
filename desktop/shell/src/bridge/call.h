#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvane {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// What `invoke` passed as its second argument: JSON, or raw bytes.
using CallBody = std::variant<Json, Bytes>;

struct CallHeader {
    std::string name;
    std::string value;
};

// One `invoke`, as the host received it.
struct Call {
    std::string command;
    CallBody body = Json::object();
    std::vector<CallHeader> headers;
    std::uint32_t resolve_id = 0;
    std::uint32_t reject_id = 0;
    std::string invoke_key;
    std::string page_url;  // where the calling document lives, as the engine reports it
    std::string window_label = "main";
    std::string webview_label = "main";
};

// The classification of the page that made a call.
struct CallOrigin {
    enum class Kind { local, remote };
    Kind kind = Kind::remote;
    std::string url;  // the page URL when remote

    static CallOrigin local() { return {Kind::local, {}}; }
    static CallOrigin remote(std::string page_url) { return {Kind::remote, std::move(page_url)}; }
    bool is_local() const { return kind == Kind::local; }
};

// The one answer a call gets: resolve with a value, or reject with one (always a JSON string for
// errors made by the bridge or the application commands).
struct Answer {
    bool resolved = true;
    std::variant<Json, Bytes> value = Json(nullptr);

    static Answer resolve(Json value) { return {true, std::move(value)}; }
    static Answer resolve_bytes(Bytes bytes) { return {true, std::move(bytes)}; }
    static Answer reject(std::string text) { return {false, Json(std::move(text))}; }
};

// Settles a call; may be invoked later, from another thread (the platform side marshals it back),
// but at most once.
using Responder = std::function<void(Answer)>;

}  // namespace corvane
