#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/access_policy.h"
#include "bridge/call.h"
#include "bridge/page_classification.h"

namespace corvane {

// What a command group gets for one call. The references live only during `handle`; a group
// that answers later copies what it needs.
struct GroupCall {
    const Call& call;
    std::string_view command;  // the command part of the name
    const std::vector<CommandGrant>& grants;
};

class CommandGroup {
  public:
    virtual ~CommandGroup() = default;
    // Handle `call.command` or return false without answering. When it returns true the group
    // answers exactly once through `respond`, now or later, on any thread.
    virtual bool handle(const GroupCall& call, Responder respond) = 0;
};

// The application command table: returns false (without answering) for names it does not know.
using ApplicationCommandHandler = std::function<bool(const Call&, const Responder&)>;

class GroupRegistry {
  public:
    // A later registration under the same name replaces the earlier group.
    void register_group(std::string name, std::shared_ptr<CommandGroup> group);
    std::shared_ptr<CommandGroup> find(std::string_view name) const;

  private:
    mutable std::mutex lock_;
    std::map<std::string, std::shared_ptr<CommandGroup>, std::less<>> groups_;
};

enum class DispatchOutcome { answered, dropped_key_mismatch };

// Receives the bridge's one diagnostic line (without a line break).
using DiagnosticSink = std::function<void(std::string_view)>;
void write_line_to_stderr(std::string_view line);

inline constexpr std::string_view kChannelFetchCommand = "plugin:__FRAMEWORK_CHANNEL__|fetch";

// Takes one call from key check through the access check to its owner, and makes sure the call
// is answered (or, on a key mismatch, deliberately never answered).
class Dispatcher {
  public:
    Dispatcher(std::string invoke_key, const AccessPolicy& policy, PageRules rules,
               GroupRegistry& groups, ApplicationCommandHandler application_commands,
               DiagnosticSink diagnostics = write_line_to_stderr);

    DispatchOutcome dispatch(const Call& call, Responder respond);

  private:
    std::string invoke_key_;
    const AccessPolicy& policy_;
    PageRules rules_;
    GroupRegistry& groups_;
    ApplicationCommandHandler application_commands_;
    DiagnosticSink diagnostics_;
};

// Compares the two texts byte for byte in time that depends only on the length of `expected`.
bool keys_equal(std::string_view expected, std::string_view given);

// A page-supplied name made safe for one line of a diagnostic: control and non-ASCII bytes
// escaped, long names cut.
std::string printable_command_name(std::string_view name);

}  // namespace corvane
