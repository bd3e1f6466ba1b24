#pragma once

#include <memory>

#include "assets/asset_table.h"
#include "bridge/access_policy.h"
#include "config/settings.h"

namespace corvane {

// The compiled-in bundle: settings, embedded web files and access policy. Built once at start-up
// on the context thread, read-only afterwards.
struct ApplicationContext {
    Settings settings;
    const AssetTable* assets = nullptr;
    std::shared_ptr<const AccessPolicy> policy;
};

}  // namespace corvane
