/*
 * Dispatches a group call by command name to a handler registered with `add` or `add_bytes`, and
 * hands the handler's value or error text to the responder. The JSON table is searched first, so a
 * name present in both tables reaches the JSON handler.
 */
#include "groups/command_table.h"

namespace corvane::gtk {

// std::map::emplace keeps the first handler when a name is added twice; the later one is dropped.
void CommandTable::add(std::string name, JsonHandler handler) {
    json_commands_.emplace(std::move(name), std::move(handler));
}

void CommandTable::add_bytes(std::string name, BytesHandler handler) {
    bytes_commands_.emplace(std::move(name), std::move(handler));
}

// Returns true after responding once; false means no handler matched and the responder was not
// called.
bool CommandTable::handle(const GroupCall& call, Responder respond) {
    const ArgumentReader args(call.call, std::string(call.command));
    if (auto found = json_commands_.find(call.command); found != json_commands_.end()) {
        Result<Json> answer = found->second(call.call, args);
        respond(answer ? Answer::resolve(std::move(answer.value()))
                       : Answer::reject(std::move(answer.error())));
        return true;
    }
    if (auto found = bytes_commands_.find(call.command); found != bytes_commands_.end()) {
        Result<Bytes> answer = found->second(call.call, args);
        respond(answer ? Answer::resolve_bytes(std::move(answer.value()))
                       : Answer::reject(std::move(answer.error())));
        return true;
    }
    return false;
}

}  // namespace corvane::gtk
