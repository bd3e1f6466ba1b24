#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <variant>

#include "bridge/dispatcher.h"

namespace corvane {

// The channel-data group: the host parks a large result under an id, and the page fetches it
// once with `fetch`, naming the id in the "Channel-Id" header (or an `id` argument).
class ChannelGroup : public CommandGroup {
  public:
    using Data = std::variant<Json, Bytes>;

    std::uint32_t put(Data data);
    bool handle(const GroupCall& call, Responder respond) override;

  private:
    std::mutex lock_;
    std::map<std::uint32_t, Data> pending_;
    std::uint32_t next_id_ = 1;
};

inline constexpr std::string_view kChannelGroupName = "__FRAMEWORK_CHANNEL__";

}  // namespace corvane
