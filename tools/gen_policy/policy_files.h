#pragma once

#include <filesystem>

#include "policy_data.h"

namespace gen_policy {

// Reads manifests/*.json and grants/*.json under `policy_dir` and checks each file's shape, the
// permission naming rule and the uniqueness of names.
PolicyData read_policy(const std::filesystem::path& policy_dir, Problems& problems);

}  // namespace gen_policy
