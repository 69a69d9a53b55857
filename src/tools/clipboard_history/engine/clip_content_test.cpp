#include "tools/clipboard_history/engine/clip_content.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <gtest/gtest.h>

using namespace vantrel;

TEST(ClipContent, TheHashFeedsKindThenSortedTypesWithTheirSizes) {
    const QString expected =
        hexDigest(QCryptographicHash::hash("textpublic.utf8-plain-text3abc", QCryptographicHash::Sha256));
    EXPECT_EQ(ClipContent::contentHash("text", {{"public.utf8-plain-text", "abc"}}), expected);
    EXPECT_EQ(ClipContent::contentHash("richText", {{"public.rtf", "r"}, {"public.utf8-plain-text", "p"}}),
              ClipContent::contentHash("richText", {{"public.utf8-plain-text", "p"}, {"public.rtf", "r"}}));
    EXPECT_NE(ClipContent::contentHash("text", {{"t", "x"}}), ClipContent::contentHash("link", {{"t", "x"}}));
    EXPECT_EQ(ClipContent::contentHash("files", {}),
              hexDigest(QCryptographicHash::hash("files", QCryptographicHash::Sha256)));
    EXPECT_EQ(expected.size(), 64);
}

TEST(ClipContent, HtmlBecomesItsVisibleText) {
    struct Case {
        QByteArray html;
        QString text;
    };
    const Case cases[] = {
        {"<p>a</p><p>b</p>", "a\nb"},
        {"<SCRIPT>x</SCRIPT>y", "y"},
        {"<script>x</style>y", "xy"},
        {"&lt;b&gt; &amp; rest", "<b> & rest"},
        {"one<br/>two<BR >three</h2>", "one\ntwo\nthree"},
        {"<style>a{}</style><div>k</div>", "k"},
        {"a <> b", "a <> b"},
        {"\xE9t\xE9", QString::fromUtf8("\u00E9t\u00E9")}, // not UTF-8: read as Latin-1
    };
    for (const Case& c : cases) EXPECT_EQ(ClipContent::htmlText(c.html), c.text) << c.html.constData();
}

TEST(ClipContent, HostileHtmlStaysLinear) {
    // Millions of unclosed openers: a backtracking reading would take hours
    // and run into the suite's time-out; a linear one takes about a second.
    QByteArray html;
    html.reserve(20 << 20);
    while (html.size() < (20 << 20)) html += "<script <style <br <";
    auto text = ClipContent::htmlText(html);
    EXPECT_TRUE(text.has_value());
}

TEST(ClipContent, LinksAreTold) {
    struct Case {
        QString text;
        bool link;
    };
    const Case cases[] = {
        {"https://example.com/a", true}, {"  mailto:someone\n", true}, {"note:1", false},
        {"https://exa mple.com", false}, {"https://example.com/\nmore", false}, {"ab://host", false},
        {"abc://host", true},          {"example.com", false},
        {"https://e.com/" + QString(2047 - 14, u'a'), true}, {"https://e.com/" + QString(2048 - 14, u'a'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ClipContent::looksLikeLink(c.text), c.link) << c.text.left(40).toStdString();
}

TEST(ClipContent, ImagesGiveTheirSizeAndSmallThumbnails) {
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    EXPECT_EQ(ClipContent::pixelSize(png), QSize(1000, 500));
    EXPECT_EQ(ClipContent::pixelSize("not an image"), std::nullopt);
    auto thumb = ClipContent::pngThumbnail(png, 320);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(QImage::fromData(*thumb).size(), QSize(320, 160));
    EXPECT_FALSE(ClipContent::pngThumbnail("junk", 320));
}
