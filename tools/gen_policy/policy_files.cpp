/*
 * Loads the access-policy JSON files and checks them, collecting every problem into one shared
 * list instead of stopping at the first. read_policy takes the sorted .json files of manifests/
 * and grants/ and reads each with read_manifest or read_grant. Those parse through read_json and
 * small field readers, which report through a FileProblems that prefixes the file path. A file
 * that adds any problem is dropped, judged by the problem count before and after reading it.
 * Surviving manifests are keyed by name and grants keep file order.
 */
#include "policy_files.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

namespace gen_policy {
namespace {

using Json = nlohmann::json;

// Reports problems of one file, prefixed with its path.
class FileProblems {
  public:
    // The Problems list is borrowed, not owned, so it must outlive this object.
    FileProblems(std::string file, Problems& problems)
        : file_(std::move(file)), problems_(problems) {}
    void add(const std::string& text) { problems_.push_back(file_ + ": " + text); }
    const std::string& file() const { return file_; }

  private:
    std::string file_;
    Problems& problems_;
};

std::optional<Json> read_json(const std::filesystem::path& path, FileProblems& problems) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.add("cannot be read");
        return std::nullopt;
    }
    // With exceptions disabled, malformed input yields a discarded value instead of a throw.
    Json value = Json::parse(in, nullptr, false);
    if (value.is_discarded()) {
        problems.add("is not valid JSON");
        return std::nullopt;
    }
    if (!value.is_object()) {
        problems.add("must hold a JSON object");
        return std::nullopt;
    }
    return value;
}

// `where` is glued directly before "has", so callers pass either "" or a phrase that ends in a
// space.
void check_members(const Json& object, const std::set<std::string>& known, const std::string& where,
                   FileProblems& problems) {
    for (const auto& [key, value] : object.items())
        if (!known.contains(key))
            problems.add(where + "has an unknown member \"" + key + "\"");
}

// Returns an empty string on any failure, and callers treat empty as "missing"; read_permission
// entries without an identifier are skipped on that basis.
std::string read_string(const Json& object, const std::string& key, const std::string& where,
                        FileProblems& problems) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string() || found->get<std::string>().empty()) {
        problems.add(where + "needs a non-empty string \"" + key + "\"");
        return {};
    }
    return found->get<std::string>();
}

// An absent optional array is silently empty. Bad items are reported and skipped while good ones
// are kept: ["a", 3, ""] gives ["a"] and two problems.
std::vector<std::string> read_strings(const Json& object, const std::string& key, bool required,
                                      const std::string& where, FileProblems& problems) {
    const auto found = object.find(key);
    if (found == object.end()) {
        if (required)
            problems.add(where + "needs an array \"" + key + "\"");
        return {};
    }
    std::vector<std::string> strings;
    if (!found->is_array()) {
        problems.add(where + "\"" + key + "\" must be an array of strings");
        return strings;
    }
    for (const Json& item : *found) {
        if (item.is_string() && !item.get<std::string>().empty())
            strings.push_back(item.get<std::string>());
        else
            problems.add(where + "\"" + key + "\" must hold only non-empty strings");
    }
    return strings;
}

// Must start with a lower-case letter: "set_title" and "get2" pass; "_x", "Set" and "set-title"
// fail.
bool is_command_name(const std::string& name) {
    return !name.empty() && name.front() >= 'a' && name.front() <= 'z' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
           });
}

