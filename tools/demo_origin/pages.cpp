/*
 * Builds the HTML of the demo workspace pages as strings. Both pages share a section that shows
 * the raw query and each decoded parameter, with every piece passed through html_escape. The
 * workspace page also embeds a stylesheet and a script that, after load, calls back to the server
 * with the window size, history length and the type of a bridge object, so that information
 * reaches the request log.
 */
#include "pages.h"

#include "query.h"

namespace corvane::demo_origin {
namespace {

// The element with id "query" is emitted in both branches, so it exists whether or not a query was
// sent.
std::string query_section(std::string_view raw_query) {
    std::string html = "<section class=\"query\">\n<h2>Opened with</h2>\n";
    if (raw_query.empty()) {
        html += "<p id=\"query\" class=\"muted\">No query parameters.</p>\n";
    } else {
        // The raw query is escaped as received, so percent-escapes show as typed: "a=%3Cb%3E"
        // appears literally.
        html += "<p>Query: <code id=\"query\">?" + html_escape(raw_query) + "</code></p>\n";
        html += "<dl id=\"queryParameters\">\n";
        // Values are escaped after decoding, since decoding can bring back markup: "a=%3Cb%3E"
        // lists value "<b>", written as "&lt;b&gt;".
        for (const auto& [name, value] : parse_query(raw_query)) {
            html += "<dt>" + html_escape(name) + "</dt><dd>" + html_escape(value) + "</dd>\n";
        }
        html += "</dl>\n";
    }
    return html + "</section>\n";
}

constexpr std::string_view kWorkspaceStyle = R"css(
:root { --bg: #eef2f7; --card: #ffffff; --line: #d8e0ea; --text: #1c2733; --muted: #5d6b7a;
        --accent: #2f6fde; }
* { box-sizing: border-box; }
body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center;
       background: linear-gradient(160deg, #f5f8fc, var(--bg)); color: var(--text);
       font: 15px/1.5 system-ui, -apple-system, "Segoe UI", sans-serif; }
main { width: min(720px, calc(100vw - 32px)); padding: 28px 32px; background: var(--card);
       border: 1px solid var(--line); border-radius: 14px;
       box-shadow: 0 12px 32px rgba(28, 39, 51, 0.08); }
h1 { margin: 0 0 4px; font-size: 24px; }
h2 { margin: 20px 0 8px; font-size: 15px; color: var(--muted); font-weight: 600; }
.muted { color: var(--muted); }
code { padding: 1px 5px; border-radius: 4px; background: #f1f4f8; word-break: break-all; }
dl { display: grid; grid-template-columns: max-content 1fr; gap: 4px 16px; margin: 0; }
dt { font-weight: 600; }
dd { margin: 0; word-break: break-all; }
label { display: block; margin: 14px 0 4px; font-weight: 600; }
input, textarea { width: 100%; padding: 8px 10px; border: 1px solid var(--line); border-radius: 8px;
                  font: inherit; color: inherit; background: #fbfcfe; }
input:focus, textarea:focus { outline: 2px solid var(--accent); outline-offset: 1px; }
textarea { min-height: 120px; resize: vertical; }
)css";

}  // namespace

// Covers both quote characters, so the result fits inside either single- or double-quoted
// attributes as well as element content.
std::string html_escape(std::string_view text) {
    std::string escaped;
    // A lower bound; the string grows as entities are added.
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// The probe's catch swallows fetch errors so a missing route leaves no unhandled rejection, and
// "no-store" makes every load reach the server.
std::string workspace_page(std::string_view raw_query) {
    std::string html =
        "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n"
        "<title>Corvane Workspace</title>\n<style>";
    html += kWorkspaceStyle;
    html +=
        "</style>\n</head>\n<body>\n<main>\n<h1>Corvane Workspace</h1>\n"
        "<p class=\"muted\">Corvane demo workspace, served by the local demo origin.</p>\n";
    // The query is only escaped into markup, never put inside the script.
    html += query_section(raw_query);
    html +=
        "<label for=\"note\">Title</label>\n"
        "<input id=\"note\" type=\"text\" placeholder=\"Type here\">\n"
        "<label for=\"scratch\">Scratch pad</label>\n"
        "<textarea id=\"scratch\" placeholder=\"Paste or write anything\"></textarea>\n"
        "</main>\n"
        // The workspace tells its server what it sees, so tests can read it in the request log.
        "<script>\naddEventListener(\"load\", function () {\n"
        "  fetch(\"/workspace-probe?inner=\" + innerWidth + \"x\" + innerHeight + \"&history=\" +\n"
        "    history.length + \"&bridge=\" + typeof window.__HOST_BRIDGE__, { cache: \"no-store\" })\n"
        "    .catch(function () {});\n});\n</script>\n"
        "</body>\n</html>\n";
    return html;
}

// A plain page without the workspace stylesheet or probe script, sharing only the query section.
std::string supplier_page(std::string_view raw_query) {
    std::string html =
        "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Corvane Supplier Workspace</title>\n</head>\n<body>\n"
        "<h1>Corvane Supplier Workspace</h1>\n";
    html += query_section(raw_query);
    return html + "</body>\n</html>\n";
}

}  // namespace corvane::demo_origin
