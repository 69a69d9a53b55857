#include "platform/pasteboard/sim_pasteboard.h"
#include "platform/pasteboard/x11_pasteboard.h"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(SimPasteboard, AppWritesStepTheCountAndReplaceTheContent) {
    SimPasteboard board;
    const auto start = board.changeCount();
    board.appWriteText("one");
    board.appWrite({{{"public.png", "PNG"}, {"org.nspasteboard.source", "com.example"}}});
    EXPECT_EQ(board.changeCount(), start + 2);
    EXPECT_EQ(board.types(), (QStringList{"public.png", "org.nspasteboard.source"}));
    EXPECT_FALSE(board.text());
}

TEST(SimPasteboard, AReadStopsOneByteAfterTheLimit) {
    SimPasteboard board;
    board.appWriteText("abcdef");
    EXPECT_EQ(board.data("public.utf8-plain-text", 3), QByteArray("abcd"));
    EXPECT_EQ(board.data("public.utf8-plain-text", 6), QByteArray("abcdef"));
    EXPECT_FALSE(board.data("public.png", 6));
}

TEST(SimPasteboard, ARefusedWriteClearsAndGivesNoCount) {
    SimPasteboard board;
    board.appWriteText("old");
    board.refuseNextWrite();
    EXPECT_FALSE(board.write({{{"public.utf8-plain-text", "new"}}}));
    EXPECT_TRUE(board.items().empty());
    auto count = board.write({{{"public.utf8-plain-text", "new"}}});
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, board.changeCount());
    EXPECT_EQ(board.log(), (QStringList{"refused", "write public.utf8-plain-text"}));
}

TEST(SimPasteboard, FilePathsAreTheLocalFileURLsOnly) {
    SimPasteboard board;
    board.appWrite({{{"public.file-url", "file:///tmp/a%20b.txt"}}, {{"public.file-url", "https://example.com/x"}}});
    EXPECT_EQ(board.filePaths(), std::vector<QString>{"/tmp/a b.txt"});
}

TEST(X11Pasteboard, TargetsMapToTheMacTypesAndMarkersPassByName) {
    struct Case {
        const char* target;
        std::optional<QString> type;
    };
    const Case cases[] = {
        {"UTF8_STRING", QString("public.utf8-plain-text")},
        {"text/html", QString("public.html")},
        {"text/rtf", QString("public.rtf")},
        {"text/uri-list", QString("public.file-url")},
        {"image/png", QString("public.png")},
        {"image/jpeg", QString("public.jpeg")},
        {"image/tiff", QString("public.tiff")},
        {"org.nspasteboard.ConcealedType", QString("org.nspasteboard.ConcealedType")},
        {"TARGETS", std::nullopt},
        {"text/plain", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(X11Pasteboard::typeForTarget(c.target), c.type) << c.target;
        if (c.type) {
            EXPECT_EQ(X11Pasteboard::targetForType(*c.type), c.target);
        }
    }
}
