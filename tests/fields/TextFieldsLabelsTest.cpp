// Labels in the four localization modes, and the texts built from the
// project and user fields.

#include "TextFieldsFixture.h"

#include "LocalizedStrings.h"

namespace {

// Labels as a table from a German companion device might hold them; the
// English string table has "tf_" entries for all but CustomField.
const char* kLabelRows =
    "UPDATE textfields SET label = CASE name "
    "WHEN 'Scene' THEN 'Szene' WHEN 'FocalLength' THEN 'Brennweite' WHEN 'CameraHeight' THEN 'KAMERAHÖHE' "
    "WHEN 'Director' THEN 'Regie' WHEN 'MultiCam01' THEN 'Kamera eins' END, "
    "label_default = CASE name "
    "WHEN 'Scene' THEN 'Szene' WHEN 'FocalLength' THEN 'Brennweite' WHEN 'CameraHeight' THEN 'KAMERAHÖHE' "
    "WHEN 'Director' THEN 'Director' WHEN 'MultiCam01' THEN 'Kamera eins' END "
    "WHERE name IN ('Scene', 'FocalLength', 'CameraHeight', 'Director', 'MultiCam01')";

} // namespace

// A label is translated only while it still equals its stored default and the string table has an
// entry for it. The mode then picks which kind of label is translated: 1 for words, 2 for
// field-style labels, and 3 for both.
TEST_F(TextFieldsFixture, LabelsInEachLocalizationMode)
{
    // Director is the one row whose label ("Regie") differs from its default ("Director"), which
    // marks it as the user's own.
    sql(QString::fromUtf8(kLabelRows));
    sql(QStringLiteral("INSERT INTO textfields (category, name, label, label_default) VALUES ('Slate', 'CustomField', "
                       "'Eigenes Feld', 'Eigenes Feld')"));
    struct Case {
        const char* field;
        const char* mode0;
        const char* mode1; // word labels only
        const char* mode2; // field-style labels only
        const char* mode3; // every label
    };
    // "Brennweite" is a word label, so it changes in modes 1 and 3. "KAMERAHÖHE" is all capitals
    // and so field-style, which makes it change in modes 2 and 3. The last three rows keep their
    // label in every mode, each for a different reason.
    const Case cases[] = {
        {"Scene", "Szene", "Szene", "Scene", "Scene"},                       // short, so field-style
        {"FocalLength", "Brennweite", "Focal Length", "Brennweite", "Focal Length"},
        {"CameraHeight", "KAMERAHÖHE", "KAMERAHÖHE", "Camera Height", "Camera Height"},
        {"Director", "Regie", "Regie", "Regie", "Regie"},                    // the user's own label
        {"CustomField", "Eigenes Feld", "Eigenes Feld", "Eigenes Feld", "Eigenes Feld"}, // no translation
        {"MultiCam01", "Kamera eins", "Kamera eins", "Kamera eins", "Kamera eins"},     // cameras keep theirs
    };
    for (qint64 mode = 0; mode <= 3; ++mode) {
        m_prefs.setLocalizeFieldLabels(mode);
        for (const Case& c : cases) {
            // The mode is the index into this array, so the entries must stay in mode order.
            const char* expected[] = {c.mode0, c.mode1, c.mode2, c.mode3};
            const QString want = QString::fromUtf8(expected[mode]);
            SCOPED_TRACE(std::string(c.field) + " mode " + std::to_string(mode));
            EXPECT_EQ(m_fields->rawLabelForFieldNamed(QString::fromLatin1(c.field)), want);
            // The raw label keeps its case; this method returns the same text in capitals.
            EXPECT_EQ(m_fields->labelForFieldNamed(QString::fromLatin1(c.field)), want.toUpper());
        }
    }

    // A loaded row carries the same localized label, and its default with it.
    m_prefs.setLocalizeFieldLabels(1);
    m_fields->openForFieldNamed(QStringLiteral("FocalLength"));
    EXPECT_EQ(m_fields->label(), QStringLiteral("Focal Length"));
    EXPECT_EQ(m_fields->label_default(), QStringLiteral("Focal Length"));
    EXPECT_EQ(m_fields->defaultLabelForFieldNamed(QStringLiteral("FocalLength")), QStringLiteral("Focal Length"));
    // The user's own label also survives loading a row.
    m_fields->openForFieldNamed(QStringLiteral("Director"));
    EXPECT_EQ(m_fields->label(), QStringLiteral("Regie"));
    // Runs once with the field's category and once with an empty one, where the condition alone
    // finds the row.
    for (const char* category : {"Camera", ""}) {
        SCOPED_TRACE(category);
        // The condition is a continuation that begins with AND, even when the category is empty.
        const QVariantList rows = m_fields->fieldsAndLabelsForCategoryAndWhere(QString::fromLatin1(category),
                                                                               QStringLiteral("AND `name` = 'FocalLength'"));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Focal Length"));
        // These rows keep the stored default, whereas the loaded row above has its default
        // translated as well.
        EXPECT_EQ(rows.first().toMap().value(QStringLiteral("label_default")).toString(), QStringLiteral("Brennweite"));
    }
    // With neither category nor condition the result is empty, not the whole table.
    EXPECT_TRUE(m_fields->fieldsAndLabelsForCategoryAndWhere(QString(), QString()).isEmpty());

    // A label counts as field-style when it is short or all in capitals. "Szene" passes with five
    // letters, "Shutter" with seven does not, and "SHUTTER SPEED" passes despite its length. An
    // empty label is not field-style.
    EXPECT_TRUE(TextFields::isFieldStyleLabel(QStringLiteral("Szene")));
    EXPECT_TRUE(TextFields::isFieldStyleLabel(QStringLiteral("SHUTTER SPEED")));
    EXPECT_FALSE(TextFields::isFieldStyleLabel(QStringLiteral("Shutter")));
    EXPECT_FALSE(TextFields::isFieldStyleLabel(QString()));
}

