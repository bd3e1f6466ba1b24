#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_table.h"

namespace corvane::generated {

// The web files embedded at build time, with the application origin filled in; defined in the
// generated library.
const corvane::AssetTable& embedded_asset_table();

// Each embedded key with the file it was made from on the build machine, for the tests that check
// the table against its sources. The shell never calls it, so it stays out of the executable.
std::vector<std::pair<std::string_view, std::string_view>> embedded_asset_sources();

}  // namespace corvane::generated
