#pragma once

#include <string>

#include "policy_data.h"

namespace gen_policy {

// The C++ translation unit that defines corvane::generated::access_policy().
std::string policy_source(const PolicyData& policy, const PolicyTables& tables);

}  // namespace gen_policy
