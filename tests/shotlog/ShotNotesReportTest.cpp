// A take's notes as report text: the keywords text of the export, joined
// texts, the note colour and the HTML blocks of the reports.

#include "LookupsTestSupport.h"

// The lookup compares the stored hex text exactly: six upper-case digits with no leading #. The
// last three rows show that lower case, a # or an empty colour gives an empty letter. The letter
// turns up again inside the class names of the HTML blocks, where a FFF798 note gets noteylite.
TEST(ShotNotesReportTexts, PaletteLetters)
{
    const struct {
        QString colour;
        QString letter;
    } rows[] = {
        {QStringLiteral("FFF798"), QStringLiteral("y")}, {QStringLiteral("E36285"), QStringLiteral("r")},
        {QStringLiteral("F5D4AC"), QStringLiteral("t")}, {QStringLiteral("fff798"), QString()},
        {QStringLiteral("#FFF798"), QString()},          {QString(), QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.colour.toStdString());
        EXPECT_EQ(ShotNotes::cssClassForColorHexStr(row.colour), row.letter);
    }
}

TEST(ShotNotesReportTexts, OneNotesHtmlWithItsFile)
{
    // The base name of the file, take7, is found inside the text and gives way to the player plus
    // the full file name; the words around it stay in place.
    EXPECT_EQ(ShotNotes::stringForNoteHTMLFileNameReportContext(QStringLiteral("Hear take7 now"),
                                                                QStringLiteral("take7.caf"), QString()),
              QStringLiteral("Hear <audio src=\"take7.caf\" controls></audio>take7.caf now"));
    // With no note text the link stands alone, and the notes column context adds an inline
    // picture. The # must become %23 in href and src, because a raw # would start a URL fragment
    // and cut the file name short; the visible name keeps its #.
    EXPECT_EQ(ShotNotes::stringForNoteHTMLFileNameReportContext(QString(), QStringLiteral("a#1.jpg"),
                                                                QStringLiteral("report_notescol")),
              QStringLiteral("<a href=\"a%231.jpg\" target=\"_blank\">a#1.jpg <img src=\"./a%231.jpg\" "
                             "class=\"inlineColImageNote\"></a>"));
    EXPECT_EQ(ShotNotes::stringForNoteHTMLFileNameReportContext(QStringLiteral("x"), QString(), QString()),
              QStringLiteral("x"));
    // For fcp, characters beyond ASCII become decimal references: U+00D8 is 216 and U+00F8 is 248.
    // The plain ampersand becomes &amp;, while the ampersands that open the new references must
    // not be escaped a second time.
    EXPECT_EQ(ShotNotes::encodedStringForFormat(QStringLiteral("\u00d8 & \u00f8"), QStringLiteral("fcp")),
              QStringLiteral("&#216; &amp; &#248;"));
    // The csv format leaves markup characters as they are.
    EXPECT_EQ(ShotNotes::encodedStringForFormat(QStringLiteral("<b>"), QStringLiteral("csv")), QStringLiteral("<b>"));
}

TEST_F(LookupsTest, KeywordsTextOfATakesNotes)
{
    const qint64 take = addTake(QStringLiteral("project_id"), QStringLiteral("1"));
    addNote(QStringLiteral("history_id, kind, note"), QStringLiteral("%1, 'keywords', 'wide, dusk'").arg(take));
    addNote(QStringLiteral("history_id, kind, note"), QStringLiteral("%1, 'text', 'not a keyword'").arg(take));
    addNote(QStringLiteral("history_id, kind, note"), QStringLiteral("%1, 'keywords', ''").arg(take));
    addNote(QStringLiteral("history_id, kind, note"), QStringLiteral("%1, 'keywords', 'rain'").arg(take));
    addNote(QStringLiteral("history_id, kind, note"), QStringLiteral("%1, 'keywords', 'other take'").arg(take + 1));

    // The list has one entry per note, not per keyword, so 'wide, dusk' stays whole. The text
    // note, the empty keywords note and the row that belongs to take + 1 drop out, which leaves
    // two entries in the order they were added.
    EXPECT_EQ(notes().keywordsNoteTextForShotID(take), (QStringList{"wide, dusk", "rain"}));
    EXPECT_TRUE(notes().keywordsNoteTextForShotID(9999).isEmpty());
}

TEST_F(LookupsTest, JoinedTextsColoursAndPictureLinks)
{
    const qint64 take = addTake(QStringLiteral("project_id"), QStringLiteral("1"));
    addNote(QStringLiteral("history_id, note, colorName, dateCreated"), QStringLiteral("%1, 'First', 'B4F0FF', 10").arg(take));
    // The blanks and the real line break around Second are there to be trimmed before joining.
    // This note has the later start, 30 against 10, and a different colour from the first.
    addNote(QStringLiteral("history_id, note, colorName, dateCreated"),
            QStringLiteral("%1, '  Second \n', 'FFF798', 30").arg(take));
    // Both pictures have an empty text, so they must not leave stray separators in the joined text
    // below.
    addNote(QStringLiteral("history_id, kind, filename, note"), QStringLiteral("%1, 'image', 'p#1.jpg', ''").arg(take));
    addNote(QStringLiteral("history_id, kind, filename, note"), QStringLiteral("%1, 'image', 'p2.jpg', ''").arg(take));

    EXPECT_EQ(notes().notesTextForShotIDJoinedByString(take, QStringLiteral(" | ")), QStringLiteral("First | Second"));
    EXPECT_EQ(notes().notesTextForShotIDJoinedByString(9999, QStringLiteral(" | ")), QString());
    // Two colours among the take's texts give no common colour, so the result is empty.
    EXPECT_EQ(notes().hexNoteColorStrForShotID(take), QString());
    // The class does not come from the newest note: its FFF798 would give y, as in the palette
    // test.
    EXPECT_EQ(notes().cssClassNameForShotID(take), QStringLiteral("b"));
    EXPECT_DOUBLE_EQ(notes().newestStartDateDoubleForShotID(take), 30);
    // Links are joined by a comma and a blank. The address is percent-encoded while the shown name
    // stays readable.
    EXPECT_EQ(notes().imageNotesHTMLforShotID(take),
              QStringLiteral("<a href=\"p%231.jpg\" target=\"_blank\">p#1.jpg</a>, "
                             "<a href=\"p2.jpg\" target=\"_blank\">p2.jpg</a>"));

    // Once both texts share B4F0FF, the same call reports that colour; the two pictures, added
    // without a colour, do not stand in its way.
    db.exec(QStringLiteral("UPDATE shotnotes SET colorName = 'B4F0FF' WHERE colorName = 'FFF798'"));
    EXPECT_EQ(notes().hexNoteColorStrForShotID(take), QStringLiteral("B4F0FF"));
}