TEST_F(TextFieldsFixture, ShutterAndAliasLabels)
{
    // A stored label that must not show up: with the flag at "1" the angle label from the string
    // table takes its place.
    sql(QStringLiteral("UPDATE textfields SET label = 'Verschluss', flags = '1' WHERE name = 'ShutterSpeed'"));
    const QString angle = NSLocalizedString(QStringLiteral("ShutterAngle"));
    // Makes sure that a real translation is compared below and not the bare key.
    EXPECT_NE(angle, QStringLiteral("ShutterAngle"));
    EXPECT_EQ(m_fields->labelForFieldNamed(QStringLiteral("ShutterSpeed")), angle.toUpper());
    EXPECT_EQ(m_fields->shortLabelForFieldNamed(QStringLiteral("ShutterSpeed")),
              NSLocalizedString(QStringLiteral("ShutterAngle_short")));
    m_fields->openForFieldNamed(QStringLiteral("ShutterSpeed"));
    EXPECT_EQ(m_fields->label(), angle);
    EXPECT_EQ(m_fields->label_default(), angle);
    // With the flag off, the label still comes from the string table and not from the stored
    // "Verschluss", although the label setting is 0.
    sql(QStringLiteral("UPDATE textfields SET flags = '0' WHERE name = 'ShutterSpeed'"));
    EXPECT_EQ(m_fields->labelForFieldNamed(QStringLiteral("ShutterSpeed")),
              NSLocalizedString(QStringLiteral("ShutterSpeed")).toUpper());

    // An alias that points nowhere is called a field.
    EXPECT_EQ(m_fields->rawLabelForFieldNamed(QStringLiteral("Alias1")), NSLocalizedString(QStringLiteral("Field")));
    // From here on the alias takes its label from the field it points to.
    m_fields->linkAliasFieldToFieldNamed(QStringLiteral("Alias1"), QStringLiteral("Slate"));
    EXPECT_EQ(m_fields->labelForFieldNamed(QStringLiteral("Alias1")), QStringLiteral("SLATE"));

    // The label is trimmed and saved on Take, the field that TakeNextSD is derived from.
    m_fields->saveLabelForFieldNamed(QStringLiteral(" Shot "), QStringLiteral("TakeNextSD"));
    EXPECT_EQ(stored(QStringLiteral("label"), QStringLiteral("Take")), QStringLiteral("Shot"));
    // A changed label replaces the given placeholder. Slate still has its default label, so there
    // the "x" is handed back.
    EXPECT_EQ(m_fields->placeholderForFieldNamed(QStringLiteral("x"), QStringLiteral("Take")), QStringLiteral("Shot"));
    EXPECT_EQ(m_fields->placeholderForFieldNamed(QStringLiteral("x"), QStringLiteral("Slate")), QStringLiteral("x"));
    m_fields->saveDefaultLabelForFieldNamed(QStringLiteral("Take"));
    EXPECT_EQ(stored(QStringLiteral("label"), QStringLiteral("Take")), QStringLiteral("Take"));
}

