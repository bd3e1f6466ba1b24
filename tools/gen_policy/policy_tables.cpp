/*
 * Turns the parsed policy into two tables that map full command names to indices of shared grant
 * specs, one table for allowed and one for denied commands. derive_tables first expands every
 * manifest's default set only to report problems. It then resolves each grant's references through
 * Expander into PermissionData pointers, and reuses or creates grant specs: one for a local grant,
 * or one per URL pattern. Each permission's allow and deny commands are recorded against those
 * indices under a "plugin:<group>|" prefix. Problems are collected while the work goes on, and
 * processing continues after each one.
 */
#include "policy_tables.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace gen_policy {
namespace {

struct Reference {
    std::string manifest;
    std::string item;  // a permission identifier, or "default"
};

// "core:window:allow-title" -> {"core:window", "allow-title"}; identifiers never hold ":".
std::optional<Reference> split_reference(const std::string& text) {
    // Splitting at the last colon lets manifest names contain colons; ":x" (colon 0) and "a:"
    // (nothing after it) both yield nullopt.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return std::nullopt;
    return Reference{text.substr(0, colon), text.substr(colon + 1)};
}

class Expander {
  public:
    Expander(const PolicyData& policy, Problems& problems) : policy_(policy), problems_(problems) {}

    // Adds the permissions `reference` stands for; `where` prefixes any problem.
    void expand(const Reference& reference, const std::string& where,
                std::vector<const PermissionData*>& out) {
        const auto manifest = policy_.manifests.find(reference.manifest);
        if (manifest == policy_.manifests.end()) {
            problems_.push_back(where + ": unknown manifest \"" + reference.manifest + "\" in \"" +
                                reference.manifest + ":" + reference.item + "\"");
            return;
        }
        // "default" is checked before the permission lookup, so it always means the manifest's
        // default set.
        if (reference.item == "default") {
            expand_default(manifest->second, out);
            return;
        }
        const auto& permissions = manifest->second.permissions;
        const auto found = std::find_if(permissions.begin(), permissions.end(),
                                        [&](const PermissionData& permission) {
                                            return permission.identifier == reference.item;
                                        });
        if (found == permissions.end()) {
            problems_.push_back(where + ": unknown permission \"" + reference.item +
                                "\" of the manifest \"" + reference.manifest + "\"");
            return;
        }
        // The pointer refers into policy_.manifests, so the policy must outlive `out`; the same
        // permission may be appended twice, and add() drops repeated indices later.
        out.push_back(&*found);
    }

    void expand_default(const ManifestData& manifest, std::vector<const PermissionData*>& out) {
        // expanding_ holds the default sets on the current recursion path, so a failed insert
        // means a cycle, e.g. a's set lists "b:default" and b's lists "a:default".
        if (!expanding_.insert(manifest.name).second) {
            problems_.push_back(manifest.file + ": the default set of \"" + manifest.name +
                                "\" refers back to itself");
            return;
        }
        for (const std::string& entry : manifest.default_set) {
            // A bare entry names a permission of this same manifest, while an entry with a colon
            // must split into a full reference.
            if (entry.find(':') == std::string::npos) {
                expand({manifest.name, entry}, manifest.file, out);
            } else if (auto reference = split_reference(entry)) {
                expand(*reference, manifest.file, out);
            } else {
                problems_.push_back(manifest.file + ": \"" + entry +
                                    "\" in the default set is not a permission reference");
            }
        }
        // Erasing on the way out lets a manifest reached twice through separate, non-nested paths
        // expand again without being reported as a cycle.
        expanding_.erase(manifest.name);
    }

  private:
    const PolicyData& policy_;
    Problems& problems_;
    std::set<std::string> expanding_;
};

// Finds the group by comparing addresses across every manifest, which costs one pass over all
// permissions per call; it returns an empty group if the pointer matches none.
std::string group_of(const PolicyData& policy, const PermissionData* permission) {
    for (const auto& [name, manifest] : policy.manifests)
        for (const PermissionData& candidate : manifest.permissions)
            if (&candidate == permission)
                return manifest.group;
    return {};
}

// Equal specs share one index, so two local grants with the same windows and webviews map to the
// same entry.
std::size_t grant_index(PolicyTables& tables, GrantSpec spec) {
    const auto found = std::find(tables.grants.begin(), tables.grants.end(), spec);
    if (found != tables.grants.end())
        return static_cast<std::size_t>(found - tables.grants.begin());
    tables.grants.push_back(std::move(spec));
    return tables.grants.size() - 1;
}

void add(std::map<std::string, std::vector<std::size_t>>& table, const std::string& command,
         std::size_t grant) {
    // operator[] creates the command's empty list on first use, and each grant index is appended
    // at most once.
    auto& grants = table[command];
    if (std::find(grants.begin(), grants.end(), grant) == grants.end())
        grants.push_back(grant);
}

}  // namespace

PolicyTables derive_tables(const PolicyData& policy, Problems& problems) {
    Expander expander(policy, problems);
    // Every default set must resolve, granted or not.
    for (const auto& [name, manifest] : policy.manifests) {
        // The output is discarded; this loop only reports broken default sets, including those of
        // manifests no grant refers to.
        std::vector<const PermissionData*> ignored;
        expander.expand_default(manifest, ignored);
    }

    PolicyTables tables;
    for (const GrantData& grant : policy.grants) {
        std::vector<const PermissionData*> permissions;
        for (const std::string& text : grant.permissions) {
            const auto reference = split_reference(text);
            // Grant references have no enclosing manifest, so unlike default-set entries they must
            // be qualified.
            if (!reference) {
                problems.push_back(grant.file + ": \"" + text +
                                   "\" must name its manifest, as in \"core:default\"");
                continue;
            }
            expander.expand(*reference, grant.file, permissions);
        }

        std::vector<std::size_t> indices;
        // A remote grant with no URL patterns gets no indices, so its permissions add nothing to
        // either table.
        if (grant.local) {
            indices.push_back(grant_index(tables, {true, "", grant.windows, grant.webviews}));
        } else {
            for (const std::string& url : grant.url_patterns)
                indices.push_back(grant_index(tables, {false, url, grant.windows, grant.webviews}));
        }
        for (const PermissionData* permission : permissions) {
            // For example, group "window" and command "set_title" give the key
            // "plugin:window|set_title".
            const std::string prefix = "plugin:" + group_of(policy, permission) + "|";
            for (const std::size_t index : indices) {
                for (const std::string& command : permission->allow)
                    add(tables.allowed, prefix + command, index);
                for (const std::string& command : permission->deny)
                    add(tables.denied, prefix + command, index);
            }
        }
    }
    return tables;
}

}  // namespace gen_policy
