/*
 * Writes the checked policy as a C++ source that rebuilds it at run time. policy_source emits
 * fixed row structs and then constexpr arrays: allowed and denied command-to-grant-index rows,
 * manifest names, default-set entries, and one row per command of each permission. These are
 * followed by distinct_grants, which pushes the GrantSpecs in tables.grants order, and
 * access_policy, which assembles the tables from those arrays. Grant numbers in the rows are
 * indices into tables.grants, so both must use the same order. Maps iterate in key order, so the
 * same input always gives the same text.
 */
#include "policy_source.h"

#include <cstdio>

namespace gen_policy {
namespace {

// Examples: a"b becomes "a\"b", a newline becomes "\012", "?" becomes "\077", and each byte from
// 0x7f up gets its own octal escape, so UTF-8 text survives byte by byte.
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f || c == '?') {
            // Octal escapes take at most three digits, so the next character cannot join them;
            // "?" is escaped to rule out trigraphs.
            char escaped[5];
            // Five chars hold a backslash, three octal digits and the terminator; a byte is at
            // most 0377, so three digits always suffice.
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// ["main", "settings"] becomes {"main", "settings"}, and an empty list becomes {}.
std::string string_list(const std::vector<std::string>& strings) {
    std::string out = "{";
    for (std::size_t i = 0; i < strings.size(); ++i)
        out += (i ? ", " : "") + literal(strings[i]);
    return out + "}";
}

// The row count is summed first because the std::array size is written before the rows. Rows
// follow map key order, then vector order, and an empty table gives a zero-sized array with empty
// braces.
void append_rows(std::string& out, const char* name,
                 const std::map<std::string, std::vector<std::size_t>>& table) {
    std::size_t count = 0;
    for (const auto& [command, grants] : table)
        count += grants.size();
    out += "constexpr std::array<GrantRow, " + std::to_string(count) + "> " + name + "{{\n";
    for (const auto& [command, grants] : table)
        for (const std::size_t grant : grants)
            out += "    {" + literal(command) + ", " + std::to_string(grant) + "},\n";
    out += "}};\n\n";
}

}  // namespace

std::string policy_source(const PolicyData& policy, const PolicyTables& tables) {
    std::string out =
        "// Written by gen_policy from the files in desktop/shell/policy; edit those instead.\n"
        "#include <array>\n"
        "#include <cstddef>\n"
        "#include <optional>\n"
        "#include <utility>\n"
        "#include <vector>\n\n"
        "#include \"bridge/generated_policy.h\"\n\n"
        "namespace corvane::generated {\n"
        "namespace {\n\n"
        "struct GrantRow {\n"
        "    const char* command;\n"
        "    std::size_t grant;\n"
        "};\n\n"
        "struct DefaultRow {\n"
        "    const char* manifest;\n"
        "    const char* entry;\n"
        "};\n\n"
        "struct PermissionRow {\n"
        "    const char* manifest;\n"
        "    const char* identifier;\n"
        "    const char* command;\n"
        "    bool allows;\n"
        "};\n\n";

    append_rows(out, "kAllowed", tables.allowed);
    append_rows(out, "kDenied", tables.denied);

    // Every manifest is listed, even one with no defaults or permissions, so that access_policy
    // still creates an entry for it.
    out += "constexpr std::array<const char*, " + std::to_string(policy.manifests.size()) +
           "> kManifests{{\n";
    for (const auto& [name, manifest] : policy.manifests)
        out += "    " + literal(name) + ",\n";
    out += "}};\n\n";

    std::string defaults;
    std::size_t default_count = 0;
    std::string permissions;
    std::size_t permission_count = 0;
    for (const auto& [name, manifest] : policy.manifests) {
        for (const std::string& entry : manifest.default_set) {
            defaults += "    {" + literal(name) + ", " + literal(entry) + "},\n";
            ++default_count;
        }
        for (const PermissionData& permission : manifest.permissions) {
            // Each list is paired with the flag its rows carry; a permission "deny-x" with deny
            // ["x"] in manifest "m" becomes {"m", "deny-x", "x", false}.
            for (const auto& [commands, allows] :
                 {std::pair{&permission.allow, true}, std::pair{&permission.deny, false}}) {
                for (const std::string& command : *commands) {
                    permissions += "    {" + literal(name) + ", " + literal(permission.identifier) +
                                   ", " + literal(command) + ", " + (allows ? "true" : "false") +
                                   "},\n";
                    ++permission_count;
                }
            }
        }
    }
    // The counts were gathered alongside the row text because each array's size must precede its
    // rows.
    out += "constexpr std::array<DefaultRow, " + std::to_string(default_count) +
           "> kDefaultSets{{\n" + defaults + "}};\n\n";
    out += "constexpr std::array<PermissionRow, " + std::to_string(permission_count) +
           "> kPermissions{{\n" + permissions + "}};\n\n";

    out +=
        "std::vector<CommandGrant> distinct_grants() {\n"
        "    std::vector<CommandGrant> grants;\n";
    // Pushed in tables.grants order, so index i in kAllowed or kDenied selects the i-th grant
    // pushed here.
    for (const GrantSpec& grant : tables.grants) {
        out += "    grants.push_back(CommandGrant{";
        out += grant.local ? "CommandGrant::Context::local" : "CommandGrant::Context::remote";
        out += ", " + literal(grant.url_pattern) + ", " + string_list(grant.windows) + ", " +
               string_list(grant.webviews) + ", std::nullopt});\n";
    }
    // The generated access_policy copies grants by index into the allowed and denied maps. Rows
    // sharing a manifest and identifier fill one Permission, adding to either its allowed or its
    // denied commands.
    out +=
        "    return grants;\n"
        "}\n\n"
        "}  // namespace\n\n"
        "corvane::AccessPolicy access_policy() {\n"
        "    AccessPolicyTables tables;\n"
        "    const std::vector<CommandGrant> grants = distinct_grants();\n"
        "    for (const GrantRow& row : kAllowed) "
        "tables.allowed[row.command].push_back(grants[row.grant]);\n"
        "    for (const GrantRow& row : kDenied) "
        "tables.denied[row.command].push_back(grants[row.grant]);\n"
        "    for (const char* name : kManifests) tables.manifests[name];\n"
        "    for (const DefaultRow& row : kDefaultSets)\n"
        "        tables.manifests[row.manifest].default_set.emplace_back(row.entry);\n"
        "    for (const PermissionRow& row : kPermissions) {\n"
        "        Permission& permission = "
        "tables.manifests[row.manifest].permissions[row.identifier];\n"
        "        permission.identifier = row.identifier;\n"
        "        (row.allows ? permission.allowed_commands : permission.denied_commands)\n"
        "            .emplace_back(row.command);\n"
        "    }\n"
        "    return AccessPolicy(std::move(tables));\n"
        "}\n\n"
        "}  // namespace corvane::generated\n";
    return out;
}

}  // namespace gen_policy