// The episode is looked up in the project whose production equals the Production field, so it
// changes whenever that field does.
TEST_F(TextFieldsFixture, EpisodeFollowsTheCurrentProductionsProject)
{
    // The test makes the table if the database does not have it yet, with the columns used below.
    sql(QStringLiteral("CREATE TABLE IF NOT EXISTS projects (pk integer PRIMARY KEY, production text, episode text, soundMedia text, "
                       "copyright text)"));
    sql(QStringLiteral("INSERT INTO projects (production, episode, soundMedia, copyright) VALUES ('Night Shift', "
                       "'104', 'SD cards', '(c) Crew')"));
    m_fields->saveTextForFieldNamed(QStringLiteral("Night Shift"), QStringLiteral("Production"));
    EXPECT_EQ(m_fields->textForFieldNamed(QStringLiteral("episode")), QStringLiteral("104"));
    // The episode is also stored in its own field, not just returned.
    EXPECT_EQ(stored(QStringLiteral("fieldtext"), QStringLiteral("episode")), QStringLiteral("104"));

    // A credit entry is the key passed in, a label and the text. For sound media the text comes
    // from the current production's project row.
    EXPECT_EQ(m_fields->arrayForCreditRollKeyForField(QStringLiteral("media"), QStringLiteral("sound_media")),
              (QStringList{"media", "Sound Media", "SD cards"}));
    // value(2) gives an empty string if the entry is too short, so the check fails without reading
    // past the end.
    EXPECT_EQ(m_fields->arrayForCreditRollKeyForField(QStringLiteral("c"), QStringLiteral("Copyright")).value(2),
              QStringLiteral("(c) Crew"));
    // The text holds the letter O twice, and the credit entry must show zeros in their place:
    // "1O2O" becomes "1020".
    sql(QStringLiteral("UPDATE textfields SET fieldtext = '1O2O', flags = '' WHERE name = 'UserBits'"));
    EXPECT_EQ(m_fields->arrayForCreditRollKeyForField(QStringLiteral("ub"), QStringLiteral("UserBits")),
              (QStringList{"ub", "User Bits", "1020"}));
    sql(QStringLiteral("UPDATE textfields SET fieldtext = 'B' WHERE name = 'Cam'"));
    // With a multi-camera shot set, the entry reads "MultiCam" instead of the stored camera letter
    // "B".
    m_prefs.setMultiCamShotID(12);
    EXPECT_EQ(m_fields->arrayForCreditRollKeyForField(QStringLiteral("cam"), QStringLiteral("Cam")).value(2),
              QStringLiteral("MultiCam"));
    // The result here is an empty list, not an entry with a blank text, so callers must check
    // before they index.
    EXPECT_TRUE(m_fields->arrayForCreditRollKeyForField(QStringLiteral("t"), QStringLiteral("Title")).isEmpty());

    // No project of that name: the episode empties.
    m_fields->saveTextForFieldNamed(QStringLiteral("Day Shift"), QStringLiteral("Production"));
    EXPECT_EQ(m_fields->episodeText(), QString());
    EXPECT_EQ(stored(QStringLiteral("fieldtext"), QStringLiteral("episode")), QString());
}

