#pragma once

#include "policy_data.h"

namespace gen_policy {

// Expands every grant's permission references (through default sets, recursively) and derives the
// allowed and denied tables keyed by full command name.
PolicyTables derive_tables(const PolicyData& policy, Problems& problems);

}  // namespace gen_policy
