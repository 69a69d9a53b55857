#include "platform/core/property_list.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

QVariantMap sampleTree() {
    QVariantMap inner;
    inner["flag"] = false;
    inner["list"] = QVariantList{qint64(1), QString("two"), 3.5};
    QVariantMap root;
    root["text"] = QString("héllo wörld ✓");
    root["empty"] = QString();
    root["yes"] = true;
    root["count"] = qint64(42);
    root["negative"] = qint64(-7);
    root["big"] = qint64(1) << 40;
    root["ratio"] = 0.125;
    root["when"] = QDateTime(QDate(2026, 12, 17), QTime(18, 30, 5), Qt::UTC);
    root["blob"] = QByteArray("\x00\x01\xff json {}", 12);
    root["nested"] = inner;
    root["emptyList"] = QVariantList{};
    root["emptyDict"] = QVariantMap{};
    return root;
}

} // namespace

TEST(PropertyList, RoundTripsEveryTypeThroughBinaryAndXml) {
    const QVariantMap tree = sampleTree();
    for (const auto& [name, bytes] : {std::pair{"binary", plist::toBinary(tree)}, std::pair{"xml", plist::toXml(tree)}}) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.isEmpty());
        const auto parsed = plist::parse(bytes);
        ASSERT_TRUE(parsed.has_value());
        const QVariantMap back = parsed->toMap();
        EXPECT_EQ(back.keys(), tree.keys());
        for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
            EXPECT_EQ(back.value(it.key()), it.value()) << it.key().toStdString();
        }
        EXPECT_EQ(back["count"].typeId(), QMetaType::LongLong);
        EXPECT_EQ(back["when"].toDateTime().timeSpec(), Qt::UTC);
        EXPECT_EQ(back["blob"].typeId(), QMetaType::QByteArray);
    }
    EXPECT_TRUE(plist::toBinary(tree).startsWith("bplist00"));
    EXPECT_TRUE(plist::toXml(tree).contains("<plist"));
}

TEST(PropertyList, ReadsHandWrittenXml) {
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>name</key>
	<string>Vantrel</string>
	<key>on</key>
	<true/>
	<key>off</key>
	<false/>
	<key>n</key>
	<integer>-12</integer>
	<key>r</key>
	<real>2.5</real>
	<key>d</key>
	<date>2001-01-01T00:01:00Z</date>
	<key>bytes</key>
	<data>aGk=</data>
	<key>items</key>
	<array><string>a</string><integer>3</integer></array>
</dict>
</plist>
)";
    const auto parsed = plist::parse(xml);
    ASSERT_TRUE(parsed.has_value());
    const QVariantMap m = parsed->toMap();
    EXPECT_EQ(m["name"].toString(), "Vantrel");
    EXPECT_EQ(m["on"], QVariant(true));
    EXPECT_EQ(m["off"], QVariant(false));
    EXPECT_EQ(m["n"], QVariant(qint64(-12)));
    EXPECT_EQ(m["r"], QVariant(2.5));
    EXPECT_EQ(m["d"].toDateTime(), QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC));
    EXPECT_EQ(m["bytes"].toByteArray(), QByteArray("hi"));
    EXPECT_EQ(m["items"], QVariant(QVariantList{QString("a"), qint64(3)}));
}

TEST(PropertyList, ReadsHandAssembledBinary) {
    // {"a": 1} laid out byte by byte: header, three objects, offset table, trailer.
    QByteArray bin("bplist00", 8);
    bin += QByteArray::fromHex("D10102"); // dict, one pair: key object 1, value object 2
    bin += QByteArray::fromHex("5161");   // ASCII string "a"
    bin += QByteArray::fromHex("1001");   // integer 1
    bin += QByteArray::fromHex("080B0D"); // offsets of objects 0..2
    bin += QByteArray::fromHex("000000000000" // unused
                               "01" "01"      // offset size, reference size
                               "0000000000000003"  // object count
                               "0000000000000000"  // top object
                               "000000000000000F"); // offset table position
    const auto parsed = plist::parse(bin);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->toMap(), (QVariantMap{{"a", qint64(1)}}));
}

TEST(PropertyList, RejectsWhatIsNotAPropertyList) {
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("garbage that is not a plist"),
        QByteArray("{\"json\": true}"),
        QByteArray("<plist><dict><key>a</key>"),
        QByteArray("bplist00\x01\x02\x03", 11),
        plist::toBinary(sampleTree()).left(40),
    };
    for (const QByteArray& bytes : cases) {
        EXPECT_FALSE(plist::parse(bytes).has_value()) << bytes.toHex().toStdString();
    }
}

