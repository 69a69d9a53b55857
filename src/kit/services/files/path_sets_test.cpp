#include "kit/services/files/path_sets.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(PathSets, WithParentFolders) {
    struct Case {
        PathSet given;
        PathSet expected;
    };
    const Case cases[] = {
        {{"/Users/a/Library/Caches/x", "/Users/a/Library/Logs"},
         {"/Users/a/Library/Caches/x", "/Users/a/Library/Logs", "/Users/a/Library/Caches", "/Users/a/Library",
          "/Users/a", "/Users"}},
        {{}, {}},
        {{"plain"}, {"plain"}},
        {{"/Users"}, {"/Users"}},
        {{"/"}, {"/"}},
        {{"/Users/a/"}, {"/Users/a/", "/Users/a", "/Users"}},
        {{"a/b/c"}, {"a/b/c", "a/b", "a"}},
        {{"//x"}, {"//x", "/"}}, // plain text: the empty name between slashes is a folder name
        // A member that is also a parent of another member stops the climb, yet
        // its own parents are still added.
        {{"/a/b/c/d", "/a/b"}, {"/a/b/c/d", "/a/b/c", "/a/b", "/a"}},
        {{"/a/b", "/a/b/c/d"}, {"/a/b/c/d", "/a/b/c", "/a/b", "/a"}},
        {{"/a/x/1", "/a/x/2", "/a/y"}, {"/a/x/1", "/a/x/2", "/a/y", "/a/x", "/a"}},
    };
    for (const Case& c : cases) {
        const PathSet result = withParentFolders(c.given);
        EXPECT_EQ(result, c.expected) << QStringList(c.given.values()).join(", ").toStdString();
        EXPECT_FALSE(result.contains(QString()));
    }
}

TEST(PathSets, ContainsPathOrParent) {
    struct Case {
        QString path;
        PathSet set;
        bool expected;
    };
    const Case cases[] = {
        {"/Users/a/Library/Caches/x", {"/Users/a/Library"}, true},
        {"/Users/a/Library/Caches/x", {"/Users/a/Lib"}, false}, // whole folder names only
        {"/Users/a/Library/Caches/x", {"/"}, false},            // the root is never tested
        {"/Users/a/Library/Caches/x", {""}, false},
        {"/Users/a/Library/Caches/x", {"/Users/a/Library/Caches/x"}, true},
        {"/Users/a/Library/Caches/x", {"/Users"}, true},
        {"/Users/a/Library/Caches/x", {}, false},
        {"", {""}, false},
        {"/users/a", {"/Users"}, false}, // letter case matters
        {"/Users", {"/Users/a"}, false},  // a folder is not covered by its contents
        {"a/b/c", {"a"}, true},
        {"abc", {"a"}, false},
        {"/Users/a/", {"/Users/a"}, true},
        {"/", {"/"}, true}, // the path itself is in the set
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containsPathOrParent(c.path, c.set), c.expected) << c.path.toStdString();
    }
}

} // namespace
} // namespace vantrel
