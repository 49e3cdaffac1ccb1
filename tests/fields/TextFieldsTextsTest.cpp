// Field texts: the save rules, the special reads, date stamps, per-camera
// texts, lists and the companion app's display strings.

#include "TextFieldsFixture.h"

#include <QDate>

TEST_F(TextFieldsFixture, SavedTextsFollowTheFieldsRules)
{
    struct Case {
        const char* field;
        const char* text;
        const char* stored;
    };
    // The text is trimmed before the field's own rule applies: three spaces become empty, and an
    // empty Resolution turns into its default. The cases run in order on one table, and the "12A"
    // left in Scene by the first is needed after the loop.
    for (const Case& c : {
             Case{"Scene", "  12A \n", "12A"},
             Case{"SoundNotes", "  hum on mic 2  \n", "  hum on mic 2  \n"}, // the recordist's layout stays
             Case{"Resolution", "   ", "1280x1080"},
             Case{"Resolution", "3840x2160", "3840x2160"},
             Case{"DistanceTo", "-0.3", "∞"},
             Case{"DistanceTo", "0.3", "0.3"},
             Case{"ScanType", "Interlaced", "i"},
             Case{"ScanType", "i", "i"},
             Case{"ScanType", "P", "p"},
             Case{"Title", "NULL", ""}, // a null spelling never reaches the table
         }) {
        // One side has to be a std::string, because two plain C strings cannot be joined with +.
        SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
        m_fields->saveTextForFieldNamed(QString::fromUtf8(c.text), QString::fromLatin1(c.field));
        // The stored text is decoded as UTF-8 because "∞" takes three bytes there; read as Latin-1
        // it would become three characters.
        EXPECT_EQ(stored(QStringLiteral("fieldtext"), QString::fromLatin1(c.field)), QString::fromUtf8(c.stored));
    }
    // A blank text leaves "12A" from the first case in place, where saveTextForFieldNamed would
    // empty the field.
    m_fields->saveNonBlankTextForFieldNamed(QStringLiteral("  "), QStringLiteral("Scene"));
    EXPECT_EQ(stored(QStringLiteral("fieldtext"), QStringLiteral("Scene")), QStringLiteral("12A"));
    // SoundNotes keeps the spaces of its main text, but its subtext is trimmed, so the exception
    // covers one column and not the whole field.
    m_fields->saveSubTextForFieldNamed(QStringLiteral(" sub \n"), QStringLiteral("SoundNotes"));
    EXPECT_EQ(stored(QStringLiteral("fieldsubtext"), QStringLiteral("SoundNotes")), QStringLiteral("sub"));
}

TEST_F(TextFieldsFixture, EmptyingAFileNameClearsTheWholeField)
{
    // Each column gets its own mark, so the joined string below shows which ones were cleared.
    // Scene and SoundFolder get the same values but serve as the other side of the rule: in this
    // state they are not file names.
    const QString fill = QStringLiteral("UPDATE textfields SET flags = '1', fieldtext = 'x', fieldsubtext = 'y', "
                                        "textList = 'a', valuesList = 'b' WHERE name IN ('Filename', 'SoundFileTwo', "
                                        "'MultiFile03', 'PlayFileName', 'Scene', 'SoundFolder')");
    sql(fill);
    for (const char* field : {"Filename", "SoundFileTwo", "MultiFile03", "PlayFileName"}) {
        SCOPED_TRACE(field);
        m_fields->saveTextForFieldNamed(QString(), QString::fromLatin1(field));
        // In SQLite, || gives NULL as soon as one part is NULL. The answer "0" therefore needs
        // flags to be '0' and the four other columns to be empty strings, not NULL.
        EXPECT_EQ(value(QStringLiteral("SELECT flags || fieldtext || fieldsubtext || textList || valuesList FROM "
                                       "textfields WHERE name = '%1'")
                            .arg(QLatin1String(field))),
                  QStringLiteral("0"));
    }
    // Scene is no file name, so just its fieldtext goes: "1" + "" + "y" + "a" + "b" gives "1yab".
    m_fields->saveTextForFieldNamed(QString(), QStringLiteral("Scene"));
    EXPECT_EQ(value(QStringLiteral("SELECT flags || fieldtext || fieldsubtext || textList || valuesList FROM "
                                   "textfields WHERE name = 'Scene'")),
              QStringLiteral("1yab"));

    // The sound folder is a file name only while it takes a filename style.
    EXPECT_FALSE(m_fields->isFileFieldname(QStringLiteral("SoundFolder")));
    sql(QStringLiteral("UPDATE textfields SET input_style = 'F_Sequential' WHERE name = 'SoundFolder'"));
    // The same object answered false before the update, so the style is looked up in the table on
    // each call and not remembered.
    EXPECT_TRUE(m_fields->isFileFieldname(QStringLiteral("SoundFolder")));
    EXPECT_FALSE(m_fields->isFileFieldname(QStringLiteral("Slate")));
}

