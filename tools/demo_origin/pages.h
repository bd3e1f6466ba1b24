#pragma once

#include <string>
#include <string_view>

namespace corvane::demo_origin {

// Escapes text for HTML element content and quoted attribute values.
std::string html_escape(std::string_view text);

// The pages of the demo workspace; `raw_query` is the request's query as received (may be empty).
std::string workspace_page(std::string_view raw_query);
std::string supplier_page(std::string_view raw_query);

}  // namespace corvane::demo_origin
