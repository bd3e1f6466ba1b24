/*
 * Answers the deep-link group's calls by exact command name, returning false without answering for
 * any other name.
 */
#include "deep_link/deep_link_commands.h"

#include <string>

#include "bridge/argument_reader.h"
#include "deep_link/deep_link_error.h"

namespace corvane {

bool DeepLinkCommands::handle(const GroupCall& call, Responder respond) {
    if (call.command == "get_current") {
        auto urls = urls_->get();
        respond(Answer::resolve(urls ? Json(std::move(*urls)) : Json(nullptr)));
        return true;
    }
    if (call.command == "register" || call.command == "unregister" ||
        call.command == "is_registered") {
        // `protocol` is still read, so a missing or unreadable argument rejects with the argument
        // error rather than the platform refusal.
        const ArgumentReader arguments(call.call, std::string(call.command));
        auto protocol = arguments.string("protocol");
        respond(Answer::reject(protocol ? DeepLinkError::unsupported_platform().text()
                                        : std::move(protocol).error()));
        return true;
    }
    return false;
}

}  // namespace corvane
