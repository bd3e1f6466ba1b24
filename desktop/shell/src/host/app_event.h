#pragma once

#include <string>
#include <variant>
#include <vector>

namespace corvane {

// Application events, delivered on the main thread after the host has handled them.
struct ReadyEvent {};
struct OpenedUrlsEvent {
    std::vector<std::string> urls;  // serialised, in the order the desktop listed them
};
struct ExitRequestedEvent {};
struct ExitEvent {
    int code = 0;
};
using AppEvent = std::variant<ReadyEvent, OpenedUrlsEvent, ExitRequestedEvent, ExitEvent>;

}  // namespace corvane
