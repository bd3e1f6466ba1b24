#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/call.h"
#include "support/result.h"

namespace corvane {

// Reads a command's arguments by name. Every failure is the complete invalid-arguments text
// ("invalid args `key` for command `secure_store_get`: ..."), ready to reject the call with.
class ArgumentReader {
  public:
    // `command` is the name the texts carry: the full name for application commands, the command
    // part for group commands.
    ArgumentReader(const Call& call, std::string command);

    Result<Json> json(std::string_view name) const;  // any JSON value, present
    Result<std::string> string(std::string_view name) const;
    Result<std::optional<std::string>> optional_string(std::string_view name) const;
    Result<bool> boolean(std::string_view name) const;
    Result<std::uint32_t> u32(std::string_view name) const;
    Result<std::int64_t> i64(std::string_view name) const;
    Result<double> f64(std::string_view name) const;
    Result<std::optional<Json>> optional_json(std::string_view name) const;

    const std::string& command() const { return command_; }

  private:
    const Call& call_;
    std::string command_;
};

// "null", "boolean `true`", "integer `5`", "floating point `5.5`", "string \"x\"", "sequence",
// "map".
std::string describe_json_type(const Json& value);

}  // namespace corvane
