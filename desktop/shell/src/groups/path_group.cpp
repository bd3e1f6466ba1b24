/*
 * Serves the `path` command group: POSIX path helpers over strings supplied by the page, plus
 * resolution of named base directories to absolute paths for the current user. Each command reads
 * its arguments through ArgumentReader and returns a Json value, or an Err with a message;
 * CORVANE_TRY returns early on any argument error. Base directories come from GLib's per-user
 * directory functions. The app-specific ones join the identifier given to the constructor under
 * the user config, data or cache directory. resolve_directory also keeps an optional sub-path
 * inside the chosen directory.
 */
#include "groups/path_group.h"

#include <gtk/gtk.h>

#include <array>
#include <utility>

#include "platform/gtk/gobject_ptr.h"
#include "support/posix_path.h"

namespace corvane::gtk {
namespace {

// read_directory accepts numbers from 1 to this table's size (23) and casts them straight to
// BaseDirectory, so the enum's numbering, not this order, decides which number names which
// directory.
constexpr std::array<std::pair<std::string_view, BaseDirectory>, 23> kDirectoryNames = {{
    {"Audio", BaseDirectory::audio},
    {"Cache", BaseDirectory::cache},
    {"Config", BaseDirectory::config},
    {"Data", BaseDirectory::data},
    {"LocalData", BaseDirectory::local_data},
    {"Document", BaseDirectory::document},
    {"Download", BaseDirectory::download},
    {"Picture", BaseDirectory::picture},
    {"Public", BaseDirectory::public_share},
    {"Video", BaseDirectory::video},
    {"Resource", BaseDirectory::resource},
    {"Temp", BaseDirectory::temp},
    {"AppConfig", BaseDirectory::app_config},
    {"AppData", BaseDirectory::app_data},
    {"AppLocalData", BaseDirectory::app_local_data},
    {"AppCache", BaseDirectory::app_cache},
    {"AppLog", BaseDirectory::app_log},
    {"Desktop", BaseDirectory::desktop},
    {"Executable", BaseDirectory::executable},
    {"Font", BaseDirectory::font},
    {"Home", BaseDirectory::home},
    {"Runtime", BaseDirectory::runtime},
    {"Template", BaseDirectory::template_dir},
}};

// Used only in messages; "unknown" covers a value absent from the table.
std::string_view name_of(BaseDirectory directory) {
    for (const auto& [name, value] : kDirectoryNames)
        if (value == directory)
            return name;
    return "unknown";
}

// g_get_user_special_dir yields NULL when the user has no such directory configured, which becomes
// an error such as "the Video directory is not set up for this user".
Result<std::string> special_dir(GUserDirectory which, BaseDirectory directory) {
    if (const char* path = g_get_user_special_dir(which))
        return std::string(path);
    return Err("the " + std::string(name_of(directory)) + " directory is not set up for this user");
}

Result<std::string> executable_dir() {
    GErrorPtr error;
    // Resolves the /proc/self/exe link to the running binary; the GError is captured, but its
    // message is not passed on.
    GFreePtr<gchar> target(g_file_read_link("/proc/self/exe", error.out()));
    if (!target)
        return Err(std::string("the directory of the running program is unknown"));
    // For a target of "/usr/bin/app" this gives "/usr/bin".
    return posix_path::dirname(target.get());
}

// An empty array is accepted and yields an empty list; a single non-string element fails the whole
// call.
Result<std::vector<std::string>> read_paths(const ArgumentReader& args) {
    CORVANE_TRY(paths, args.json("paths"));
    std::vector<std::string> parts;
    if (!paths.is_array())
        return Err("invalid args `paths` for command `" + args.command() +
                   "`: invalid type: " + describe_json_type(paths) + ", expected a sequence");
    for (const Json& part : paths) {
        if (!part.is_string())
            return Err("invalid args `paths` for command `" + args.command() +
                       "`: invalid type: " + describe_json_type(part) + ", expected a string");
        parts.push_back(part.get<std::string>());
    }
    return parts;
}

Result<BaseDirectory> read_directory(const ArgumentReader& args) {
    CORVANE_TRY(value, args.json("directory"));
    std::optional<BaseDirectory> directory;
    // A fractional number such as 2.5 is neither an integer nor a string, so it is refused as the
    // wrong type; 0, negatives and numbers above 23 fall through to the unknown-directory error.
    if (value.is_number_integer() || value.is_number_unsigned()) {
        const auto number = value.get<std::int64_t>();
        if (number >= 1 && number <= static_cast<std::int64_t>(kDirectoryNames.size()))
            directory = static_cast<BaseDirectory>(number);
    } else if (value.is_string()) {
        directory = base_directory_from_name(value.get<std::string>());
    } else {
        return Err("invalid args `directory` for command `" + args.command() + "`: invalid type: " +
                   describe_json_type(value) + ", expected a directory number or name");
    }
    if (!directory)
        return Err("unknown base directory " + value.dump());
    return *directory;
}

}  // namespace

std::optional<BaseDirectory> base_directory_from_name(std::string_view name) {
    for (const auto& [known, value] : kDirectoryNames) {
        // Comparing lengths first turns the prefix compare into a full case-insensitive match:
        // "appconfig" matches AppConfig, while "AppConf" matches nothing.
        if (known.size() == name.size() &&
            g_ascii_strncasecmp(known.data(), name.data(), name.size()) == 0)
            return value;
    }
    return std::nullopt;
}

// identifier_ names the per-app subdirectory used by the App* base directories.
PathGroup::PathGroup(std::string identifier) : identifier_(std::move(identifier)) {
    add("is_absolute", [](const Call&, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(path, args.string("path"));
        return Json(posix_path::is_absolute(path));
    });
    add("normalize", [](const Call&, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(path, args.string("path"));
        return Json(posix_path::normalize(path));
    });
    add("join", [](const Call&, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(paths, read_paths(args));
        return Json(posix_path::join(paths));
    });
    add("resolve", [](const Call&, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(paths, read_paths(args));
        // The current directory is read on every call, so relative inputs resolve against the
        // directory the process is in at that moment.
        GFreePtr<gchar> cwd(g_get_current_dir());
        return Json(posix_path::resolve(paths, cwd.get()));
    });
    add("dirname", [](const Call&, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(path, args.string("path"));
        return Json(posix_path::dirname(path));
    });
    add("basename", [](const Call&, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(path, args.string("path"));
        CORVANE_TRY(ext, args.optional_string("ext"));
        // A missing ext strips nothing from the basename.
        return Json(posix_path::basename(path, ext.value_or("")));
    });
    add("extname", [](const Call&, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(path, args.string("path"));
        return Json(posix_path::extname(path));
    });
    add("resolve_directory", [this](const Call&, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(directory, read_directory(args));
        CORVANE_TRY(sub_path, args.optional_string("path"));
        CORVANE_TRY(base, directory_path(directory));
        // A missing or empty path returns the base itself. A failed base lookup is reported before
        // the path is checked at all.
        if (!sub_path || sub_path->empty())
            return Json(base);
        // The joined path stays inside the directory: a page cannot name a file elsewhere by
        // handing over an absolute path or climbing out with "..".
        const std::string relative = posix_path::normalize(*sub_path);
        if (posix_path::is_absolute(*sub_path) || relative == ".." || relative.starts_with("../"))
            return Err("path `" + *sub_path + "` must be relative and stay inside the " +
                       std::string(name_of(directory)) + " directory");
        // Joins the sub-path as given, not its normalized form; for base "/home/u/.cache/app" and
        // "logs/today" the result is "/home/u/.cache/app/logs/today".
        return Json(posix_path::join({base, *sub_path}));
    });
}

Result<std::string> PathGroup::directory_path(BaseDirectory directory) const {
    // Read once up front because several cases share it. LocalData and AppLocalData resolve to the
    // same paths as Data and AppData.
    const std::string data = g_get_user_data_dir();
    switch (directory) {
        case BaseDirectory::audio:
            return special_dir(G_USER_DIRECTORY_MUSIC, directory);
        case BaseDirectory::cache:
            return std::string(g_get_user_cache_dir());
        case BaseDirectory::config:
            return std::string(g_get_user_config_dir());
        case BaseDirectory::data:
        case BaseDirectory::local_data:
            return data;
        case BaseDirectory::document:
            return special_dir(G_USER_DIRECTORY_DOCUMENTS, directory);
        case BaseDirectory::download:
            return special_dir(G_USER_DIRECTORY_DOWNLOAD, directory);
        case BaseDirectory::picture:
            return special_dir(G_USER_DIRECTORY_PICTURES, directory);
        case BaseDirectory::public_share:
            return special_dir(G_USER_DIRECTORY_PUBLIC_SHARE, directory);
        case BaseDirectory::video:
            return special_dir(G_USER_DIRECTORY_VIDEOS, directory);
        case BaseDirectory::resource:
            return executable_dir();
        case BaseDirectory::temp:
            return std::string(g_get_tmp_dir());
        case BaseDirectory::app_config:
            return posix_path::join({g_get_user_config_dir(), identifier_});
        case BaseDirectory::app_data:
        case BaseDirectory::app_local_data:
            return posix_path::join({data, identifier_});
        case BaseDirectory::app_cache:
            return posix_path::join({g_get_user_cache_dir(), identifier_});
        case BaseDirectory::app_log:
            // AppLog is a "logs" folder inside the AppData path, not under the cache or state
            // directory.
            return posix_path::join({data, identifier_, "logs"});
        case BaseDirectory::desktop:
            return special_dir(G_USER_DIRECTORY_DESKTOP, directory);
        case BaseDirectory::executable:
            // Next to the data directory: ~/.local/bin beside ~/.local/share.
            return posix_path::join({data, "..", "bin"});
        case BaseDirectory::font:
            return posix_path::join({data, "fonts"});
        case BaseDirectory::home:
            return std::string(g_get_home_dir());
        case BaseDirectory::runtime:
            return std::string(g_get_user_runtime_dir());
        case BaseDirectory::template_dir:
            return special_dir(G_USER_DIRECTORY_TEMPLATES, directory);
    }
    // Reached only for a value outside the enum; every listed case returns.
    return Err(std::string("unknown base directory"));
}

}  // namespace corvane::gtk
