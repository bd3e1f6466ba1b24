#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "bridge/call.h"
#include "commands/credential_store.h"

namespace corvane {

// Every secure-store item lives under this service. It happens to equal the bundle identifier,
// but it is fixed here so that a change of identifier never orphans stored values.
inline constexpr std::string_view secure_store_service = "com.corva.desktop";

inline constexpr std::string_view secure_store_get_command = "secure_store_get";
inline constexpr std::string_view secure_store_set_command = "secure_store_set";
inline constexpr std::string_view secure_store_remove_command = "secure_store_remove";

// Runs `call` when its name is exactly one of the three secure-store commands and answers it
// through `respond`; returns false, without answering, for every other name.
bool handle_secure_store_command(const Call& call, const Responder& respond,
                                 CredentialStore& store);

// The application command table: the handler the bridge gives every application command.
std::function<bool(const Call&, const Responder&)> make_secure_store_command_table(
    std::shared_ptr<CredentialStore> store);

}  // namespace corvane
