/*
 * Splits a command name into a group and a command part. For example, "plugin:event|listen|x"
 * gives group "event" and command "listen", while "plugin:event" gives an empty command.
 */
#include "bridge/command_name.h"

namespace corvane {

CommandName split_command_name(std::string_view full_name) {
    if (!full_name.starts_with(kGroupCommandPrefix))
        return {};
    std::string_view rest = full_name.substr(kGroupCommandPrefix.size());
    CommandName name;
    name.is_group = true;
    const auto first_bar = rest.find('|');
    name.group = rest.substr(0, first_bar);
    if (first_bar == std::string_view::npos)
        return name;
    std::string_view after = rest.substr(first_bar + 1);
    name.command = after.substr(0, after.find('|'));
    return name;
}

}  // namespace corvane
