#pragma once

#include <functional>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/call.h"

namespace corvane {

// One entry of the allowed (or denied) table: who may call a command.
struct CommandGrant {
    enum class Context { local, remote };
    Context context = Context::local;
    std::string url_pattern;  // remote grants only: a wildcard pattern over the page URL
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
    std::optional<std::string> scope;  // a key into the command scopes

    bool operator==(const CommandGrant&) const = default;
};

struct Permission {
    std::string identifier;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;

    bool operator==(const Permission&) const = default;
};

// The catalogue a group's grants were derived from when the shell was built.
struct PermissionManifest {
    std::vector<std::string> default_set;  // permission identifiers or "<manifest>:default"
    std::map<std::string, Permission, std::less<>> permissions;
};

struct Scope {
    std::vector<Json> allow;
    std::vector<Json> deny;
};

using GrantTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct AccessPolicyTables {
    GrantTable allowed;
    GrantTable denied;  // a command listed here is refused for every caller
    std::map<std::string, Scope, std::less<>> command_scopes;
    Scope global_scope;
    // True would put application commands of local pages under the policy as well.
    bool application_commands = false;
    std::map<std::string, PermissionManifest, std::less<>> manifests;
};

// The compiled-in access policy: built once at start-up, read-only afterwards. Lookups take the
// policy's own lock only for their duration.
class AccessPolicy {
  public:
    AccessPolicy() = default;
    explicit AccessPolicy(AccessPolicyTables tables) : tables_(std::move(tables)) {}
    AccessPolicy(AccessPolicy&& other) noexcept;
    AccessPolicy& operator=(AccessPolicy&& other) noexcept;
    AccessPolicy(const AccessPolicy&) = delete;
    AccessPolicy& operator=(const AccessPolicy&) = delete;

    // The grants that match this call, or none. Denied wins; then the call's origin must match a
    // grant's context and its window or web view label one of the grant's patterns.
    std::optional<std::vector<CommandGrant>> check_access(std::string_view command,
                                                          const std::string& window_label,
                                                          const std::string& webview_label,
                                                          const CallOrigin& origin) const;

    // For inspection; the bridge reads the policy only through check_access.
    const AccessPolicyTables& tables() const { return tables_; }

  private:
    AccessPolicyTables tables_;
    mutable std::shared_mutex lock_;
};

// Shell-style wildcard match of the whole text (fnmatch(3), no flags).
bool wildcard_match(const std::string& pattern, const std::string& text);

}  // namespace corvane
