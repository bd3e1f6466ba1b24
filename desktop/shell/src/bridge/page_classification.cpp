/*
 * Classifies the page that made a call as local or remote by parsing its URL and comparing scheme,
 * host and port with PageRules. The dispatcher uses this result for access checks.
 */
#include "bridge/page_classification.h"

#include <algorithm>

#include "url/url.h"

namespace corvane {

CallOrigin classify_page(std::string_view page_url, const PageRules& rules) {
    auto parsed = url::parse(page_url);
    // An unparsable URL stays remote and keeps its raw text as the origin.
    if (!parsed)
        return CallOrigin::remote(std::string(page_url));
    const url::Url& page = *parsed;
    const std::string& scheme = page.scheme();
    const std::string host = page.hostname();

    const bool local_origin = scheme == rules.local_scheme && host == rules.local_host;
    const bool relative_to_start = scheme == rules.start_scheme && host == rules.start_host &&
                                   page.port_number() == rules.start_port;
    const bool host_scheme = std::find(rules.host_schemes.begin(), rules.host_schemes.end(),
                                       scheme) != rules.host_schemes.end();
    if (local_origin || relative_to_start || host_scheme)
        return CallOrigin::local();
    // A remote origin carries the parser's href form of the URL rather than the text as given.
    return CallOrigin::remote(page.href());
}

}  // namespace corvane
