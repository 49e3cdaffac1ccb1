#include "ClipStoreFixture.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

namespace {

qint64 addFormat(ClipFormats& formats, const char* id, double fps)
{
    formats.nuInstance();
    formats.setFormat_id_str(QString::fromLatin1(id));
    formats.setFps(fps);
    formats.setAttribsDict({{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("frameDuration"), QStringLiteral("1001/30000s")}});
    formats.save();
    return formats.pk();
}

} // namespace

class ClipFormatsTest : public ClipStoreTest
{
};

TEST_F(ClipFormatsTest, AnswersTheRateOfTheOldestFormatWithAnID)
{
    ClipFormats& formats = *app.formats;
    const qint64 first = addFormat(formats, "r1", 29.97);
    addFormat(formats, "r1", 25);
    EXPECT_EQ(formats.fpsForFormatIDstr(QStringLiteral("r1")), double(29.97f));
    EXPECT_EQ(formats.fpsForFormatIDstr(QStringLiteral("r7")), 30);
    EXPECT_EQ(formats.fpsForFormatIDstr(QStringLiteral("r1' OR '1' = '1")), 30);

    formats.openWithIntegerID(first);
    EXPECT_EQ(formats.fps(), 29.97);
    EXPECT_EQ(formats.attribsDict().value(QStringLiteral("frameDuration")).toString(), QStringLiteral("1001/30000s"));
    formats.setFps(23.976);
    formats.save();
    EXPECT_EQ(formats.pk(), first);
    EXPECT_EQ(formats.count(), 2u);
    EXPECT_EQ(formats.fpsForFormatIDstr(QStringLiteral("r1")), double(23.976f));
}

TEST_F(ClipFormatsTest, FormatsWithoutARateTakeTheSmallestValidOne)
{
    ClipFormats& formats = *app.formats;
    const qint64 zero = addFormat(formats, "r1", 0);
    addFormat(formats, "r2", 50);
    addFormat(formats, "r3", 24);
    EXPECT_EQ(formats.firstValidFps(), 24);
    formats.sanityCheckData();
    formats.openWithIntegerID(zero);
    EXPECT_EQ(formats.fps(), 24);

    // Without any valid rate the rows stay as they are.
    formats.deleteAllAndVacuum(false);
    const qint64 lone = addFormat(formats, "r1", 0);
    EXPECT_EQ(formats.firstValidFps(), 0);
    formats.sanityCheckData();
    formats.openWithIntegerID(lone);
    EXPECT_EQ(formats.fps(), 0);
}
