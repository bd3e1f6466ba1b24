/*
 * Implements CredentialStore over a map of raw bytes keyed by service and account. open counts
 * each call, then returns either the scripted open error or an Entry that refers back to the
 * store. Each Entry raises the live count while it exists and runs reads, writes and removes
 * against the same map. Scripted errors are checked before any map access, so a failing operation
 * leaves the items unchanged.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/credential_store.h"

namespace corvane::testing {

// A credential store held in a map, with a scripted failure per operation, for testing the
// command table without a keyring.
class InMemoryCredentialStore : public CredentialStore {
  public:
    using Name = std::pair<std::string, std::string>;  // service, account

    // Keyed by (service, account). Values are raw bytes so that tests can store data that is not
    // UTF-8.
    std::map<Name, std::vector<std::uint8_t>> items;
    // A set error is returned as a copy by its operation on every call while it stays set.
    std::optional<CredentialError> open_error;
    std::optional<CredentialError> read_error;
    std::optional<CredentialError> write_error;
    std::optional<CredentialError> remove_error;

    int opened = 0;  // how many entries were opened
    int live = 0;    // how many entries are open right now

    // Seeds a value directly without opening an entry, so opened and live stay untouched.
    void put(std::string_view service, std::string_view account, std::string_view value) {
        items[{std::string(service), std::string(account)}] =
            std::vector<std::uint8_t>(value.begin(), value.end());
    }

    // Failed opens are counted too. The returned Entry keeps a reference to this store, so the
    // store must outlive every entry.
    Result<std::unique_ptr<CredentialEntry>, CredentialError> open(
        std::string_view service, std::string_view account) override {
        ++opened;
        if (open_error)
            return Err(*open_error);
        return std::unique_ptr<CredentialEntry>(
            std::make_unique<Entry>(*this, Name{std::string(service), std::string(account)}));
    }

  private:
    class Entry : public CredentialEntry {
      public:
        // live rises here and falls in the destructor. This lets tests see whether an entry was
        // destroyed before an answer was sent.
        Entry(InMemoryCredentialStore& store, Name name) : store_(store), name_(std::move(name)) {
            ++store_.live;
        }
        ~Entry() override { --store_.live; }

        // A missing name gives not_found. Present bytes go through text_from_stored_bytes, which
        // rejects ill-formed UTF-8.
        Result<std::string, CredentialError> read() override {
            if (store_.read_error)
                return Err(*store_.read_error);
            auto found = store_.items.find(name_);
            if (found == store_.items.end())
                return Err(CredentialError::not_found());
            return text_from_stored_bytes(found->second);
        }

        Result<void, CredentialError> write(std::string_view value) override {
            if (store_.write_error)
                return Err(*store_.write_error);
            store_.items[name_] = std::vector<std::uint8_t>(value.begin(), value.end());
            return {};
        }

        Result<void, CredentialError> remove() override {
            if (store_.remove_error)
                return Err(*store_.remove_error);
            // erase reports how many elements it removed, so zero means nothing was stored and
            // yields not_found.
            if (store_.items.erase(name_) == 0)
                return Err(CredentialError::not_found());
            return {};
        }

      private:
        InMemoryCredentialStore& store_;
        Name name_;
    };
};

}  // namespace corvane::testing
