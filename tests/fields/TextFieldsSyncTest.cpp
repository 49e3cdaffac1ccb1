// The companion link's field commands and sync list, read back the way the
// peer reads them: the code names the field, "<^>" separates the values, and
// inside a script-camera value "<_>" separates the cameras.

#include "TextFieldsFixture.h"

namespace {

const QString kSeparator = QStringLiteral("<^>");

struct Decoded {
    QString field;
    QStringList values;
};

Decoded decode(TextFields& fields, const QString& command)
{
    return {fields.fieldNameForMCP(command.left(3)), command.mid(3).split(kSeparator)};
}

QStringList codesOf(const QStringList& entries)
{
    QStringList codes;
    for (const QString& entry : entries)
        codes << entry.left(3);
    return codes;
}

QStringList numbered(const char* prefix, int count)
{
    QStringList codes;
    for (int i = 1; i <= count; ++i)
        codes << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 2, 10, QLatin1Char('0'));
    return codes;
}

} // namespace

TEST_F(TextFieldsFixture, CommandCodesAndFieldNames)
{
    EXPECT_EQ(m_fields->fieldNameForMCP(QStringLiteral("SCN")), QStringLiteral("Scene"));
    for (const char* code : {"SC", "SCNX", "", "QQQ", "a'b"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(m_fields->fieldNameForMCP(QString::fromLatin1(code)), QString());
    }
    EXPECT_EQ(m_fields->mcpForFieldName(QStringLiteral("Take")), QStringLiteral("TAK"));
    EXPECT_EQ(m_fields->mcpForFieldName(QStringLiteral("NoSuchField")), QString());

    // An alias sends as the field it stands for.
    m_fields->linkAliasFieldToFieldNamed(QStringLiteral("Alias1"), QStringLiteral("Take"));
    m_fields->saveTextForFieldNamed(QStringLiteral("14"), QStringLiteral("Take"));
    EXPECT_EQ(m_fields->mcpForFieldName(QStringLiteral("Alias1")), QStringLiteral("TAK"));
    EXPECT_EQ(m_fields->wifiCommandAndDataForFieldName(QStringLiteral("Alias1")), QStringLiteral("TAK14"));

    // A field without a code sends its data alone.
    sql(QStringLiteral("UPDATE textfields SET mcp = NULL WHERE name = 'Director'"));
    m_fields->saveTextForFieldNamed(QStringLiteral("Zoë Ødegård"), QStringLiteral("Director"));
    EXPECT_EQ(m_fields->wifiCommandAndDataForFieldName(QStringLiteral("Director")), QStringLiteral("Zoë Ødegård"));
}

TEST_F(TextFieldsFixture, FieldCommandsReadBackToTheirValues)
{
    sql(QStringLiteral("UPDATE textfields SET input_style = 'F_Sequential', fieldtext = 'Ä001', fieldsubtext = 'Ä:001' "
                       "WHERE name = 'Filename'"));
    sql(QStringLiteral("UPDATE textfields SET label = 'B', label_default = '1A4692', input_style = '1', "
                       "addl_styles = '418', flags = '1', fieldtext = 'Rolle 7', fieldsubtext = 'Q', "
                       "textList = 'José <Ü> Ñ', valuesList = '名前 cam' WHERE name = 'MultiCam02'"));
    sql(QStringLiteral("UPDATE textfields SET flags = '1', fieldtext = 'Boom – Ω', fieldsubtext = 'lav', "
                       "textList = 'E4D81D' WHERE name = 'SoundTrack03'"));
    sql(QStringLiteral("UPDATE textfields SET label = 'Rolle ü', fieldtext = 'R1<^>R2<^><^>Ж4' "
                       "WHERE name = 'ScriptCameraRoll'"));
    m_fields->saveTextForFieldNamed(QStringLiteral("Ünïcödé 🎬"), QStringLiteral("Director"));

    struct Case {
        const char* field;
        QStringList values;
    };
    const Case cases[] = {
        {"Director", {QStringLiteral("Ünïcödé 🎬")}},
        {"Filename", {QStringLiteral("F_Sequential"), QStringLiteral("Ä001"), QStringLiteral("Ä:001")}},
        // Eight camera values; the script letter "Q" is not among them.
        {"MultiCam02",
         {QStringLiteral("B"), QStringLiteral("1A4692"), QStringLiteral("1"), QStringLiteral("418"), QStringLiteral("1"),
          QStringLiteral("Rolle 7"), QStringLiteral("José <Ü> Ñ"), QStringLiteral("名前 cam")}},
        // Sent alone, a track carries its colour as a fourth value.
        {"SoundTrack03",
         {QStringLiteral("1"), QStringLiteral("Boom – Ω"), QStringLiteral("lav"), QStringLiteral("E4D81D")}},
        // The prefix row begins like a track and sends as one.
        {"SoundTrackPrefix", {QString(), QStringLiteral("Trk"), QString(), QString()}},
        // The per-camera values stay one value, joined by "<_>".
        {"ScriptCameraRoll", {QStringLiteral("Rolle ü"), QStringLiteral("R1<_>R2<_><_>Ж4")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const QString field = QString::fromLatin1(c.field);
        const Decoded decoded = decode(*m_fields, m_fields->wifiCommandAndDataForFieldName(field));
        EXPECT_EQ(decoded.field, field);
        EXPECT_EQ(decoded.values, c.values);
    }
    const Decoded script = decode(*m_fields, m_fields->wifiCommandAndDataForFieldName(QStringLiteral("ScriptCameraRoll")));
    EXPECT_EQ(script.values.value(1).split(QStringLiteral("<_>")),
              (QStringList{QStringLiteral("R1"), QStringLiteral("R2"), QString(), QStringLiteral("Ж4")}));

    // The filename form is asked for by name, whatever the field.
    EXPECT_EQ(m_fields->wifiFilenameDataForFieldName(QStringLiteral("Director")),
              QStringLiteral("ABC<^>Ünïcödé 🎬<^>"));
    // A camera without a row sends the values of a new row.
    EXPECT_EQ(m_fields->wifiDataForFieldName(QStringLiteral("MultiCam99")), QStringLiteral("<^><^>ABC<^><^><^><^><^>"));
}

TEST_F(TextFieldsFixture, SyncListGroupsInOrder)
{
    // A general field with "file" in its name in any case stays out.
    sql(QStringLiteral("INSERT INTO textfields (category, name, label, label_default, input_style, fieldtext, mcp) "
                       "VALUES ('Slate', 'slateLogofile', 'Logo', 'Logo', 'ABC', 'logo.png', 'LGF')"));
    sql(QStringLiteral("UPDATE textfields SET fieldtext = 'Ünïcödé' WHERE name = 'Production'"));
    sql(QStringLiteral("UPDATE textfields SET flags = '1', fieldtext = 'Boom', fieldsubtext = 'lav' "
                       "WHERE name = 'SoundTrack03'"));

    // As this application runs it: sound and cameras on, script off.
    m_fields->setHasSoundPlugin(true);
    m_fields->setHasMultiCamPlugin(true);
    const QStringList entries = m_fields->wifiSyncData();
    const QStringList codes = codesOf(entries);
    const qsizetype generalCount = codes.indexOf(QStringLiteral("T01"));
    ASSERT_GT(generalCount, 0);

    const QStringList general = codes.mid(0, generalCount);
    EXPECT_EQ(entries.first(), QStringLiteral("PRDÜnïcödé"));
    EXPECT_TRUE(general.contains(QStringLiteral("SCN")));
    for (const char* absent : {"EPI", "S01", "S32", "LGF", "PFN", "FMC", "FIL", "C01", "F01", "T01", "TPX", "S34"}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(general.contains(QString::fromLatin1(absent)));
    }

    QStringList rest = numbered("T", 48);
    rest << QStringLiteral("FIL") << numbered("F", 26) << QStringLiteral("SF1") << QStringLiteral("SF2");
    rest << numbered("C", 26) << numbered("F", 26);
    EXPECT_EQ(codes.mid(generalCount), rest);

    // In the list a track has three values, without its colour.
    EXPECT_TRUE(entries.contains(QStringLiteral("T031<^>Boom<^>lav")));
    // A camera's list entry is its field command.
    EXPECT_TRUE(entries.contains(m_fields->wifiCommandAndDataForFieldName(QStringLiteral("MultiCam02"))));
    EXPECT_EQ(m_fields->wifiSyncDataForMultiCams().size(), 26);
    EXPECT_TRUE(m_fields->wifiSyncDataForScriptCameras().isEmpty());

    // A NULL column empties its entry, which keeps its place.
    const qsizetype take = codes.indexOf(QStringLiteral("TAK"));
    sql(QStringLiteral("UPDATE textfields SET fieldtext = NULL WHERE name = 'Take'"));
    const QStringList withNull = m_fields->wifiSyncData();
    ASSERT_EQ(withNull.size(), entries.size());
    EXPECT_EQ(withNull.at(take), QString());
}

TEST_F(TextFieldsFixture, SyncListFollowsTheOptions)
{
    sql(QStringLiteral("UPDATE textfields SET label = 'Rolle', fieldtext = 'R1<^>R2' WHERE name = 'ScriptCameraRoll'"));

    // Nothing on: the general fields and the picture file name only.
    QStringList codes = codesOf(m_fields->wifiSyncData());
    EXPECT_EQ(codes.last(), QStringLiteral("FIL"));
    EXPECT_EQ(codes.count(QStringLiteral("FIL")), 1);
    EXPECT_TRUE(m_fields->wifiSyncDataForMultiCams().isEmpty());
    for (const char* absent : {"T01", "SF1", "C01", "F01", "S01", "S34"}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(codes.contains(QString::fromLatin1(absent)));
    }

    // The script option adds its fields and, last, the script cameras
    // except the camera index and notes.
    m_fields->setHasScriptPlugin(true);
    const QStringList entries = m_fields->wifiSyncData();
    codes = codesOf(entries);
    EXPECT_TRUE(codes.contains(QStringLiteral("S01")));
    const QStringList scriptCameras = m_fields->wifiSyncDataForScriptCameras();
    EXPECT_EQ(scriptCameras.size(), 12);
    EXPECT_EQ(entries.mid(entries.size() - scriptCameras.size()), scriptCameras);
    EXPECT_TRUE(scriptCameras.contains(QStringLiteral("S34Rolle<^>R1<_>R2")));
    EXPECT_FALSE(codesOf(scriptCameras).contains(QStringLiteral("S32")));
    EXPECT_FALSE(codesOf(scriptCameras).contains(QStringLiteral("S33")));
    EXPECT_EQ(codes.count(QStringLiteral("S34")), 1);
}
