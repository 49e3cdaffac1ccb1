// Input style codes: validation, the effective style of a field, display
// texts both ways, the option lists and the shutter-angle flag.

#include "TextFieldsFixture.h"

#include "LocalizedStrings.h"

// With snippets off, S_, M_ and G_ codes shrink to their bare prefix, so "S_Locations" becomes
// "S_". An L_ code keeps its group, and codes without such a prefix pass through unchanged, the
// empty one included.
TEST_F(TextFieldsFixture, SnippetGroupStylesDropTheirGroupWhileSnippetsAreOff)
{
    struct Case {
        const char* code;
        const char* validated;
    };
    for (const Case& c : {Case{"S_Locations", "S_"}, Case{"M_Props", "M_"}, Case{"G_Cast", "G_"},
                          Case{"L_Lenses", "L_Lenses"}, Case{"123abc", "123abc"}, Case{"", ""}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(m_fields->validatedInputStyle(QString::fromLatin1(c.code)), QString::fromLatin1(c.validated));
    }
    EXPECT_FALSE(m_fields->isActiveSnippetCategory(QStringLiteral("Locations")));
    EXPECT_EQ(TextFields::snippetCategoryForInputStyle(QStringLiteral("L_Lenses")), QStringLiteral("Lenses"));
    // A code without a group prefix has no category, and the result is an empty string.
    EXPECT_EQ(TextFields::snippetCategoryForInputStyle(QStringLiteral("123")), QString());
}

TEST_F(TextFieldsFixture, DerivedFieldsShareTheStyleOfTheirField)
{
    // Scene and Roll get codes that differ from each other, so each result below shows which field
    // the derived name was traced to: SceneNextSD to Scene, ScriptRollB to Roll.
    sql(QStringLiteral("UPDATE textfields SET input_style = '123abc -io' WHERE name = 'Scene'"));
    sql(QStringLiteral("UPDATE textfields SET input_style = '123ABC' WHERE name = 'Roll'"));
    EXPECT_EQ(m_fields->inputStyleForFieldNamed(QStringLiteral("SceneNextSD")), QStringLiteral("123abc -io"));
    EXPECT_EQ(m_fields->inputStyleForFieldNamed(QStringLiteral("ScriptRollB")), QStringLiteral("123ABC"));
    EXPECT_EQ(m_fields->inputStyleForFieldNamed(QStringLiteral("Notes")), QStringLiteral("S_"));
    // An unknown field name gives an empty code rather than a default style.
    EXPECT_EQ(m_fields->inputStyleForFieldNamed(QStringLiteral("NoSuchField")), QString());
}

TEST_F(TextFieldsFixture, DisplayTextsOfInputStylesReadBack)
{
    // Display texts are built from the string tables: a label key, and a
    // detail that is the code itself or another key.
    const auto text = [](const char* key) { return NSLocalizedString(QString::fromLatin1(key)); };
    const auto withDetail = [](const QString& label, const QString& detail) {
        return QStringLiteral("%1 (%2)").arg(label, detail);
    };
    // The code read back is listed apart from the code put in, because the way through the display
    // text is not always reversible.
    struct Case {
        const char* code;
        QString display;
        QString readBack;
    };
    // Examples of what gets lost: "L_Lenses" shows as the plain list label and returns as "L_",
    // while "TIME" and "F_Sequential" return as "ABC". Where the detail in parentheses is a
    // translated word, as for "SitCom", that word comes back and not the code. "M_Props" survives,
    // since its label gives the prefix and its detail the group.
    const Case cases[] = {
        {"ABC", text("Keyboard"), QStringLiteral("ABC")},
        {"123abc -io", withDetail(text("Keypad"), QStringLiteral("123abc -io")), QStringLiteral("123abc -io")},
        {"F123", withDetail(text("Keypad"), QStringLiteral("F123")), QStringLiteral("F123")},
        {"SitCom", withDetail(text("Keypad"), text("SitCom1")), text("SitCom1")},
        {"CAM", withDetail(text("Keypad"), text("CameraLetter")), text("CameraLetter")},
        {"1/8", withDetail(text("Keypad"), text("Eighths")), text("Eighths")},
        {"S_", text("Snippets"), QStringLiteral("S_")},
        {"M_", text("Menus"), QStringLiteral("M_")},
        {"M_Props", withDetail(text("Menus"), QStringLiteral("Props")), QStringLiteral("M_Props")},
        {"G_Cast", withDetail(text("Buttons"), QStringLiteral("Cast")), QStringLiteral("G_Cast")},
        {"L_Lenses", text("List"), QStringLiteral("L_")},
        {"VCARD", text("Contacts"), QStringLiteral("VCARD")},
        {"DATE", text("Date"), QStringLiteral("DATE")},
        {"TIME", text("Time"), QStringLiteral("ABC")},
        {"F_", text("Filename"), QStringLiteral("F_")},
        {"F_Sequential", QStringLiteral("Sequential"), QStringLiteral("ABC")},
        {"HIST", text("History"), QStringLiteral("HIST")},
        {"XYZ", withDetail(text("Keyboard"), QStringLiteral("XYZ")), QStringLiteral("XYZ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString display = m_fields->guiStrForFieldInputStyle(QString::fromLatin1(c.code));
        EXPECT_EQ(display, c.display);
        // Reads back the text the class itself produced, so both directions are tested against
        // each other.
        EXPECT_EQ(TextFields::fieldInputFromGUIstr(display), c.readBack);
    }
    // The labels are the application's own words, not the keys.
    EXPECT_NE(text("SitCom1"), QStringLiteral("SitCom1"));
}

TEST_F(TextFieldsFixture, StyleOptionsAreAddedOnlyWhenTheirTextIsNew)
{
    sql(QStringLiteral("UPDATE textfields SET addl_styles = 'SitCom|123abc -io' WHERE name = 'Data1'"));
    // "SitCom2" is new although "SitCom" is listed, because the longer text does not occur in the
    // list.
    EXPECT_TRUE(m_fields->addInputStyleOptionToFieldNamed(QStringLiteral("SitCom2"), QStringLiteral("Data1")));
    EXPECT_FALSE(m_fields->addInputStyleOptionToFieldNamed(QStringLiteral("SitCom"), QStringLiteral("Data1")));
    // Refused because "123abc" already occurs inside the listed "123abc -io". A shorter code
    // therefore cannot be added after a longer one that contains it, while the other way round
    // works.
    EXPECT_FALSE(m_fields->addInputStyleOptionToFieldNamed(QStringLiteral("123abc"), QStringLiteral("Data1")));
    EXPECT_EQ(stored(QStringLiteral("addl_styles"), QStringLiteral("Data1")), QStringLiteral("SitCom|123abc -io|SitCom2"));
    sql(QStringLiteral("UPDATE textfields SET addl_styles = '' WHERE name = 'Data2'"));
    // The first option of an empty list is stored without a leading bar.
    EXPECT_TRUE(m_fields->addInputStyleOptionToFieldNamed(QStringLiteral("123"), QStringLiteral("Data2")));
    EXPECT_EQ(stored(QStringLiteral("addl_styles"), QStringLiteral("Data2")), QStringLiteral("123"));
    EXPECT_FALSE(m_fields->addInputStyleOptionToFieldNamed(QStringLiteral("123"), QStringLiteral("NoSuchField")));

    // Puts a file style in both columns, so that clearing has something to remove from each.
    sql(QStringLiteral("UPDATE textfields SET input_style = 'F_Sequential', addl_styles = 'F_|ABC' WHERE name = "
                       "'ScriptCameraFraming'"));
    // A field whose current style is a file style falls back to "ABC", and its options are
    // emptied.
    m_fields->clearFileInputStyleOptionsForFieldNamed(QStringLiteral("ScriptCameraFraming"));
    EXPECT_EQ(stored(QStringLiteral("input_style"), QStringLiteral("ScriptCameraFraming")), QStringLiteral("ABC"));
    EXPECT_EQ(stored(QStringLiteral("addl_styles"), QStringLiteral("ScriptCameraFraming")), QString());
    // Slate's current style is "123", not a file style, so it stays.
    m_fields->clearFileInputStyleOptionsForFieldNamed(QStringLiteral("Slate"));
    EXPECT_EQ(stored(QStringLiteral("input_style"), QStringLiteral("Slate")), QStringLiteral("123"));
    EXPECT_EQ(stored(QStringLiteral("addl_styles"), QStringLiteral("Slate")), QString());
}

// Saving a style on ShutterSpeed also writes the flag that isShutterAngle reads: "1" for degrees,
// "0" for the styles "ABC" and "123".
TEST_F(TextFieldsFixture, ShutterStylesSetTheAngleFlag)
{
    struct Case {
        const char* style;
        const char* flagsAfter;
        bool angle;
    };
    // "keep" is a marker that no style writes, so it shows whether a save touched the flags at
    // all.
    sql(QStringLiteral("UPDATE textfields SET flags = 'keep' WHERE name = 'ShutterSpeed'"));
    // The order matters, since flags carry over from case to case. The metric style comes first
    // and must leave the marker alone; after that the flag is switched on and off twice.
    for (const Case& c : {Case{"123 metric", "keep", false}, Case{"123°", "1", true}, Case{"ABC", "0", false},
                          Case{"123°", "1", true}, Case{"123", "0", false}}) {
        SCOPED_TRACE(c.style);
        m_fields->saveInputStyleForFieldNamed(QString::fromUtf8(c.style), QStringLiteral("ShutterSpeed"));
        EXPECT_EQ(stored(QStringLiteral("flags"), QStringLiteral("ShutterSpeed")), QString::fromLatin1(c.flagsAfter));
        EXPECT_EQ(m_fields->isShutterAngle(), c.angle);
    }
    // Empty flags count as no angle, just like "0".
    sql(QStringLiteral("UPDATE textfields SET flags = '' WHERE name = 'ShutterSpeed'"));
    EXPECT_FALSE(m_fields->isShutterAngle());

    EXPECT_TRUE(m_fields->canEditInputStyleForFieldNamed(QStringLiteral("Cam")));
    EXPECT_FALSE(m_fields->canEditInputStyleForFieldNamed(QStringLiteral("NoSuchField")));
    EXPECT_FALSE(m_fields->canEditLabelForFieldNamed(QStringLiteral("MultiCam26")));
    // Takes an SQL condition, not a field name, and locks the style of the rows it matches. Cam
    // was editable just above, so the change comes from this call.
    m_fields->disableInputStyleEditWhere(QStringLiteral("`name` = 'Cam'"));
    EXPECT_FALSE(m_fields->canEditInputStyleForFieldNamed(QStringLiteral("Cam")));
}
