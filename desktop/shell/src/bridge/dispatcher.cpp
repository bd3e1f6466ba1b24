/*
 * Takes each bridge call through a key check, an access check and routing. The dispatcher compares
 * the invoke key, classifies the calling page and asks the AccessPolicy for grants. It then passes
 * the call either to the group found in GroupRegistry or to the application command handler. A key
 * mismatch is only logged through the diagnostic sink. Every other path either rejects through
 * `respond` or hands the call to a handler that reported it will answer. The small helpers supply
 * the stderr sink, the key comparison and a log-safe command name.
 */
#include "bridge/dispatcher.h"

#include <cstdio>

#include "bridge/command_name.h"

namespace corvane {

void GroupRegistry::register_group(std::string name, std::shared_ptr<CommandGroup> group) {
    std::lock_guard lock(lock_);
    groups_.insert_or_assign(std::move(name), std::move(group));
}

// The shared_ptr is returned by value, so the caller keeps the group alive even if it is replaced
// right after the lock is released.
std::shared_ptr<CommandGroup> GroupRegistry::find(std::string_view name) const {
    std::lock_guard lock(lock_);
    const auto found = groups_.find(name);
    return found == groups_.end() ? nullptr : found->second;
}

void write_line_to_stderr(std::string_view line) {
    std::string text(line);
    text += '\n';
    // The line break is appended first so the whole line goes out in one fwrite, and fflush makes
    // it visible at once.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

bool keys_equal(std::string_view expected, std::string_view given) {
    // A length mismatch sets the result to unequal up front, and the loop still runs over all of
    // `expected`. Missing bytes of `given` count as 0. For example, "abc" against "ab" starts at 1
    // and stays unequal.
    unsigned char difference = expected.size() == given.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const unsigned char other = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference |= static_cast<unsigned char>(expected[i]) ^ other;
    }
    return difference == 0;
}

std::string printable_command_name(std::string_view name) {
    constexpr std::size_t kMaxShown = 80;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : name.substr(0, kMaxShown)) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped as well, so a name that already contains the text "\x0a" cannot
        // be mistaken for an escaped newline, which prints as "\x0a".
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xf];
        }
    }
    // Only the first 80 bytes are shown; "..." marks that more were cut off.
    if (name.size() > kMaxShown)
        shown += "...";
    return shown;
}

Dispatcher::Dispatcher(std::string invoke_key, const AccessPolicy& policy, PageRules rules,
                       GroupRegistry& groups, ApplicationCommandHandler application_commands,
                       DiagnosticSink diagnostics)
    : invoke_key_(std::move(invoke_key)),
      policy_(policy),
      rules_(std::move(rules)),
      groups_(groups),
      application_commands_(std::move(application_commands)),
      diagnostics_(std::move(diagnostics)) {}

DispatchOutcome Dispatcher::dispatch(const Call& call, Responder respond) {
    // The origin is computed before the key check because the access check and the
    // unchecked-application rule below both need it.
    CallOrigin origin = classify_page(call.page_url, rules_);

    // An empty run key would let key-less calls through; it never matches.
    if (invoke_key_.empty() || !keys_equal(invoke_key_, call.invoke_key)) {
        if (diagnostics_)
            diagnostics_("bridge: dropped a call to " + printable_command_name(call.command) +
                         " with a wrong invoke key");
        // `respond` is never called on this path, so the page's call stays pending.
        return DispatchOutcome::dropped_key_mismatch;
    }

    // The policy sees the full name, including any text after a second "|", while routing below
    // uses only the split parts.
    const auto grants =
        policy_.check_access(call.command, call.window_label, call.webview_label, origin);
    const CommandName name = split_command_name(call.command);

    // A local page may call application commands without a grant when the policy tables have no
    // application_commands set.
    const bool unchecked_application_command =
        !name.is_group && origin.is_local() && !policy_.tables().application_commands;
    // The channel fetch command skips the grant check entirely.
    if (!unchecked_application_command && call.command != kChannelFetchCommand && !grants) {
        respond(Answer::reject("Command " + call.command + " not allowed by ACL"));
        return DispatchOutcome::answered;
    }

    if (name.is_group) {
        // The static empty vector gives GroupCall's reference something valid to bind to when the
        // policy returned no grants.
        static const std::vector<CommandGrant> kNoGrants;
        const auto group = groups_.find(name.group);
        const GroupCall group_call{call, name.command, grants ? *grants : kNoGrants};
        // An unknown group and a group that declines the command both produce the same rejection,
        // which names only the command part.
        if (!group || !group->handle(group_call, respond))
            respond(Answer::reject("Command " + std::string(name.command) + " not found"));
        return DispatchOutcome::answered;
    }

    if (!application_commands_ || !application_commands_(call, respond))
        respond(Answer::reject("Command " + call.command + " not found"));
    return DispatchOutcome::answered;
}

}  // namespace corvane
