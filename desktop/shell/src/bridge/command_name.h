#pragma once

#include <string_view>

namespace corvane {

// The dispatch view of a command name. Group commands look like "plugin:<group>|<command>";
// everything else is an application command. Text after a second "|" plays no part in dispatch,
// but the access check still sees the full name.
struct CommandName {
    bool is_group = false;
    std::string_view group;    // between "plugin:" and the first "|" (or the rest of the name)
    std::string_view command;  // between the first "|" and the next "|" or the end; may be empty
};

inline constexpr std::string_view kGroupCommandPrefix = "plugin:";

// The views point into `full_name`.
CommandName split_command_name(std::string_view full_name);

}  // namespace corvane