namespace {

// A binary list whose objects are given whole; object 0 is the top.
QByteArray assembleBinary(const std::vector<QByteArray>& objects, int refSize) {
    QByteArray bin("bplist00", 8);
    std::vector<quint32> offsets;
    for (const QByteArray& object : objects) {
        offsets.push_back(quint32(bin.size()));
        bin += object;
    }
    const quint32 table = quint32(bin.size());
    for (quint32 offset : offsets)
        for (int shift = 24; shift >= 0; shift -= 8) bin += char((offset >> shift) & 0xFF);
    QByteArray trailer(32, '\0');
    trailer[6] = 4;
    trailer[7] = char(refSize);
    for (int i = 0; i < 8; ++i) {
        trailer[8 + i] = char((quint64(objects.size()) >> (56 - 8 * i)) & 0xFF);
        trailer[24 + i] = char((quint64(table) >> (56 - 8 * i)) & 0xFF);
    }
    return bin + trailer;
}

QByteArray twoByteRef(int ref) {
    QByteArray bytes;
    bytes += char((ref >> 8) & 0xFF);
    bytes += char(ref & 0xFF);
    return bytes;
}

} // namespace

TEST(PropertyList, HostileShapesAreRefusedWithoutCrashing) {
    // Arrays nested far deeper than any settings file: each holds the next.
    const int deep = 60000;
    std::vector<QByteArray> chain;
    for (int i = 0; i < deep; ++i) chain.push_back(i + 1 < deep ? QByteArray("\xA1", 1) + twoByteRef(i + 1) : QByteArray("\xA0", 1));
    EXPECT_FALSE(plist::parse(assembleBinary(chain, 2)));

    // Forty arrays that each hold the next one twice: a few hundred bytes
    // that would unfold into 2^40 nodes.
    std::vector<QByteArray> doubling;
    for (int i = 0; i < 40; ++i) doubling.push_back(QByteArray("\xA2", 1) + twoByteRef(i + 1) + twoByteRef(i + 1));
    doubling.push_back(QByteArray("\x09", 1)); // true
    EXPECT_FALSE(plist::parse(assembleBinary(doubling, 2)));

    // An array that holds itself.
    EXPECT_FALSE(plist::parse(assembleBinary({QByteArray("\xA1\x00\x00", 3)}, 2)));

    QByteArray xml("<?xml version=\"1.0\"?><plist version=\"1.0\">");
    for (int i = 0; i < 100000; ++i) xml += "<array>";
    for (int i = 0; i < 100000; ++i) xml += "</array>";
    xml += "</plist>";
    EXPECT_FALSE(plist::parse(xml));

    // Modest nesting and sharing still read.
    std::vector<QByteArray> shallow;
    for (int i = 0; i < 10; ++i) shallow.push_back(QByteArray("\xA2", 1) + twoByteRef(i + 1) + twoByteRef(i + 1));
    shallow.push_back(QByteArray("\x09", 1));
    const auto parsed = plist::parse(assembleBinary(shallow, 2));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->toList().size(), 2);
    QByteArray emptyAndNested("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><array/><dict/><array><true/></array></array></plist>");
    const auto xmlParsed = plist::parse(emptyAndNested);
    ASSERT_TRUE(xmlParsed);
    EXPECT_EQ(xmlParsed->toList().size(), 3);
}

TEST(PropertyList, ValuesAPropertyListCannotHoldAreLeftOut) {
    QVariantMap tree;
    tree["kept"] = QString("x");
    tree["invalid"] = QVariant();
    tree["list"] = QVariantList{QVariant(), qint64(5)};
    tree["strings"] = QStringList{"p", "q"};
    tree["unsigned"] = QVariant::fromValue(quint32(7));
    const auto back = plist::parse(plist::toBinary(tree));
    ASSERT_TRUE(back.has_value());
    const QVariantMap m = back->toMap();
    EXPECT_FALSE(m.contains("invalid"));
    EXPECT_EQ(m["list"], QVariant(QVariantList{qint64(5)}));
    EXPECT_EQ(m["strings"], QVariant(QVariantList{QString("p"), QString("q")}));
    EXPECT_EQ(m["unsigned"], QVariant(qint64(7)));
    EXPECT_TRUE(plist::toBinary(QVariant()).isEmpty());
}

TEST(PropertyList, DatesBeforeTheReferenceDateKeepTheirMilliseconds) {
    const QDateTime old(QDate(1999, 5, 4), QTime(3, 2, 1, 250), Qt::UTC);
    const auto back = plist::parse(plist::toBinary(QVariantList{old}));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->toList().value(0).toDateTime(), old);
}
