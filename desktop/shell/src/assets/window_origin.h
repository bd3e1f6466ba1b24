#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The origin a web view's asset handler answers for, from the web view's start URL: scheme "://"
// host, then ":" port when the URL names one; "null" for data URLs, URLs without a host and
// anything that cannot be read as a URL. The scheme is lower-cased; for http(s), ws(s) and ftp the
// host is lower-cased too and the default port dropped, as browsers serialise origins.
std::string window_origin_for(std::string_view start_url);

}  // namespace corvane
