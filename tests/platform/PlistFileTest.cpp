#include "PlistFile.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

namespace {
QVariantMap sampleMap()
{
    QVariantMap nested;
    nested.insert(QStringLiteral("flag"), true);
    return {
        {QStringLiteral("text"), QStringLiteral("Grüße \"quoted\" & <tag>")},
        {QStringLiteral("negative"), qint64(-42)},
        {QStringLiteral("big"), qint64(4294967297LL)},
        {QStringLiteral("real"), 1.5},
        {QStringLiteral("bytes"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("date"), QDateTime(QDate(2024, 5, 17), QTime(10, 17, 39), QTimeZone::utc())},
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), nested}},
    };
}


TEST(PlistFile, RoundTripsEveryKindInBothForms)
{
    for (auto format : {PlistFile::Format::Xml, PlistFile::Format::Binary}) {
        SCOPED_TRACE(format == PlistFile::Format::Xml ? "xml" : "binary");
        const QString path = TestEnvironment::makeTempFolder() + QStringLiteral("/values.plist");
        ASSERT_TRUE(PlistFile::write(path, sampleMap(), format));
        const QVariantMap back = PlistFile::read(path).toMap();
        const QVariantMap expected = sampleMap();
        EXPECT_EQ(back.value(QStringLiteral("text")).toString(), expected.value(QStringLiteral("text")).toString());
        EXPECT_EQ(back.value(QStringLiteral("negative")).toLongLong(), -42);
        EXPECT_EQ(back.value(QStringLiteral("big")).toLongLong(), 4294967297LL);
        EXPECT_DOUBLE_EQ(back.value(QStringLiteral("real")).toDouble(), 1.5);
        EXPECT_EQ(back.value(QStringLiteral("bytes")).toByteArray(), QByteArray("\x00\x01\xff", 3));
        EXPECT_EQ(back.value(QStringLiteral("date")).toDateTime(), expected.value(QStringLiteral("date")).toDateTime());
        const QVariantList list = back.value(QStringLiteral("list")).toList();
        ASSERT_EQ(list.size(), 3);
        EXPECT_EQ(list.at(1).toString(), QStringLiteral("two"));
        EXPECT_TRUE(list.at(2).toMap().value(QStringLiteral("flag")).toBool());
    }
}

TEST(PlistFile, XmlRealsIgnoreTheCLocale)
{
    // Under a comma-decimal locale a real must still be written with a point.
    const QByteArray xml = PlistFile::toData(QVariantMap{{QStringLiteral("r"), 0.25}});
    EXPECT_TRUE(xml.contains("<real>0.25")) << xml.constData();
    EXPECT_DOUBLE_EQ(PlistFile::fromData(xml).toMap().value(QStringLiteral("r")).toDouble(), 0.25);
}

// A binary plist of arrays only: object i holds references to the objects
// listed for it; object 0 is the top.
QByteArray binaryArrays(const std::vector<std::vector<quint32>>& objects)
{
    const auto bigEndian = [](QByteArray& out, quint64 value, int width) {
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xFF));
    };
    QByteArray out("bplist00");
    std::vector<quint64> offsets;
    for (const auto& refs : objects) {
        offsets.push_back(quint64(out.size()));
        if (refs.size() < 15) {
            out.append(char(0xA0 | refs.size()));
        } else {
            out.append(char(0xAF));
            out.append(char(0x12));
            bigEndian(out, refs.size(), 4);
        }
        for (const quint32 ref : refs)
            bigEndian(out, ref, 4);
    }
    const quint64 table = quint64(out.size());
    for (const quint64 offset : offsets)
        bigEndian(out, offset, 4);
    out.append(QByteArray(6, '\0'));
    out.append(char(4)); // offset width
    out.append(char(4)); // reference width
    bigEndian(out, objects.size(), 8);
    bigEndian(out, 0, 8);
    bigEndian(out, table, 8);
    return out;
}

// Arrays nested `levels` deep, the innermost one empty.
QByteArray nestedBinaryArrays(int levels)
{
    std::vector<std::vector<quint32>> objects;
    objects.resize(size_t(levels));
    for (int i = 0; i + 1 < levels; ++i)
        objects[size_t(i)] = {quint32(i + 1)};
    return binaryArrays(objects);
}

