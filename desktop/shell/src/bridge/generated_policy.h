#pragma once

#include "bridge/access_policy.h"

// Built from the policy data files when the shell is built; defined in the generated library.
namespace corvane::generated {

corvane::AccessPolicy access_policy();

}  // namespace corvane::generated
