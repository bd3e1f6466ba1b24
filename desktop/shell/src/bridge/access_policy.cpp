/*
 * Decides whether a call may run a command by looking it up in the grant tables under a shared
 * lock, so lookups can run at the same time. The denied table is checked first. Then each allowed
 * grant is filtered by the caller's origin and by its window and web view labels.
 */
#include "bridge/access_policy.h"

#include <fnmatch.h>

#include <algorithm>
#include <mutex>

namespace corvane {

// With no flags, '*' and '?' also match '/', and the pattern must cover the whole text.
bool wildcard_match(const std::string& pattern, const std::string& text) {
    return fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
}

namespace {

bool any_match(const std::vector<std::string>& patterns, const std::string& label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return wildcard_match(pattern, label); });
}

// A local grant matches only local callers. A remote grant matches only remote callers whose page
// URL fits its pattern.
bool context_matches(const CommandGrant& grant, const CallOrigin& origin) {
    if (grant.context == CommandGrant::Context::local)
        return origin.is_local();
    return !origin.is_local() && wildcard_match(grant.url_pattern, origin.url);
}

}  // namespace

AccessPolicy::AccessPolicy(AccessPolicy&& other) noexcept {
    std::unique_lock lock(other.lock_);
    tables_ = std::move(other.tables_);
}

AccessPolicy& AccessPolicy::operator=(AccessPolicy&& other) noexcept {
    if (this != &other) {
        // scoped_lock takes both locks with deadlock avoidance, so two assignments between the
        // same pair of policies in opposite directions cannot block each other.
        std::scoped_lock lock(lock_, other.lock_);
        tables_ = std::move(other.tables_);
    }
    return *this;
}

std::optional<std::vector<CommandGrant>> AccessPolicy::check_access(
    std::string_view command, const std::string& window_label, const std::string& webview_label,
    const CallOrigin& origin) const {
    std::shared_lock lock(lock_);
    if (tables_.denied.find(command) != tables_.denied.end())
        return std::nullopt;
    const auto allowed = tables_.allowed.find(command);
    if (allowed == tables_.allowed.end())
        return std::nullopt;

    std::vector<CommandGrant> matching;
    for (const CommandGrant& grant : allowed->second) {
        if (!context_matches(grant, origin))
            continue;
        // Either label is enough. A grant whose two pattern lists are both empty matches no
        // caller.
        if (any_match(grant.webview_patterns, webview_label) ||
            any_match(grant.window_patterns, window_label))
            matching.push_back(grant);
    }
    if (matching.empty())
        return std::nullopt;
    return matching;
}

}  // namespace corvane