// Arrays nested `levels` deep in XML, the innermost holding a string;
// without their closing tags when `closed` is false.
QByteArray nestedXmlArrays(int levels, bool closed = true)
{
    QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">");
    xml.append(QByteArray("<array>").repeated(levels - 1));
    xml.append("<string>deep</string>");
    if (closed)
        xml.append(QByteArray("</array>").repeated(levels - 1)).append("</plist>\n");
    return xml;
}

} // namespace

TEST(PlistFile, RejectsWhatIsNotAPlist)
{
    const QByteArray good = PlistFile::toData(sampleMap());
    const QByteArray goodBinary = PlistFile::toData(sampleMap(), PlistFile::Format::Binary);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text", QByteArray("not a plist")},
        {"nothing", QByteArray()},
        {"truncated XML", good.left(good.size() / 2)},
        {"truncated binary", goodBinary.left(goodBinary.size() - 10)},
        {"binary trailer pointing outside", goodBinary.left(goodBinary.size() - 8) + QByteArray(8, '\xff')},
        {"an array that holds itself", binaryArrays({{0}})},
        {"a reference to no object", binaryArrays({{7}})},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        PlistFile::Problem problem = PlistFile::Problem::None;
        EXPECT_FALSE(PlistFile::fromData(row.bytes, &problem).isValid());
        EXPECT_EQ(problem, PlistFile::Problem::NotAPlist);
    }
    PlistFile::Problem problem = PlistFile::Problem::None;
    EXPECT_FALSE(PlistFile::read(TestEnvironment::home() + QStringLiteral("/missing.plist"), &problem).isValid());
    EXPECT_EQ(problem, PlistFile::Problem::Unreadable);
}

// Hostile lists are refused before they are parsed: nothing recurses once
// per level of a file, and nothing unfolds a small file into a huge one.
TEST(PlistFile, RefusesListsBeyondItsLimits)
{
    // A binary list of 41 arrays, each holding the next one twice: 2^40 values.
    std::vector<std::vector<quint32>> doubling(41);
    for (quint32 i = 0; i < 40; ++i)
        doubling[i] = {i + 1, i + 1};
    const struct {
        const char* name;
        QByteArray bytes;
        PlistFile::Problem problem;
    } cases[] = {
        {"XML 100,000 levels deep", nestedXmlArrays(100'000), PlistFile::Problem::TooDeep},
        {"XML a million levels deep, never closed", nestedXmlArrays(1'000'000, false), PlistFile::Problem::TooDeep},
        {"binary 100,000 levels deep", nestedBinaryArrays(100'000), PlistFile::Problem::TooDeep},
        {"XML one level too deep", nestedXmlArrays(PlistFile::kMaxDepth + 1), PlistFile::Problem::TooDeep},
        {"binary one level too deep", nestedBinaryArrays(PlistFile::kMaxDepth + 1), PlistFile::Problem::TooDeep},
        {"binary shared values unfolding past the limit", binaryArrays(doubling), PlistFile::Problem::TooLarge},
        {"larger than the limit", QByteArray("<plist><string>") + QByteArray(PlistFile::kMaxBytes, 'x') + "</string></plist>",
         PlistFile::Problem::TooLarge},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        PlistFile::Problem problem = PlistFile::Problem::None;
        EXPECT_FALSE(PlistFile::fromData(row.bytes, &problem).isValid());
        EXPECT_EQ(problem, row.problem);
    }

    // At the limit the lists read.
    QVariant value = PlistFile::fromData(nestedXmlArrays(PlistFile::kMaxDepth));
    for (int level = 1; level < PlistFile::kMaxDepth; ++level)
        value = value.toList().value(0);
    EXPECT_EQ(value.toString(), QStringLiteral("deep"));
    EXPECT_EQ(PlistFile::fromData(nestedBinaryArrays(PlistFile::kMaxDepth)).typeId(), QMetaType::QVariantList);
    std::vector<std::vector<quint32>> shared(11);
    for (quint32 i = 0; i < 10; ++i)
        shared[i] = {i + 1, i + 1};
    EXPECT_EQ(PlistFile::fromData(binaryArrays(shared)).toList().size(), 2) << "1,024 leaves from 11 objects";

    // A file over the limit is refused without being read.
    const QString path = TestEnvironment::makeTempFolder() + QStringLiteral("/huge.plist");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(200 * 1024 * 1024));
    file.close();
    PlistFile::Problem problem = PlistFile::Problem::None;
    EXPECT_FALSE(PlistFile::read(path, &problem).isValid());
    EXPECT_EQ(problem, PlistFile::Problem::TooLarge);
}