TEST_F(TextFieldsFixture, LoggerInfoAndAutoIncrementSwitches)
{
    // Each row gets its own name plus "!" as text, so the results show which row every entry came
    // from and in which order.
    sql(QStringLiteral("UPDATE textfields SET fieldtext = name || '!' WHERE name LIKE 'User%'"));
    EXPECT_EQ(m_fields->loggerInfoArray(), (QStringList{"UserDept!", "UserName!", "UserTitle!", "UserUnit!"}));
    sql(QStringLiteral("DELETE FROM textfields WHERE name = 'UserName'"));
    // A missing row is left out without a gap, so the later entries move up: UserTitle goes from
    // index 2 to 1.
    EXPECT_EQ(m_fields->loggerInfoArray(), (QStringList{"UserDept!", "UserTitle!", "UserUnit!"}));

    m_fields->saveAutoIncrementFlagForFieldNamed(true, QStringLiteral("ScriptCameraRoll"));
    EXPECT_TRUE(m_fields->autoIncrementFlagForFieldNamed(QStringLiteral("ScriptCameraRoll")));
    EXPECT_EQ(m_fields->autoIncrementingScriptCameraFieldNames(), QStringList{"ScriptCameraRoll"});
    m_fields->saveAutoIncrementFlagForFieldNamed(false, QStringLiteral("ScriptCameraRoll"));
    // Switching off empties the flags instead of storing "0".
    EXPECT_EQ(stored(QStringLiteral("flags"), QStringLiteral("ScriptCameraRoll")), QString());

    // For file names the switch is one shared preference and not a flag on the row: it is set
    // through SoundFileTwo, cleared through Filename and read through SoundFileOne. The second
    // save also leaves the preference off, which TearDown does not do.
    m_fields->saveAutoIncrementFlagForFieldNamed(true, QStringLiteral("SoundFileTwo"));
    EXPECT_TRUE(m_prefs.clapperAutoIncrementFilename());
    m_fields->saveAutoIncrementFlagForFieldNamed(false, QStringLiteral("Filename"));
    EXPECT_FALSE(m_fields->autoIncrementFlagForFieldNamed(QStringLiteral("SoundFileOne")));
    // Roll is not among the fields that can step by themselves, so its switch reads as off.
    EXPECT_FALSE(m_fields->autoIncrementFlagForFieldNamed(QStringLiteral("Roll")));
    EXPECT_FALSE(TextFields::canAutoIncrementFieldNamed(QStringLiteral("Roll")));

    // Empties the camera fields first, so that the change to true below comes from the two texts
    // saved here.
    sql(QStringLiteral("UPDATE textfields SET fieldtext = '' WHERE category = 'Camera'"));
    EXPECT_FALSE(m_fields->canClearCameraOpticsText());
    m_fields->saveTextForFieldNamed(QStringLiteral("35mm"), QStringLiteral("LensText"));
    m_fields->saveTextForFieldNamed(QStringLiteral("A001"), QStringLiteral("Filename"));
    EXPECT_TRUE(m_fields->canClearCameraOpticsText());
    // Passing false clears the optics text but spares the file name, so "A001" is still stored
    // afterwards.
    m_fields->clearCameraOpticsAndFilename(false);
    EXPECT_EQ(stored(QStringLiteral("fieldtext"), QStringLiteral("LensText")), QString());
    EXPECT_EQ(stored(QStringLiteral("fieldtext"), QStringLiteral("Filename")), QStringLiteral("A001"));
}