TEST_F(TextFieldsFixture, ReadTextsTakeTheFieldsSpecialForms)
{
    struct Case {
        const char* field;
        const char* style;
        const char* stored;
        const char* read;
    };
    // The field's style sets the case on reading: "123ABC -IO" turns 12a into 12A, and "123abc"
    // turns 12A into 12a. Take keeps 3b under "ABC", so capitals in a style are not enough by
    // themselves. Production keeps its outer spaces, since trimming belongs to saving and not to
    // reading.
    for (const Case& c : {
             Case{"Scene", "123ABC -IO", "12a", "12A"},
             Case{"Scene", "123abc", "12A", "12a"},
             Case{"Take", "ABC", "3b", "3b"},
             Case{"ScanType", "L_", "Interlaced", "i"},
             Case{"ScanType", "L_", "i", "i"},
             Case{"ScanType", "L_", "", "p"},
             Case{"ScanType", "L_", "x", "p"},
             Case{"Filename", "ABC", "A001C003", "A001C003"},
             Case{"Production", "ABC", " Night Shift ", " Night Shift "},
         }) {
        SCOPED_TRACE(std::string(c.field) + " " + c.stored);
        // Style and text are written with plain SQL because a save would apply its own rules
        // first, and the read would then get a text that is already corrected.
        sql(QStringLiteral("UPDATE textfields SET input_style = '%1', fieldtext = '%2' WHERE name = '%3'")
                .arg(QLatin1String(c.style), QLatin1String(c.stored), QLatin1String(c.field)));
        EXPECT_EQ(m_fields->textForFieldNamed(QString::fromLatin1(c.field)), QString::fromLatin1(c.read));
    }

    // An empty resolution reads as the default and keeps it.
    sql(QStringLiteral("UPDATE textfields SET fieldtext = '' WHERE name = 'Resolution'"));
    EXPECT_EQ(m_fields->textForFieldNamed(QStringLiteral("Resolution")), QStringLiteral("1280x1080"));
    EXPECT_EQ(stored(QStringLiteral("fieldtext"), QStringLiteral("Resolution")), QStringLiteral("1280x1080"));
}

