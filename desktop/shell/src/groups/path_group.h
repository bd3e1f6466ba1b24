#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "groups/command_table.h"

namespace corvane::gtk {

// The directories `resolve_directory` knows, numbered as the `directory` argument may give them
// (the name is accepted too, in any letter case).
enum class BaseDirectory {
    audio = 1,
    cache,
    config,
    data,
    local_data,
    document,
    download,
    picture,
    public_share,
    video,
    resource,
    temp,
    app_config,
    app_data,
    app_local_data,
    app_cache,
    app_log,
    desktop,
    executable,
    font,
    home,
    runtime,
    template_dir,
};

std::optional<BaseDirectory> base_directory_from_name(std::string_view name);

// The `path` group: POSIX path text operations and the user's and application's directories.
class PathGroup : public CommandTable {
  public:
    explicit PathGroup(std::string identifier);

  private:
    Result<std::string> directory_path(BaseDirectory directory) const;

    std::string identifier_;
};

}  // namespace corvane::gtk
