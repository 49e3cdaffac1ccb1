// Composed file names: composing from a style's elements, stepping,
// replacing one element, giving a field a style and the legacy conversion.

#include "TextFieldsFixture.h"

#include <QDate>

namespace {

// Adds styles straight to the two style tables and reads back the two columns that a composed name
// occupies.
class TextFieldsFilenamesTest : public TextFieldsFixture
{
protected:
    void SetUp() override
    {
        TextFieldsFixture::SetUp();
        // The index counts from 0, so each test starts on camera 1 unless it moves on itself.
        m_prefs.setScriptCameraScrollIndex(0);
    }

    // A style of the category with elements {kind, data, padstring, padlength}.
    void addStyle(const QString& name, const QString& category, const QList<QStringList>& elements)
    {
        sql(QStringLiteral("INSERT INTO filename_styles (category, name, readonly) VALUES ('%1', '%2', 0)")
                .arg(category, name));
        // The elements need the key of the style just inserted. Taking the highest key works
        // because the new row has the largest one.
        const QString styleID = value(QStringLiteral("SELECT max(pk) FROM filename_styles"));
        // The list order becomes userSort, counted from 0, and so the order of the parts in the
        // composed name.
        int position = 0;
        // The position is filled in first, and the five strings then go in with one call. That
        // single pass keeps a percent sign inside an element's data from being taken for another
        // placeholder. The kind and padlength are not quoted in the statement, so they have to be
        // numbers.
        for (const QStringList& element : elements)
            sql(QStringLiteral("INSERT INTO filename_elements (userSort, style_id, kind, data, padstring, padlength, "
                               "readonly) VALUES (%1, %2, %3, '%4', '%5', %6, 0)")
                    .arg(position++)
                    .arg(styleID, element.at(0), element.at(1), element.at(2), element.at(3)));
    }

