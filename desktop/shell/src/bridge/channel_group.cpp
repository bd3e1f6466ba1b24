/*
 * Holds payloads under numeric ids until a page fetches them once. put stores data under a fresh
 * id. handle answers the "fetch" command by removing the entry from the map under the lock, so a
 * second fetch of the same id is rejected. The responder runs after the lock is released.
 */
#include "bridge/channel_group.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "bridge/argument_reader.h"

namespace corvane {
namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Only the first header named Channel-Id, in any ASCII case, is read, and its whole value must be
// a decimal u32: "+5", " 5" or an empty value give no id and do not fall back to the body. Without
// such a header, the id is read from the body's "id" argument.
std::optional<std::uint32_t> requested_id(const Call& call) {
    for (const CallHeader& header : call.headers) {
        if (!equal_ignoring_ascii_case(header.name, "Channel-Id"))
            continue;
        std::uint32_t id = 0;
        const char* end = header.value.data() + header.value.size();
        const auto [stop, error] = std::from_chars(header.value.data(), end, id);
        if (error != std::errc() || stop != end)
            return std::nullopt;
        return id;
    }
    auto id = ArgumentReader(call, "fetch").u32("id");
    if (!id)
        return std::nullopt;
    return *id;
}

}  // namespace

std::uint32_t ChannelGroup::put(Data data) {
    std::lock_guard lock(lock_);
    // Ids wrap around; skip any still waiting to be fetched, and 0.
    while (next_id_ == 0 || pending_.contains(next_id_))
        ++next_id_;
    const std::uint32_t id = next_id_++;
    pending_.emplace(id, std::move(data));
    return id;
}

bool ChannelGroup::handle(const GroupCall& call, Responder respond) {
    // Returns false without answering for any command other than fetch.
    if (call.command != "fetch")
        return false;
    std::optional<Data> data;
    if (const auto id = requested_id(call.call)) {
        std::lock_guard lock(lock_);
        if (auto found = pending_.find(*id); found != pending_.end()) {
            data = std::move(found->second);
            pending_.erase(found);
        }
    }
    // An unknown id, an unreadable id and an id already fetched all get the same rejection.
    if (!data)
        respond(Answer::reject("channel data not found"));
    else if (auto* bytes = std::get_if<Bytes>(&*data))
        respond(Answer::resolve_bytes(std::move(*bytes)));
    else
        respond(Answer::resolve(std::move(std::get<Json>(*data))));
    return true;
}

}  // namespace corvane