TEST_F(LookupsTest, HtmlBlocksAlternateAndPlaceVoiceFiles)
{
    const qint64 take = addTake(QStringLiteral("project_id"), QStringLiteral("1"));
    // This text needs both conversions: the < must be escaped to &lt;, and the line break becomes
    // a <br> that must itself stay unescaped.
    addNote(QStringLiteral("history_id, kind, note, colorName"), QStringLiteral("%1, 'text', 'a < b\nc', 'FFF798'").arg(take));
    addNote(QStringLiteral("history_id, kind, note, filename"),
            QStringLiteral("%1, 'voice', 'Listen: v1 please', 'v1.caf'").arg(take));
    addNote(QStringLiteral("history_id, kind, note, filename"), QStringLiteral("%1, 'voice', '', 'v2.caf'").arg(take));

    // The blocks alternate lite, dark, lite in the order of the notes, and the first also carries
    // its colour letter y. The voice file v1.caf lands where v1 stands in the text, while the note
    // without text shows its player alone.
    EXPECT_EQ(notes().htmlNotesTextForShotIDIncludeLinksReportContext(take, true, QString()),
              QStringLiteral("<div class=\"noteylite\">a &lt; b<br>c</div>"
                             "<div class=\"notedark\">Listen: <audio src=\"v1.caf\" controls></audio>v1.caf please</div>"
                             "<div class=\"notelite\"><audio src=\"v2.caf\" controls></audio>v2.caf</div>"));
    // Without links the text 'Listen: v1 please' stays as written, and the empty voice note falls
    // back to its bare file name, so its block is not blank.
    EXPECT_EQ(notes().htmlNotesTextForShotIDIncludeLinksReportContext(take, false, QString()),
              QStringLiteral("<div class=\"noteylite\">a &lt; b<br>c</div>"
                             "<div class=\"notedark\">Listen: v1 please</div>"
                             "<div class=\"notelite\">v2.caf</div>"));
    // A take without notes gives no text at all, not an empty div.
    EXPECT_EQ(notes().htmlNotesTextForShotIDIncludeLinksReportContext(9999, true, QString()), QString());
}

TEST_F(LookupsTest, NoteRowsForANotesTable)
{
    const qint64 take = addTake(QStringLiteral("project_id"), QStringLiteral("1"));
    // The note that sorts last is added first, so the ascending order below cannot come from the
    // order of insertion.
    const qint64 b = addNote(QStringLiteral("history_id, note"), QStringLiteral("%1, 'b rain'").arg(take));
    const qint64 a = addNote(QStringLiteral("history_id, note"), QStringLiteral("%1, 'a Rain and wind'").arg(take));
    const QVariantList rows = notes().notesForShotIDSearchClauseSortBySortDirection(take, QString(), QStringLiteral("note"),
                                                                                    QStringLiteral("ASC"));
    // Each row pairs a key with its table name. The search further down mixes rows of two tables,
    // where a key alone would be ambiguous.
    EXPECT_EQ(rows, (QVariantList{QVariantList{a, "shotnotes"}, QVariantList{b, "shotnotes"}}));
    // Without the companion's script notes the search answers nothing.
    EXPECT_TRUE(notes()
                    .notesForScriptSceneScenePrefixSceneSetupTakeIDProjectIDDaySoundRollSearchKeywordsStrSortBySortDirection(
                        QString(), QString(), QString(), 0, 1, 1, QString(), QStringLiteral("rain wind"),
                        QStringLiteral("note"), QStringLiteral("ASC"))
                    .isEmpty());
    // The same search that just answered nothing has rows to find once this table exists.
    db.exec(QStringLiteral("CREATE TABLE script_notes (pk integer PRIMARY KEY, project_id integer, shootDay integer, "
                           "keyStr text, keyValueStr text, noteText text)"));
    db.exec(QStringLiteral("INSERT INTO script_notes (project_id, shootDay, keyStr, keyValueStr, noteText) "
                           "VALUES (1, 1, 'day', '', 'WIND and rain')"));
    // The words are split at blanks, the double one included, and each must occur, in either case
    // and in any order. 'a Rain and wind' and 'WIND and rain' qualify; 'b rain' lacks wind and
    // stays out.
    const QVariantList found =
        notes().notesForScriptSceneScenePrefixSceneSetupTakeIDProjectIDDaySoundRollSearchKeywordsStrSortBySortDirection(
            QString(), QString(), QString(), 0, 1, 1, QString(), QStringLiteral("Rain  wind"), QStringLiteral("note"),
            QStringLiteral("ASC"));
    // The size is asserted, not just expected, because the next lines index into the list.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].toList().value(0).toLongLong(), a);
    EXPECT_EQ(found[1].toList().value(1).toString(), QStringLiteral("script_notes"));
}