    // Counter from 1 padded to three digits, "_", and the scene.
    void addTakeStyle()
    {
        // The kind decides how data is read: 0 is fixed text, 1 a counter with its start value, 2
        // the name of a field to look up. A padlength of 2 gives three digits because it is the
        // number of pads put before a one-digit value.
        addStyle(QStringLiteral("Take Style"), QStringLiteral("camera"),
                 {{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2")},
                  {QStringLiteral("0"), QStringLiteral("_"), QStringLiteral("0"), QStringLiteral("0")},
                  {QStringLiteral("2"), QStringLiteral("Scene"), QStringLiteral(""), QStringLiteral("0")}});
    }

    // The parts are kept apart with colons, as in 001:_:12A, so one of them can be stepped or
    // replaced. The text column below holds the same parts run together.
    QString subtext(const QString& field) { return stored(QStringLiteral("fieldsubtext"), field); }
    QString text(const QString& field) { return stored(QStringLiteral("fieldtext"), field); }
};

} // namespace

// The width is the number of pads for a one-character value, and each further character takes one
// away: "5" gets two, "12" one, "123" and longer none. The pad is repeated whole, so "ab" twice
// before 7 gives "abab7". An empty value stays empty, and an empty pad or a width of 0 changes
// nothing.
TEST(ComposedFilenames, PadRule)
{
    struct Case {
        const char* value;
        const char* pad;
        qint64 width;
        const char* expected;
    } const cases[] = {
        {"5", "0", 2, "005"}, {"12", "0", 2, "012"}, {"123", "0", 2, "123"}, {"1234", "0", 2, "1234"},
        {"", "0", 2, ""},     {"7", "", 2, "7"},     {"7", "0", 0, "7"},     {"7", "ab", 2, "abab7"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(TextFields::stringPaddedWithStrToLength(QString::fromLatin1(row.value), QString::fromLatin1(row.pad),
                                                         row.width),
                  QString::fromLatin1(row.expected));
    }
}

TEST_F(TextFieldsFilenamesTest, ComposesAndStepsCounters)
{
    addTakeStyle();
    // The scene has to be saved first, because giving the field a style composes the name at once
    // from the current scene.
    m_fields->saveTextForFieldNamed(QStringLiteral("12A"), QStringLiteral("Scene"));
    // The prefix F_ marks a composed style; the rest is its name in the style table.
    m_fields->saveFilenameStyleInputStyleForFieldNamed(QStringLiteral("F_Take Style"), QStringLiteral("Filename"));
    EXPECT_EQ(stored(QStringLiteral("input_style"), QStringLiteral("Filename")), QStringLiteral("F_Take Style"));
    EXPECT_EQ(subtext(QStringLiteral("Filename")), QStringLiteral("001:_:12A"));
    EXPECT_EQ(text(QStringLiteral("Filename")), QStringLiteral("001_12A"));

    m_fields->incrementFilenameForBaseByAmount(QStringLiteral("Filename"), 1);
    EXPECT_EQ(subtext(QStringLiteral("Filename")), QStringLiteral("002:_:12A"));
    // A counter stops at zero: 2 minus 5 would be -3, but the stored part is 000.
    m_fields->incrementFilenameForBaseByAmount(QStringLiteral("Filename"), -5);
    EXPECT_EQ(subtext(QStringLiteral("Filename")), QStringLiteral("000:_:12A"));
    EXPECT_EQ(text(QStringLiteral("Filename")), QStringLiteral("000_12A"));

    // A changed text element stays through steps; the data field is read afresh.
    m_fields->saveFilenameElementDataAtIndexForFieldNamed(QStringLiteral("-"), 1, QStringLiteral("Filename"));
    // The value is given without padding, and the element's own pad rule turns it into 007.
    m_fields->saveFilenameElementDataAtIndexForFieldNamed(QStringLiteral("7"), 0, QStringLiteral("Filename"));
    EXPECT_EQ(subtext(QStringLiteral("Filename")), QStringLiteral("007:-:12A")) << "the counter is padded";
    m_fields->saveTextForFieldNamed(QStringLiteral("14"), QStringLiteral("Scene"));
    m_fields->incrementFilenameForBaseByAmount(QStringLiteral("Filename"), 1);
    // One step shows three behaviours: the counter goes from 7 to 8, the typed "-" is kept
    // although the style says "_", and the scene is looked up again and becomes 14.
    EXPECT_EQ(subtext(QStringLiteral("Filename")), QStringLiteral("008:-:14"));
    EXPECT_EQ(m_fields->filenameElementDataAtIndexForFieldNamed(1, QStringLiteral("Filename")), QStringLiteral("-"));
    // The style has three elements, so index 3 is past the end. Reading there gives an empty
    // string and writing there changes nothing.
    EXPECT_EQ(m_fields->filenameElementDataAtIndexForFieldNamed(3, QStringLiteral("Filename")), QString());
    m_fields->saveFilenameElementDataAtIndexForFieldNamed(QStringLiteral("x"), 3, QStringLiteral("Filename"));
    EXPECT_EQ(subtext(QStringLiteral("Filename")), QStringLiteral("008:-:14"));

    // Parts that no longer fit the style start again from its default.
    sql(QStringLiteral("UPDATE textfields SET fieldsubtext = '008:-:14:extra' WHERE name = 'Filename'"));
    m_fields->incrementFilenameForBaseByAmount(QStringLiteral("Filename"), 1);
    // The fourth part does not match the three elements, so the stored parts are dropped. The
    // counter restarts at the style's 1 and is then stepped to 2, and "_" replaces the typed "-".
    EXPECT_EQ(subtext(QStringLiteral("Filename")), QStringLiteral("002:_:14"));

    // A field with a plain style is never composed.
    m_fields->incrementFilenameForBaseByAmount(QStringLiteral("PlayFileName"), 1);
    EXPECT_EQ(subtext(QStringLiteral("PlayFileName")), QString());
    // Prefix, root and suffix are ignored for a field with a composed style, since its text has to
    // agree with its parts. PlayFileName has a plain style and takes the three joined together.
    m_fields->saveFilenameForBasePrefixRootSuffix(QStringLiteral("Filename"), QStringLiteral("A"), QStringLiteral("B"),
                                                  QStringLiteral("C"));
    EXPECT_EQ(text(QStringLiteral("Filename")), QStringLiteral("002_14"));
    m_fields->saveFilenameForBasePrefixRootSuffix(QStringLiteral("PlayFileName"), QStringLiteral("A"),
                                                  QStringLiteral("B"), QStringLiteral("C"));
    EXPECT_EQ(text(QStringLiteral("PlayFileName")), QStringLiteral("ABC"));
}

TEST_F(TextFieldsFilenamesTest, DataFieldValues)
{
    // Gives the general rows and the row of camera 1 different values, so each result below shows
    // which row it came from.
    sql(QStringLiteral("UPDATE textfields SET fieldtext = 'Alpha' WHERE name = 'Cam'"));
    sql(QStringLiteral("UPDATE textfields SET label = 'Red One', fieldtext = 'R7' WHERE name = 'MultiCam01'"));
    sql(QStringLiteral("UPDATE textfields SET fieldtext = 'A004' WHERE name = 'Roll'"));
    // The general camera field contributes only its first letter, so "Alpha" becomes "A".
    EXPECT_EQ(m_fields->stringForFilenameDataFieldName(QStringLiteral("Filename"), QStringLiteral("Cam")),
              QStringLiteral("A"));
    // A MultiFile field reads the camera row with the same number, and takes that camera's label
    // whole.
    EXPECT_EQ(m_fields->stringForFilenameDataFieldName(QStringLiteral("MultiFile01"), QStringLiteral("Cam")),
              QStringLiteral("Red One"));
    EXPECT_EQ(m_fields->stringForFilenameDataFieldName(QStringLiteral("Filename"), QStringLiteral("Roll")),
              QStringLiteral("A004"));
    // The roll also comes from the matching camera row, so it is R7 and not the A004 of the
    // general field.
    EXPECT_EQ(m_fields->stringForFilenameDataFieldName(QStringLiteral("MultiFile01"), QStringLiteral("Roll")),
              QStringLiteral("R7"));
    // One ScriptCameraFilename field serves all the cameras, so camera and roll are given as
    // placeholders here and filled in per camera when the text is composed.
    EXPECT_EQ(m_fields->stringForFilenameDataFieldName(QStringLiteral("ScriptCameraFilename"), QStringLiteral("Cam")),
              QStringLiteral("_C_A_M_"));
    EXPECT_EQ(m_fields->stringForFilenameDataFieldName(QStringLiteral("ScriptCameraFilename"), QStringLiteral("Roll")),
              QStringLiteral("_R_O_L_L_"));
    EXPECT_EQ(m_fields->stringForFilenameDataFieldName(QStringLiteral("Filename"), QStringLiteral("Date")),
              QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(m_fields->stringForFilenameDataFieldName(QStringLiteral("Filename"), QStringLiteral("DateYYYY")),
              QDate::currentDate().toString(QStringLiteral("yyyy")));

    // The episode is found through the project whose production equals the text of the Production
    // field, so both are needed before the lookup. Either spelling of the name works.
    sql(QStringLiteral("INSERT INTO projects (production, episode) VALUES ('Harbour', '7')"));
    m_fields->saveTextForFieldNamed(QStringLiteral("Harbour"), QStringLiteral("Production"));
    EXPECT_EQ(m_fields->stringForFilenameDataFieldName(QStringLiteral("Filename"), QStringLiteral("episode")),
              QStringLiteral("7"));
    EXPECT_EQ(m_fields->stringForFilenameDataFieldName(QStringLiteral("Filename"), QStringLiteral("Episode")),
              QStringLiteral("7"));

    // The preview reads the script camera's own letter and roll.
    addStyle(QStringLiteral("Cam Roll"), QStringLiteral("camera"),
             {{QStringLiteral("2"), QStringLiteral("Cam"), QStringLiteral(""), QStringLiteral("0")},
              {QStringLiteral("2"), QStringLiteral("Roll"), QStringLiteral(""), QStringLiteral("0")}});
    // "A" followed by "A004": the placeholders are resolved in a preview, and the roll is not the
    // R7 of the camera 1 row.
    EXPECT_EQ(m_fields->sampleStringForFilenameStyleCategory(QStringLiteral("ScriptCameraFilename"),
                                                             QStringLiteral("Cam Roll"), QStringLiteral("camera")),
              QStringLiteral("AA004"));
    // An unknown name and a null one both give the prompt, so a list always has something to show.
    EXPECT_EQ(m_fields->guiStrForFilenameDataFieldName(QStringLiteral("Nonsense")), QStringLiteral("Choose Data"));
    EXPECT_EQ(m_fields->guiStrForFilenameDataFieldName(QString()), QStringLiteral("Choose Data"));
}

TEST_F(TextFieldsFilenamesTest, StylesOfTheOtherCategoryOrWithoutElements)
{
    addStyle(QStringLiteral("Sound Only"), QStringLiteral("sound"),
             {{QStringLiteral("0"), QStringLiteral("S"), QStringLiteral("0"), QStringLiteral("0")}});
    m_fields->saveTextForFieldNamed(QStringLiteral("old"), QStringLiteral("Filename"));
    // A style is looked up within the category of the field. The sound style is not found for a
    // camera field, so the field falls back to the plain style ABC and loses its old text as well
    // as its parts.
    m_fields->saveFilenameStyleInputStyleForFieldNamed(QStringLiteral("F_Sound Only"), QStringLiteral("Filename"));
    EXPECT_EQ(stored(QStringLiteral("input_style"), QStringLiteral("Filename")), QStringLiteral("ABC"));
    EXPECT_EQ(subtext(QStringLiteral("Filename")), QString());
    EXPECT_EQ(text(QStringLiteral("Filename")), QString());

    m_fields->saveFilenameStyleInputStyleForFieldNamed(QStringLiteral("F_Sound Only"), QStringLiteral("SoundFileOne"));
    EXPECT_EQ(text(QStringLiteral("SoundFileOne")), QStringLiteral("S"));
    EXPECT_EQ(m_fields->filenameInputStyleIDforFieldNamed(QStringLiteral("SoundFileOne")),
              m_fields->idForInputStyleNamedInCategory(QStringLiteral("F_Sound Only"), QStringLiteral("sound")));
    // After the fallback the field has a plain style, which has no id in the style table; the
    // special not-found value stands for that.
    EXPECT_EQ(m_fields->filenameInputStyleIDforFieldNamed(QStringLiteral("Filename")),
              TextFields::filenameStyleNotFound());
    EXPECT_FALSE(m_fields->canClearFilenameFieldNamed(QStringLiteral("SoundFileOne")));

    // A style whose elements are gone steps to nothing and stores nothing.
    addStyle(QStringLiteral("Hollow"), QStringLiteral("camera"), {});
    // Sets the style by SQL because saving it through the object would compose at once and
    // overwrite the parts this check needs to find intact.
    sql(QStringLiteral("UPDATE textfields SET input_style = 'F_Hollow', fieldsubtext = 'keep' WHERE name = "
                       "'ScriptCameraFilename'"));
    m_fields->incrementFilenameForBaseByAmount(QStringLiteral("ScriptCameraFilename"), 1);
    EXPECT_EQ(subtext(QStringLiteral("ScriptCameraFilename")), QStringLiteral("keep"));

    // A plain style keeps the text and drops the composed parts.
    m_fields->saveFilenameStyleInputStyleForFieldNamed(QStringLiteral("ABC"), QStringLiteral("SoundFileOne"));
    EXPECT_EQ(stored(QStringLiteral("input_style"), QStringLiteral("SoundFileOne")), QStringLiteral("ABC"));
    EXPECT_EQ(subtext(QStringLiteral("SoundFileOne")), QString());
    // The last composed text survives the change to a plain style, in contrast to the rejected
    // sound style above, which emptied it.
    EXPECT_EQ(text(QStringLiteral("SoundFileOne")), QStringLiteral("S"));
}

TEST_F(TextFieldsFilenamesTest, ScriptCameraFieldComposesPerCamera)
{
    addStyle(QStringLiteral("Letter Take"), QStringLiteral("camera"),
             {{QStringLiteral("2"), QStringLiteral("Cam"), QStringLiteral(""), QStringLiteral("0")},
              {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")}});
    // This column holds the script letter on a camera row, so camera 2 now composes with Q in
    // place of its default B.
    sql(QStringLiteral("UPDATE textfields SET fieldsubtext = 'Q' WHERE name = 'MultiCam02'"));
    m_fields->saveFilenameStyleInputStyleForFieldNamed(QStringLiteral("F_Letter Take"),
                                                       QStringLiteral("ScriptCameraFilename"));
    // The one field holds an entry for each of the 26 cameras, in camera order, separated by this
    // marker. Parts and texts are split alike, so the same index means the same camera in both.
    const QStringList subtexts = subtext(QStringLiteral("ScriptCameraFilename")).split(QStringLiteral("<^>"));
    const QStringList texts = text(QStringLiteral("ScriptCameraFilename")).split(QStringLiteral("<^>"));
    ASSERT_EQ(subtexts.size(), 26);
    ASSERT_EQ(texts.size(), 26);
    // The parts keep the placeholder instead of a letter, which is why the entries for all cameras
    // start out equal. The counter has a padlength of 1, hence two digits.
    EXPECT_EQ(subtexts.first(), QStringLiteral("_C_A_M_:01"));
    EXPECT_EQ(subtexts.last(), subtexts.first());
    EXPECT_EQ(texts.at(0), QStringLiteral("A01"));
    // Only the finished text has the letter filled in, from each camera's own row.
    EXPECT_EQ(texts.at(1), QStringLiteral("Q01"));
    EXPECT_EQ(texts.at(25), QStringLiteral("Z01"));

    // A swipe steps the current camera only.
    m_prefs.setScriptCameraScrollIndex(1);
    // The suffix _Swipe addresses the same stored field but limits the step to the camera at the
    // scroll index. Index 1 is camera 2, so Q01 becomes Q02 while its neighbours keep 01.
    m_fields->incrementFilenameForBaseByAmount(QStringLiteral("ScriptCameraFilename_Swipe"), 1);
    EXPECT_EQ(text(QStringLiteral("ScriptCameraFilename")).split(QStringLiteral("<^>")).mid(0, 3),
              (QStringList{QStringLiteral("A01"), QStringLiteral("Q02"), QStringLiteral("C01")}));
    // Reading the parts by field name returns the entry of the current camera, not the joined list
    // of 26.
    EXPECT_EQ(m_fields->filenameSubtextForFieldNamed(QStringLiteral("ScriptCameraFilename")),
              QStringLiteral("_C_A_M_:02"));
}

TEST_F(TextFieldsFilenamesTest, LegacyConversionTestsEachField)
{
    // Camera 2 holds a composed name; cameras 1 and 3 an old style; the
    // other cameras plain text. The camera rows' own column says nothing.
    sql(QStringLiteral("UPDATE textfields SET input_style = 'F_Sequential', fieldsubtext = 'B:007', fieldtext = "
                       "'B007' WHERE name = 'MultiFile02'"));
    sql(QStringLiteral("UPDATE textfields SET input_style = '123', fieldtext = 'old' WHERE name IN ('MultiFile01', "
                       "'MultiFile03')"));
    sql(QStringLiteral("UPDATE textfields SET input_style = 'ABC', fieldtext = 'typed' WHERE name = 'MultiFile04'"));
    // On a camera row this column is the synced flag. Its '1' must not be mistaken for an old
    // style or otherwise affect the file name fields.
    sql(QStringLiteral("UPDATE textfields SET input_style = '1' WHERE name = 'MultiCam01'"));
    // The name of the first field stands for the whole group: MultiFile03 is converted by this one
    // call too.
    m_fields->convertLegacyFilenameDataForBasename(QStringLiteral("MultiFile01"));

    // This field is already composed, so its counter must stay at 007 and not start again.
    EXPECT_EQ(subtext(QStringLiteral("MultiFile02")), QStringLiteral("B:007"));
    EXPECT_EQ(text(QStringLiteral("MultiFile04")), QStringLiteral("typed"));
    for (const char* converted : {"MultiFile01", "MultiFile03"}) {
        SCOPED_TRACE(converted);
        EXPECT_EQ(stored(QStringLiteral("input_style"), QLatin1String(converted)), QStringLiteral("F_Sequential"));
        // Converted fields get the defaults of the new style and not the letter of their camera,
        // so MultiFile03 also starts with A. The old text is replaced.
        EXPECT_EQ(subtext(QLatin1String(converted)), QStringLiteral("A:001"));
        EXPECT_EQ(text(QLatin1String(converted)), QStringLiteral("A001"));
    }
    EXPECT_TRUE(m_fields->isValidFilenameInputStylePrefixForFieldNamed(QStringLiteral("MultiFile01")));

    // A single field: converted only when its own style is old.
    sql(QStringLiteral("UPDATE textfields SET input_style = 'S_' WHERE name = 'SoundFileTwo'"));
    m_fields->convertLegacyFilenameDataForBasename(QStringLiteral("SoundFileTwo"));
    // The counter-case: this field has the plain style ABC, which is not an old one, so the call
    // leaves it alone.
    m_fields->convertLegacyFilenameDataForBasename(QStringLiteral("SoundFileOne"));
    // The old sound style is replaced by a composed one that starts with T and a counter of 001.
    EXPECT_EQ(text(QStringLiteral("SoundFileTwo")), QStringLiteral("T001"));
    EXPECT_EQ(stored(QStringLiteral("input_style"), QStringLiteral("SoundFileOne")), QStringLiteral("ABC"));
}
