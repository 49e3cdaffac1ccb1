#include "PlistFile.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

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
} // namespace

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

TEST(PlistFile, RejectsWhatIsNotAPlist)
{
    EXPECT_FALSE(PlistFile::fromData(QByteArray("not a plist")).isValid());
    EXPECT_FALSE(PlistFile::fromData(QByteArray()).isValid());
    EXPECT_FALSE(PlistFile::read(TestEnvironment::home() + QStringLiteral("/missing.plist")).isValid());
}
