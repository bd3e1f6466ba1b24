/*
 * Table-driven checks of the posix_path helpers: normalize, join, resolve, dirname, basename,
 * extname and is_absolute. Most tests walk a vector of input/expected pairs and stream the input
 * into each assertion, so a failing row names itself in the output.
 */
#include "support/posix_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::posix_path {
namespace {

// One row of a table: the path given to the helper and the exact string it must return.
struct Case {
    std::string input;
    std::string expected;
};

// Traced rows: in "a/../../b" the first ".." cancels "a" and the second has nothing to cancel in a
// relative path, so it stays, giving "../b"; in "/../.." the root absorbs both; a trailing slash
// survives, so "a/../" gives "./".
TEST(PosixPathTest, Normalize) {
    const std::vector<Case> cases = {
        {"", "."},
        {".", "."},
        {"/", "/"},
        {"//", "/"},
        {"/a/b/../c", "/a/c"},
        {"/foo/bar//baz/asdf/quux/..", "/foo/bar/baz/asdf"},
        {"a/b/", "a/b/"},
        {"a/./b", "a/b"},
        {"a/..", "."},
        {"a/../", "./"},
        {"../a", "../a"},
        {"../../a/..", "../.."},
        {"a/../../b", "../b"},
        {"/../..", "/"},
        {"/../a/", "/a/"},
        {"a//b///c", "a/b/c"},
        {"..a/b..", "..a/b.."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalize(c.input), c.expected) << c.input;
}

// The rows show that empty parts are dropped and that a part starting with "/" does not reset the
// path ("a", "/b" gives "a/b"), unlike resolve below; no parts at all gives ".".
TEST(PosixPathTest, JoinSkipsEmptyPartsAndNormalises) {
    EXPECT_EQ(join({}), ".");
    EXPECT_EQ(join({"", ""}), ".");
    EXPECT_EQ(join({"/a", "", "b/", "../c"}), "/a/c");
    EXPECT_EQ(join({"a", "/b"}), "a/b");
    EXPECT_EQ(join({"a/", "b/"}), "a/b/");
    EXPECT_EQ(join({"..", "x"}), "../x");
}

// Trace of {"/x","y","/z","w"}: "/z" is the last absolute part, so "/x" and "y" are discarded and
// the result is "/z/w"; when no part is absolute, cwd goes in front, and trailing slashes are
// dropped, unlike normalize.
TEST(PosixPathTest, ResolveStopsAtTheLastAbsolutePartAndUsesTheWorkingDirectory) {
    const std::string cwd = "/home/u/work";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "/home/u/work"},
        {{""}, "/home/u/work"},
        {{"a/b/"}, "/home/u/work/a/b"},
        {{"/x", "y", "/z", "w"}, "/z/w"},
        {{"..", "..", "..", ".."}, "/"},
        {{"/"}, "/"},
        {{"a", "", "../b/"}, "/home/u/work/b"},
    };
    for (const auto& [parts, expected] : cases)
        EXPECT_EQ(resolve(parts, cwd), expected);
}

// Repeated and trailing slashes are ignored before the last component is dropped, and a path with
// no slash left gives ".".
TEST(PosixPathTest, Dirname) {
    const std::vector<Case> cases = {
        {"", "."},        {"/", "/"},   {"///", "/"},    {"a", "."},
        {"a/", "."},      {"/a", "/"},  {"/a/b/", "/a"}, {"/a//b", "/a"},
        {"a/b/c", "a/b"}, {"//a", "/"}, {"../x", ".."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dirname(c.input), c.expected) << c.input;
}

TEST(PosixPathTest, BasenameWithAndWithoutSuffix) {
    const std::vector<Case> cases = {
        {"", "."}, {"/", "/"}, {"//", "/"}, {"/a/b/", "b"}, {"a", "a"}, {"a/b.txt", "b.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(basename(c.input), c.expected) << c.input;
    // A suffix is removed only when it matches the end of the base name.
    EXPECT_EQ(basename("/a/b.txt", ".txt"), "b");
    EXPECT_EQ(basename("/a/.txt", ".txt"), ".txt");  // the whole name is not a suffix
    EXPECT_EQ(basename("/a/b.txt", ".md"), "b.txt");
}

// Only the last dot counts, a dot that starts the name does not begin an extension, and a trailing
// slash is ignored first, as "dir.d/" and ".bashrc" show.
TEST(PosixPathTest, Extname) {
    const std::vector<Case> cases = {
        {"index.html", ".html"}, {"a.tar.gz", ".gz"}, {"index.", "."}, {"index", ""},
        {".bashrc", ""},         {".a.md", ".md"},    {"..", ""},      {"/", ""},
        {"dir.d/", ".d"},        {"dir.d/file", ""},  {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extname(c.input), c.expected) << c.input;
}

TEST(PosixPathTest, IsAbsolute) {
    EXPECT_TRUE(is_absolute("/"));
    EXPECT_TRUE(is_absolute("/a"));
    EXPECT_FALSE(is_absolute(""));
    EXPECT_FALSE(is_absolute("a/b"));
    EXPECT_FALSE(is_absolute("./a"));
}

}  // namespace
}  // namespace corvane::posix_path
