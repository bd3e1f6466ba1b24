#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "assets/asset_table.h"

namespace corvane::gtk {

// The window origin a web view's asset handler is bound to; "null" for unknown web views.
using WindowOriginLookup = std::function<std::string(WebKitWebView*)>;

// Serves the embedded web files under the `shell` scheme. `table` and `origins` must outlive the
// context.
void register_asset_scheme(WebKitWebContext* context, const AssetTable& table,
                           WindowOriginLookup origins);

}  // namespace corvane::gtk
