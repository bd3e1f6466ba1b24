#include "bridge/command_name.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct Case {
    std::string_view full;
    bool is_group;
    std::string_view group;
    std::string_view command;
};

TEST(SplitCommandName, SplitsGroupAndCommandPart) {
    const Case cases[] = {
        {"secure_store_get", false, "", ""},
        {"", false, "", ""},
        {"plugin", false, "", ""},
        {"Plugin:window|title", false, "", ""},
        {"plugin:window|title", true, "window", "title"},
        {"plugin:window|title|extra", true, "window", "title"},
        {"plugin:window|title|a|b", true, "window", "title"},
        {"plugin:window", true, "window", ""},
        {"plugin:window|", true, "window", ""},
        {"plugin:", true, "", ""},
        {"plugin:|title", true, "", "title"},
        {"plugin:__FRAMEWORK_CHANNEL__|fetch", true, "__FRAMEWORK_CHANNEL__", "fetch"},
        {"plugin:deep-link|get_current", true, "deep-link", "get_current"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        const CommandName name = split_command_name(c.full);
        EXPECT_EQ(name.is_group, c.is_group);
        EXPECT_EQ(name.group, c.group);
        EXPECT_EQ(name.command, c.command);
    }
}

}  // namespace
}  // namespace corvane
