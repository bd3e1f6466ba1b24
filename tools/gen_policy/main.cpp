// gen_policy POLICY_DIR OUTPUT_CPP: checks the access-policy data and writes it as C++.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "policy_files.h"
#include "policy_source.h"
#include "policy_tables.h"

namespace {

// Prints problems in the order they were collected and skips exact repeats. It always returns 1 so
// that main can return its result directly.
int report(const gen_policy::Problems& problems) {
    std::set<std::string> seen;
    for (const std::string& problem : problems)
        if (seen.insert(problem).second)
            std::fprintf(stderr, "gen_policy: %s\n", problem.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_policy POLICY_DIR OUTPUT_CPP\n");
        return 2;
    }
    const std::filesystem::path policy_dir = argv[1];
    const std::filesystem::path output = argv[2];

    // derive_tables only sees data for which read_policy reported nothing, so it can rely on the
    // shape and naming checks already having passed.
    gen_policy::Problems problems;
    const gen_policy::PolicyData policy = gen_policy::read_policy(policy_dir, problems);
    if (!problems.empty())
        return report(problems);
    const gen_policy::PolicyTables tables = gen_policy::derive_tables(policy, problems);
    if (!problems.empty())
        return report(problems);

    const std::string source = gen_policy::policy_source(policy, tables);
    // The source is written to "OUTPUT.partial" and only renamed over OUTPUT once fully flushed,
    // so a failed write leaves any earlier OUTPUT untouched.
    const std::filesystem::path partial = output.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << source;
        // A failed flush reports write errors such as an unopenable path or a full disk; the
        // stream closes when this block ends, before the rename.
        if (!out.flush()) {
            std::fprintf(stderr, "gen_policy: %s: cannot be written\n", partial.c_str());
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, output, error);
    if (error) {
        std::fprintf(stderr, "gen_policy: %s: %s\n", output.c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