std::string hyphenated(std::string name) {
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

// Every permission covers one command and is named for it: "allow-set-title" allows set_title.
void check_permission_naming(const PermissionData& permission, FileProblems& problems) {
    // Exactly one of the two lists may be used and it must hold one entry: allow ["set_title"]
    // with deny [] allows, while two empty lists or entries in both lists are refused.
    const bool allows = permission.deny.empty() && permission.allow.size() == 1;
    const bool denies = permission.allow.empty() && permission.deny.size() == 1;
    const std::string where = "permission \"" + permission.identifier + "\" ";
    if (!allows && !denies) {
        problems.add(where + "must allow or deny exactly one command");
        return;
    }
    const std::string& command = allows ? permission.allow.front() : permission.deny.front();
    if (!is_command_name(command)) {
        problems.add(where + "names \"" + command +
                     "\", which is not a command name (lower case, digits, underscores)");
        return;
    }
    // For example, allow ["set_title"] must be called "allow-set-title" and deny ["set_title"]
    // must be called "deny-set-title".
    const std::string expected = (allows ? "allow-" : "deny-") + hyphenated(command);
    if (permission.identifier != expected)
        problems.add(where + "must be called \"" + expected + "\"");
}

// "core:window" gives "window", "deep-link" stays "deep-link", and "core" gives the empty group
// that marks the umbrella manifest.
std::string group_of(const std::string& manifest) {
    if (manifest == "core")
        return {};
    if (manifest.starts_with("core:"))
        return manifest.substr(5);
    return manifest;
}

// "core:window" belongs in "core-window.json" and "deep-link" belongs in "deep-link.json".
std::string expected_file_name(const std::string& manifest) {
    std::string name = manifest;
    std::replace(name.begin(), name.end(), ':', '-');
    return name + ".json";
}

std::optional<ManifestData> read_manifest(const std::filesystem::path& path, Problems& all) {
    FileProblems problems(path.string(), all);
    const auto json = read_json(path, problems);
    if (!json)
        return std::nullopt;
    // The count is taken after read_json, which has already returned on its own failures, so only
    // the checks below decide whether this manifest is dropped.
    const std::size_t before = all.size();
    check_members(*json, {"manifest", "description", "default", "permissions"}, "", problems);

    ManifestData manifest;
    manifest.file = path.string();
    manifest.name = read_string(*json, "manifest", "", problems);
    manifest.group = group_of(manifest.name);
    manifest.default_set = read_strings(*json, "default", true, "", problems);
    if (!manifest.name.empty() && path.filename() != expected_file_name(manifest.name))
        problems.add("the manifest \"" + manifest.name + "\" belongs in a file named \"" +
                     expected_file_name(manifest.name) + "\"");

    const auto permissions = json->find("permissions");
    if (permissions == json->end() || !permissions->is_array()) {
        problems.add("needs an array \"permissions\"");
        // Without a permissions array nothing more can be checked, so the manifest is dropped at
        // once.
        return std::nullopt;
    }
    std::set<std::string> identifiers;
    for (const Json& entry : *permissions) {
        if (!entry.is_object()) {
            problems.add("every permission must be an object");
            continue;
        }
        check_members(entry, {"identifier", "description", "allow", "deny"}, "a permission ",
                      problems);
        PermissionData permission;
        permission.identifier = read_string(entry, "identifier", "a permission ", problems);
        // An entry without an identifier has already been reported; its allow and deny lists are
        // then not read.
        if (permission.identifier.empty())
            continue;
        const std::string where = "permission \"" + permission.identifier + "\" ";
        permission.allow = read_strings(entry, "allow", false, where, problems);
        permission.deny = read_strings(entry, "deny", false, where, problems);
        // A duplicate is still appended, but the problem it adds drops the whole manifest at the
        // end.
        if (!identifiers.insert(permission.identifier).second)
            problems.add("permission \"" + permission.identifier + "\" is defined twice");
        if (permission.identifier == "default")
            problems.add("\"default\" names the default set and cannot be a permission");
        check_permission_naming(permission, problems);
        manifest.permissions.push_back(std::move(permission));
    }
    // Only "core" maps to an empty group; an empty name has already been reported by read_string.
    if (manifest.group.empty() && !manifest.permissions.empty())
        problems.add("the manifest \"core\" only gathers default sets and holds no permissions");
    if (all.size() != before)
        return std::nullopt;
    return manifest;
}

std::optional<GrantData> read_grant(const std::filesystem::path& path, Problems& all) {
    FileProblems problems(path.string(), all);
    const auto json = read_json(path, problems);
    if (!json)
        return std::nullopt;
    const std::size_t before = all.size();
    check_members(*json, {"grant", "description", "context", "windows", "webviews", "permissions"},
                  "", problems);

    GrantData grant;
    grant.file = path.string();
    grant.name = read_string(*json, "grant", "", problems);
    grant.windows = read_strings(*json, "windows", false, "", problems);
    grant.webviews = read_strings(*json, "webviews", false, "", problems);
    grant.permissions = read_strings(*json, "permissions", true, "", problems);
    // Both lists are optional on their own, but together they must name at least one pattern.
    if (grant.windows.empty() && grant.webviews.empty())
        problems.add("a grant needs at least one window or web view pattern");

    const auto context = json->find("context");
    // The context must be exactly "local" or an object holding only "remote"; a missing context
    // falls to the last branch and is reported.
    if (context != json->end() && context->is_string() && *context == "local") {
        grant.local = true;
    } else if (context != json->end() && context->is_object() && context->size() == 1 &&
               context->contains("remote")) {
        grant.local = false;
        grant.url_patterns = read_strings(*context, "remote", true, "the context ", problems);
        if (grant.url_patterns.empty())
            problems.add("a remote context needs at least one URL pattern");
    } else {
        problems.add("\"context\" must be \"local\" or {\"remote\": [URL patterns]}");
    }
    if (all.size() != before)
        return std::nullopt;
    return grant;
}

// Subdirectories and non-.json files are ignored. If the directory cannot be opened, the iterator
// starts at its end, so the loop adds nothing and the error is reported. Sorting keeps the
// processing order, and therefore which duplicate wins, the same on every run.
std::vector<std::filesystem::path> json_files(const std::filesystem::path& dir,
                                              Problems& problems) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    if (error)
        problems.push_back(dir.string() + ": cannot be listed: " + error.message());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

PolicyData read_policy(const std::filesystem::path& policy_dir, Problems& problems) {
    PolicyData policy;
    for (const auto& path : json_files(policy_dir / "manifests", problems)) {
        auto manifest = read_manifest(path, problems);
        if (!manifest)
            continue;
        // The first file in sorted order keeps the name, and each later duplicate is reported
        // against that file.
        const auto [existing, inserted] = policy.manifests.emplace(manifest->name, *manifest);
        if (!inserted)
            problems.push_back(path.string() + ": the manifest \"" + manifest->name +
                               "\" is also defined in " + existing->second.file);
    }
    std::set<std::string> grant_names;
    for (const auto& path : json_files(policy_dir / "grants", problems)) {
        auto grant = read_grant(path, problems);
        if (!grant)
            continue;
        // A duplicate grant is still stored; its problem alone stops main before any tables are
        // derived.
        if (!grant_names.insert(grant->name).second)
            problems.push_back(path.string() + ": the grant \"" + grant->name +
                               "\" is defined twice");
        policy.grants.push_back(std::move(*grant));
    }
    // Only reported when nothing else went wrong, so a directory whose manifests all failed gets
    // no extra message.
    if (policy.manifests.empty() && problems.empty())
        problems.push_back((policy_dir / "manifests").string() + ": holds no manifests");
    return policy;
}

}  // namespace gen_policy