TEST_F(TextFieldsFixture, SoundRollAndUserBitsCarryTheDateInTheirOrder)
{
    // Year, month and day give 24, 03 and 05, three different pairs, so the order can be seen in
    // the result. The one-digit month and day also show that zeros are filled in.
    const QDate day(2024, 3, 5);
    struct Case {
        const char* field;
        const char* flags;
        const char* text;
    };
    // SoundRoll puts a letter after each pair, as in 24Y03M05. UserBits takes the six digits and
    // adds 00 to make eight. Three unknown letters such as XYZ fall back to day, month, year,
    // while two letters give no stamp.
    for (const Case& c : {
             Case{"SoundRoll", "YMD", "24Y03M05"},
             Case{"SoundRoll", "MDY", "03M05D24"},
             Case{"SoundRoll", "DMY", "05D03M24"},
             Case{"SoundRoll", "XYZ", "05D03M24"},
             Case{"UserBits", "YMD", "24030500"},
             Case{"UserBits", "MDY", "03052400"},
             Case{"UserBits", "DMY", "05032400"},
             Case{"SoundRoll", "YM", ""},   // not a date order
             Case{"Scene", "YMD", ""},      // not a dated field
         }) {
        SCOPED_TRACE(std::string(c.field) + " " + c.flags);
        // The day is passed in, so these results do not depend on the clock. An empty answer means
        // that the field gets no stamp.
        EXPECT_EQ(TextFields::dateStampedTextForFieldNamed(QString::fromLatin1(c.field), QString::fromLatin1(c.flags),
                                                           day),
                  QString::fromLatin1(c.text));
    }

    // Read through the table: today's stamp, stored as the field's text.
    sql(QStringLiteral("UPDATE textfields SET flags = 'YMD', fieldtext = 'old' WHERE name = 'UserBits'"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral("00");
    EXPECT_EQ(m_fields->textForFieldNamed(QStringLiteral("UserBits")), today);
    // Reading has replaced 'old' in the table, so a plain read of a dated field changes its row.
    EXPECT_EQ(stored(QStringLiteral("fieldtext"), QStringLiteral("UserBits")), today);
    // "YM" gives no stamp, so the stored text is returned as it is and R12 survives the read.
    sql(QStringLiteral("UPDATE textfields SET flags = 'YM', fieldtext = 'R12' WHERE name = 'SoundRoll'"));
    EXPECT_EQ(m_fields->textForFieldNamed(QStringLiteral("SoundRoll")), QStringLiteral("R12"));
}

TEST_F(TextFieldsFixture, DistancesInFeetAndMetres)
{
    struct Case {
        qint64 centimetres;
        const char* flag;
        const char* text;
    };
    // Flag "0" gives metres and "1" gives feet. Below 100 the centimetres stay whole. 150 cm is
    // 59.06 inches, which is 4 feet and 11 inches; 305 cm is 120.08 inches, which is 10 feet, and
    // the inch part is dropped when nothing is left over. 65530 shows as "∞" in both units.
    for (const Case& c : {
             Case{150, "0", "1.50m"},
             Case{99, "0", "99cm"},
             Case{1234, "0", "12.34m"},
             Case{65530, "0", "∞"},
             Case{65530, "1", "∞"},
             Case{305, "1", "10'"},
             Case{150, "1", "4' 11\""},
             Case{30, "1", "1'"}, // 11.8 inches round up to the next foot
         }) {
        SCOPED_TRACE(c.centimetres);
        EXPECT_EQ(TextFields::formattedStringForDistanceUsingMetricImperialFlagStr(c.centimetres,
                                                                                  QString::fromLatin1(c.flag)),
                  QString::fromUtf8(c.text));
    }
}

TEST_F(TextFieldsFixture, DisplayStringsOfTheCompanionAppAreCleaned)
{
    struct Case {
        const char* field;
        const char* display;
        const char* cleaned;
    };
    // A string with "|" is cleaned piece by piece: "120 in|inf" becomes 10' (120 / 12) and "∞".
    // The rules depend on the field, so K becomes small for WhiteBalance, FPS is dropped for
    // SensorFPS, and Notes is merely trimmed.
    for (const Case& c : {
             Case{"Aperture", " f/2.8 ", "F2.8"},
             Case{"ShutterSpeed", "180 Deg", "180°"},
             Case{"Fps", "24.00|25.00", "24|25"},
             Case{"SensorFPS", "48FPS", "48"},
             Case{"WhiteBalance", "5600K", "5600k"},
             Case{"DistanceTo", "inf", "∞"},
             Case{"DistanceTo", "-0.5", "∞"},
             Case{"DistanceTo", "120 in|inf", "10'|∞"},
             Case{"Notes", " as is ", "as is"},
         }) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(TextFields::cleanedStringForGUIstrForFieldNamed(QString::fromUtf8(c.display),
                                                                  QString::fromLatin1(c.field)),
                  QString::fromUtf8(c.cleaned));
    }
    // One string carries both lists, with "{" between them. The part before it is cleaned like a
    // display string, giving F2.8|F4, and the part after it is stored as the values 28|40.
    m_fields->saveTextAndValuesListsForFieldNamed(QStringLiteral("f/2.8|f/4{28|40"), QStringLiteral("Aperture"));
    EXPECT_EQ(m_fields->textListForFieldNamed(QStringLiteral("Aperture")), QStringLiteral("F2.8|F4"));
    EXPECT_EQ(m_fields->valuesListForFieldNamed(QStringLiteral("Aperture")), QStringLiteral("28|40"));
}

TEST_F(TextFieldsFixture, ListsMapTextsAndValuesByPosition)
{
    // Text and value belong together by their place in the two lists. The value 2 is there twice,
    // for Medium and Medium2, to show what a lookup does with duplicates.
    sql(QStringLiteral("UPDATE textfields SET textList = 'Wide|Medium|Close|Medium2', valuesList = '1|2|3|2', "
                       "min_value = '2', max_value = '3' WHERE name = 'Data1'"));
    // The first match wins, so 2 gives Medium and not Medium2.
    EXPECT_EQ(m_fields->textforListValueForFieldNamed(QStringLiteral("2"), QStringLiteral("Data1")),
              QStringLiteral("Medium"));
    EXPECT_EQ(m_fields->textforListValueForFieldNamed(QStringLiteral("9"), QStringLiteral("Data1")), QString());
    EXPECT_EQ(m_fields->valueForTextStrForFieldNamed(QStringLiteral("Close"), QStringLiteral("Data1")),
              QStringLiteral("3"));
    // The index counts from zero: 3 is the fourth and last value, and 4 lies past the end and
    // gives an empty string.
    EXPECT_EQ(m_fields->listValueAtIndexForFieldNamed(3, QStringLiteral("Data1")), QStringLiteral("2"));
    EXPECT_EQ(m_fields->listValueAtIndexForFieldNamed(4, QStringLiteral("Data1")), QString());
    // The suffix marks entries whose value lies outside the limits. With 2 and 3 as limits, Wide
    // (1) is marked, while values equal to a limit are not.
    EXPECT_EQ(m_fields->minMaxSuffixedTextListForFieldNamed(QStringLiteral("Data1")),
              QStringLiteral("Wide^_*|Medium|Close|Medium2"));
    sql(QStringLiteral("UPDATE textfields SET min_value = '1', max_value = '' WHERE name = 'Data1'"));
    // An empty max_value does not mean that there is no upper limit: all four entries are marked,
    // even Wide, whose value equals min_value.
    EXPECT_EQ(m_fields->minMaxSuffixedTextListForFieldNamed(QStringLiteral("Data1")),
              QStringLiteral("Wide^_*|Medium^_*|Close^_*|Medium2^_*"));

    // A list decides whether the style stays editable.
    m_fields->saveTextListForFieldNamed(QStringLiteral("a|b"), QStringLiteral("Fps"));
    // The same list is saved to Fps and to Data2, yet the style stays editable for Data2 alone, so
    // having a list does not settle the answer by itself.
    EXPECT_FALSE(m_fields->canEditInputStyleForFieldNamed(QStringLiteral("Fps")));
    m_fields->saveTextListForFieldNamed(QStringLiteral("a|b"), QStringLiteral("Data2"));
    EXPECT_TRUE(m_fields->canEditInputStyleForFieldNamed(QStringLiteral("Data2")));
    m_fields->saveEditBehaviorForFieldNamed(3, QStringLiteral("Data2"));
    EXPECT_EQ(m_fields->editBehaviorForFieldNamed(QStringLiteral("Data2")), 3);
    // A missing field answers 0, the same as a field whose behaviour is 0.
    EXPECT_EQ(m_fields->editBehaviorForFieldNamed(QStringLiteral("NoSuchField")), 0);
}

TEST_F(TextFieldsFixture, PerCameraTextsOfScriptCameraFields)
{
    // split keeps empty pieces by default, and the count of 26 relies on that, since most of the
    // places are empty.
    const auto pieces = [](const QString& text) { return text.split(QStringLiteral("<^>")); };
    // Camera indexes count from zero, so index 2 fills the third place. The two given pieces are
    // kept and the text is padded to 26 places.
    QString joined = TextFields::replaceDelimitedTextWithTextForScriptCameraIndexes(QStringLiteral("a<^>b"),
                                                                                    QStringLiteral("c"), {2});
    EXPECT_EQ(pieces(joined).size(), 26);
    EXPECT_EQ(pieces(joined).mid(0, 3), (QStringList{"a", "b", "c"}));
    // Places run from 0 to 25, so 30 and -1 match none of them, and "c" does not show up in the
    // third place.
    joined = TextFields::replaceDelimitedTextWithTextForScriptCameraIndexes(QStringLiteral("a<^>b"),
                                                                            QStringLiteral("c"), {30, -1});
    EXPECT_EQ(pieces(joined).mid(0, 3), (QStringList{"a", "b", ""}));

    EXPECT_EQ(TextFields::textForScriptCameraTextCameraIndex(QStringLiteral("x<^>y<^>z"), 2), QStringLiteral("z"));
    // An index past the last piece, or below zero, gives an empty string and not an error, so
    // texts shorter than 26 places can be read too.
    EXPECT_EQ(TextFields::textForScriptCameraTextCameraIndex(QStringLiteral("x<^>y<^>z"), 3), QString());
    EXPECT_EQ(TextFields::textForScriptCameraTextCameraIndex(QStringLiteral("x<^>y<^>z"), -1), QString());

    // One call writes R7 for cameras 0 and 2 and leaves camera 1 between them empty. The subtext
    // is then set for camera 1 alone, so the reads below show that neighbouring cameras, and the
    // text and subtext of one camera, do not mix.
    m_fields->saveTextForScriptCameraIndexesFieldNamed(QStringLiteral("R7"), {0, 2}, QStringLiteral("ScriptCameraRoll"));
    m_fields->saveSubTextForScriptCameraIndexFieldNamed(QStringLiteral("s"), 1, QStringLiteral("ScriptCameraRoll"));
    EXPECT_EQ(m_fields->textForScriptCameraIndexFieldNamed(2, QStringLiteral("ScriptCameraRoll")), QStringLiteral("R7"));
    EXPECT_EQ(m_fields->textForScriptCameraIndexFieldNamed(1, QStringLiteral("ScriptCameraRoll")), QString());
    EXPECT_EQ(m_fields->subtextForScriptCameraIndexFieldNamed(1, QStringLiteral("ScriptCameraRoll")), QStringLiteral("s"));
}
