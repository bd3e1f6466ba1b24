#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "commands/credential_store.h"

namespace corvane::gtk {

// Credentials kept by the desktop's Secret Service (GNOME Keyring, KWallet): one item per
// (service, account), matched on those two attributes only, so items written by other tools
// (`secret-tool store ... service S account A`) are found too.
//
// Calls run to their end on the calling thread, each bounded in time so that an unresponsive
// service cannot freeze the window for long.
class SecretServiceStore : public CredentialStore {
  public:
    struct Limits {
        std::chrono::milliseconds call{5000};     // one exchange with the service
        std::chrono::milliseconds prompt{60000};  // a step that may wait for an unlock prompt
    };

    SecretServiceStore();
    explicit SecretServiceStore(Limits limits);
    ~SecretServiceStore() override;
    SecretServiceStore(const SecretServiceStore&) = delete;
    SecretServiceStore& operator=(const SecretServiceStore&) = delete;

    Result<std::unique_ptr<CredentialEntry>, CredentialError> open(
        std::string_view service, std::string_view account) override;

    class Connection;

  private:
    std::shared_ptr<Connection> connection_;
};

}  // namespace corvane::gtk
