// A take's notes as text: the keywords text the FCPXML export turns into
// keywords, and the pieces of the companion app's reports (joined texts, the
// note colour and its CSS class, HTML blocks for picture, voice and text
// notes, and two note searches for a notes table).

#include "ShotNotes.h"

#include "HtmlEntities.h"
#include "VellDAO.h"

#include <QHash>

namespace {

QString idText(qint64 id)
{
    return QString::number(id);
}

// The report style sheet defines one class per colour of the notes palette.
const QHash<QString, QString>& paletteLetters()
{
    // Built on the first call and shared afterwards. Keys are upper-case hex without a leading
    // '#', and the lookup is exact, so "fff798" finds nothing.
    static const QHash<QString, QString> letters{
        {QStringLiteral("FFF798"), QStringLiteral("y")}, {QStringLiteral("B4F0FF"), QStringLiteral("b")},
        {QStringLiteral("A6FFA3"), QStringLiteral("g")}, {QStringLiteral("F9A79F"), QStringLiteral("s")},
        {QStringLiteral("C1D0FE"), QStringLiteral("p")}, {QStringLiteral("DADADA"), QStringLiteral("a")},
        {QStringLiteral("FEC0C3"), QStringLiteral("k")}, {QStringLiteral("FDC050"), QStringLiteral("d")},
        {QStringLiteral("FFE08D"), QStringLiteral("f")}, {QStringLiteral("E36285"), QStringLiteral("r")},
        {QStringLiteral("F5D4AC"), QStringLiteral("t")},
    };
    return letters;
}

// Only the end of the context counts. Any other context gives an empty class, which linkPiece
// reads as "no preview picture".
QString inlinePictureClass(const QString& reportContext)
{
    if (reportContext.endsWith(QLatin1String("notescol")))
        return QStringLiteral("inlineColImageNote");
    if (reportContext.endsWith(QLatin1String("notesrow")))
        return QStringLiteral("inlineRowImageNote");
    return QString();
}

QString audioPiece(const QString& fileRef, const QString& name)
{
    // Both values go in through one arg call, which fills the markers in a single pass. Chained
    // calls would scan the inserted text again, and a reference such as "take%232.jpg" would then
    // have its "%23" taken for a marker.
    return QStringLiteral("<audio src=\"%1\" controls></audio>%2").arg(fileRef, name);
}

QString linkPiece(const QString& fileRef, const QString& name, const QString& pictureClass)
{
    const QString preview =
        pictureClass.isEmpty() ? QString() : QStringLiteral(" <img src=\"./%1\" class=\"%2\">").arg(fileRef, pictureClass);
    // The preview already holds the file reference, so it too must go in with the others in one
    // call.
    return QStringLiteral("<a href=\"%1\" target=\"_blank\">%2%3</a>").arg(fileRef, name, preview);
}

// The file's piece placed where the note text names the file, or after it.
QString withFilePiece(const QString& content, const QString& base, const QString& filePiece)
{
    // The test for an empty base has to come first: every text contains the empty string, and
    // replacing it would put the piece between all the characters. Otherwise each occurrence of
    // base is replaced, with case respected.
    if (!base.isEmpty() && content.contains(base))
        return QString(content).replace(base, filePiece);
    return content + QLatin1Char(' ') + filePiece;
}

// Takes off at most one occurrence of the suffix, and only if the case matches. The name is passed
// by value, so the caller's string stays as it was.
QString withoutSuffix(QString name, const QString& suffix)
{
    if (name.endsWith(suffix))
        name.chop(suffix.size());
    return name;
}

} // namespace

QStringList ShotNotes::keywordsNoteTextForShotID(qint64 shotID)
{
    // A held answer counts even when its list is empty; the database is asked only when there is
    // no held answer at all.
    if (std::optional<QStringList> held = heldKeywordNotesForShotID(shotID))
        return *held;
    // Asked once per take of an export: the key is bound, as the quoted text
    // it stood for, so the statement is compiled once.
    doQueryWithValuesAndFetchResultsAs(QStringLiteral("SELECT `note` FROM `%1` WHERE `history_id` = ? AND `note` <> '' AND "
                                                      "`kind` = 'keywords' ORDER BY `pk` ASC")
                                           .arg(myTableName()),
                                       {idText(shotID)}, ResultSingleColumnValues);
    QStringList texts;
    for (const QVariant& value : myDao()->theResults())
        texts << value.toString();
    return texts;
}

// Joins the notes of all kinds in key order. Notes that hold only white space pass the SQL test,
// so they are dropped here after trimming: "A", "  " and "B" with the separator ", " give "A, B".
QString ShotNotes::notesTextForShotIDJoinedByString(qint64 shotID, const QString& separator)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `note` FROM `%1` WHERE `history_id` = '%2' AND `note` <> '' "
                                            "ORDER BY `pk` ASC")
                                 .arg(myTableName(), idText(shotID)),
                             ResultSingleColumnValues);
    QString joined;
    for (const QVariant& value : myDao()->theResults()) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            continue;
        // The text is never empty at this point, so an empty joined means that nothing has been
        // added yet and no separator is due.
        joined += joined.isEmpty() ? text : separator + text;
    }
    return joined;
}

// Returns 0 for a take without notes. A newest date that is NULL or not a number also comes back
// as 0, so 0 means "no usable date" and not a moment.
double ShotNotes::newestStartDateDoubleForShotID(qint64 shotID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `dateCreated` FROM `%1` WHERE `history_id` = '%2' "
                                            "ORDER BY `dateCreated` DESC LIMIT 1")
                                 .arg(myTableName(), idText(shotID)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.isEmpty() ? 0 : results.first().toDouble();
}

// Gives a colour only when all coloured notes of the take agree on it. The grouping leaves one row
// per distinct colour, so three yellow notes give one row and their colour, while a yellow and a
// blue one give two rows and an empty string. Notes without a colour do not count.
QString ShotNotes::hexNoteColorStrForShotID(qint64 shotID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `colorName` FROM `%1` WHERE `history_id` = '%2' AND "
                                            "`colorName` <> '' GROUP BY `colorName`")
                                 .arg(myTableName(), idText(shotID)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.size() == 1 ? results.first().toString() : QString();
}

// Unlike hexNoteColorStrForShotID, this still answers for a take with mixed colours. With FFF798
// first used at key 9 and B4F0FF at key 4, the result is "b". No colour, or one outside the
// palette, gives an empty string.
QString ShotNotes::cssClassNameForShotID(qint64 shotID)
{
    // The colour of the note with the lowest id comes first.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `colorName` FROM `%1` WHERE `history_id` = '%2' AND "
                                            "`colorName` <> '' GROUP BY `colorName` ORDER BY MIN(`pk`) ASC")
                                 .arg(myTableName(), idText(shotID)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.isEmpty() ? QString() : cssClassForColorHexStr(results.first().toString());
}

QString ShotNotes::cssClassForColorHexStr(const QString& hexColor)
{
    return paletteLetters().value(hexColor);
}

QString ShotNotes::imageNotesHTMLforShotID(qint64 shotID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `filename` FROM `%1` WHERE `history_id` = '%2' AND `kind` = "
                                            "'image' AND `filename` <> '' ORDER BY `pk` ASC")
                                 .arg(myTableName(), idText(shotID)),
                             ResultSingleColumnValues);
    const QVariantList names = myDao()->theResults();
    QString html;
    for (const QVariant& value : names) {
        const QString name = encodedStringForFormat(value.toString(), QStringLiteral("html"));
        const QString fileRef = encodedFilenameStringForFormat(name, QStringLiteral("html"));
        html += QStringLiteral("<a href=\"%1\" target=\"_blank\">%2</a>, ").arg(fileRef, name);
    }
    // Each link was added with a trailing separator, so the last one is cut off. Without pictures
    // the text is empty and nothing is cut.
    if (html.endsWith(QLatin1String(", ")))
        html.chop(2);
    return html;
}

// Writes one div per note of the take, in key order, including notes whose content stays empty.
// File names are looked at only for image and voice notes. With includeLinks false no link, player
// or preview is made.
QString ShotNotes::htmlNotesTextForShotIDIncludeLinksReportContext(qint64 shotID, bool includeLinks,
                                                                   const QString& reportContext)
{
    const QString pictureClass = inlinePictureClass(reportContext);
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `note`, `kind`, `colorName`, `filename` FROM `%1` WHERE "
                                            "`history_id` = '%2' ORDER BY `pk` ASC")
                                 .arg(myTableName(), idText(shotID)),
                             ResultRowsAsDictionaries);
    const QVariantList rows = myDao()->theResults();
    QString html;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantMap row = rows.at(i).toMap();
        const QString kind = row.value(QStringLiteral("kind")).toString();
        // Line breaks are turned into tags after the encoding; the other way round the encoder
        // would run over the inserted tags as well.
        QString content = encodedStringForFormat(row.value(QStringLiteral("note")).toString().trimmed(),
                                                 QStringLiteral("html"))
                              .replace(QLatin1Char('\n'), QLatin1String("<br>"));
        // Shades alternate by position in the result, starting with "lite", whatever the kind or
        // colour of the note.
        const QString shade = i % 2 == 0 ? QStringLiteral("lite") : QStringLiteral("dark");
        const QString name = encodedStringForFormat(row.value(QStringLiteral("filename")).toString(),
                                                    QStringLiteral("html"));
        const QString fileRef = encodedFilenameStringForFormat(name, QStringLiteral("html"));
        if ((kind == QLatin1String("image") || kind == QLatin1String("voice")) && !name.isEmpty()) {
            QString filePiece;
            if (includeLinks) {
                // The ending of the name decides between player and link, not the kind of the
                // note.
                filePiece = name.endsWith(QLatin1String(".caf")) ? audioPiece(fileRef, name)
                                                                 : linkPiece(fileRef, name, pictureClass);
            }
            if (content.isEmpty()) {
                // A note without text still shows its file: as a link or player if these are
                // wanted, otherwise as the bare name. A note with text and no links keeps just its
                // text.
                content = filePiece.isEmpty() ? name : filePiece;
            } else if (!filePiece.isEmpty()) {
                // The base comes from the encoded name because content is encoded too; a raw name
                // with special characters would not be found in it. For an image "IMG1.jpg" with
                // the note "IMG1 door", the link takes the place of "IMG1" and " door" follows it.
                const QString base = withoutSuffix(name, kind == QLatin1String("image") ? QStringLiteral(".jpg")
                                                                                        : QStringLiteral(".caf"));
                content = withFilePiece(content, base, filePiece);
            }
        }
        // The class is "note", the palette letter and the shade run together: a first note in
        // FFF798 gets "noteylite", a second one without a colour "notedark". One arg call keeps
        // percent signs in the note text from being read as markers.
        html += QStringLiteral("<div class=\"note%1%2\">%3</div>")
                    .arg(cssClassForColorHexStr(row.value(QStringLiteral("colorName")).toString()), shade, content);
    }
    return html;
}

QString ShotNotes::soundReportNotesForShotID(qint64 shotID)
{
    return htmlNotesTextForShotIDIncludeLinksReportContext(shotID, false, QStringLiteral("notescol"));
}

// noteHTML is taken as finished HTML and is not encoded again, while fileName is raw and gets
// encoded here. The name is found in the note only if the note was encoded the same way; otherwise
// the piece goes after the text.
QString ShotNotes::stringForNoteHTMLFileNameReportContext(const QString& noteHTML, const QString& fileName,
                                                          const QString& reportContext)
{
    const QString name = encodedStringForFormat(fileName, QStringLiteral("html"));
    if (name.isEmpty())
        return noteHTML;
    const QString fileRef = encodedFilenameStringForFormat(name, QStringLiteral("html"));
    const QString filePiece = fileName.endsWith(QLatin1String(".caf"))
        ? audioPiece(fileRef, name)
        : linkPiece(fileRef, name, inlinePictureClass(reportContext));
    if (noteHTML.isEmpty())
        return filePiece;
    // The kind of the note is not known here, so both endings are tried in turn.
    const QString base = withoutSuffix(withoutSuffix(name, QStringLiteral(".jpg")), QStringLiteral(".caf"));
    return withFilePiece(noteHTML, base, filePiece);
}

// Encodes only for the markup formats listed below, whose names are compared with case; for any
// other format the text comes back unchanged.
QString ShotNotes::encodedStringForFormat(const QString& text, const QString& format)
{
    if (text.isEmpty())
        return QString();
    static const QStringList markupFormats{QStringLiteral("html"), QStringLiteral("fcp"), QStringLiteral("msxml"),
                                           QStringLiteral("fsxml")};
    if (!markupFormats.contains(format))
        return text;
    // XML readers know no HTML names: the two that reports meet most are
    // written as numbers.
    return HtmlEntities::encode(text)
        .replace(QLatin1String("&Oslash;"), QLatin1String("&#216;"))
        .replace(QLatin1String("&oslash;"), QLatin1String("&#248;"));
}

// In a link '#' starts the fragment, so a browser would look for a file name cut off at that sign.
// No other character is replaced.
QString ShotNotes::encodedFilenameStringForFormat(const QString& text, const QString& format)
{
    return format == QLatin1String("html") ? QString(text).replace(QLatin1Char('#'), QLatin1String("%23")) : text;
}

// Column and direction become part of the statement itself, where they cannot be bound as values,
// so only known names pass. "pk" with "ASC" gives "`pk` ASC"; an unknown column or a lower-case
// "asc" gives an empty string, which means no sorting.
QString ShotNotes::buildSortStrForFieldSortDirection(const QString& column, const QString& direction)
{
    if (column.isEmpty() || direction.isEmpty())
        return QString();
    const bool knownColumn = column == QLatin1String("pk") || columnNames().contains(column);
    const bool knownDirection = direction == QLatin1String("ASC") || direction == QLatin1String("DESC");
    if (!knownColumn || !knownDirection)
        return QString();
    return QStringLiteral("`%1` %2").arg(column, direction);
}

// The condition is SQL text without WHERE or a leading AND, and it enters the statement unchanged.
// A shotID of 0 means the notes of all takes. Each row holds the key and the table name, not the
// note itself.
QVariantList ShotNotes::notesForShotIDSearchClauseSortBySortDirection(qint64 shotID, const QString& condition,
                                                                      const QString& sortBy,
                                                                      const QString& direction)
{
    QString sort = buildSortStrForFieldSortDirection(sortBy, direction);
    if (sort.size() > 1)
        sort = QStringLiteral("ORDER BY %1").arg(sort);
    QString where;
    if (shotID != 0) {
        where = condition.size() < 2
            ? QStringLiteral("WHERE `history_id` = '%1'").arg(idText(shotID))
            : QStringLiteral("WHERE `history_id` = '%1' AND %2").arg(idText(shotID), condition);
    } else {
        where = condition.size() >= 2 ? QStringLiteral("WHERE %1").arg(condition) : condition;
    }
    // The single arg call matters for conditions with LIKE patterns, whose percent signs must not
    // be read as markers.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk`, '%1' as `table_name` FROM `%1` %2 %3")
                                 .arg(myTableName(), where, sort),
                             ResultRowsAsArrays);
    return myDao()->theResults();
}

// Works in two modes: the notes that belong to one take and its shooting context, or a word
// search. Both read the note table and the script notes, and each row holds key, table name, kind
// and sort value.
QVariantList
ShotNotes::notesForScriptSceneScenePrefixSceneSetupTakeIDProjectIDDaySoundRollSearchKeywordsStrSortBySortDirection(
    const QString& scene, const QString& scenePrefix, const QString& sceneSetup, qint64 takeID, qint64 projectID,
    qint64 day, const QString& soundRoll, const QString& searchText, const QString& sortBy, const QString& direction)
{
    // Sort values must be names of columns; anything else sorts by the key.
    const bool knownSort = sortBy == QLatin1String("pk") || columnNames().contains(sortBy);
    const QString noteSort = knownSort ? QStringLiteral("`%1`").arg(sortBy) : QStringLiteral("`pk`");
    // Script notes keep their text in another column, so sorting by "note" is mapped to it. For
    // every other sort column they go by their key.
    const QString scriptSort = sortBy == QLatin1String("note") ? QStringLiteral("`noteText`") : QStringLiteral("`pk`");
    const QString dir = direction.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DESC")
                                                                                            : QStringLiteral("ASC");
    // This part and the script part must select the same four columns in the same order, since
    // UNION matches columns by position.
    const QString notePart = QStringLiteral("SELECT `pk`, 'shotnotes' AS `table_name`, `kind` AS `note_kind`, %1 AS "
                                            "`sort_field` FROM `%2` WHERE ")
                                 .arg(noteSort, myTableName());
    const QString scriptPart = QStringLiteral("SELECT `pk`, 'script_notes' AS `table_name`, `keyStr` AS `note_kind`, "
                                              "%1 AS `sort_field` FROM `script_notes` WHERE ")
                                   .arg(scriptSort);
    QStringList parts;
    // A take goes before a search: with a takeID the search text is ignored. Without one, a text
    // shorter than two characters also leads here.
    if (takeID != 0 || searchText.size() < 2) {
        const QString project = QStringLiteral("`project_id` = '%1'").arg(idText(projectID));
        // Joins four sets: the take's notes, the project's notes on the sound roll, those on the
        // prefixed scene, and those of the shooting day for this exact setup or for none. The
        // extra test on `keyValueStr` keeps an empty soundRoll from matching notes without a
        // value. A script note that meets two of the conditions appears once, because UNION drops
        // equal rows.
        parts << notePart + QStringLiteral("`history_id` = '%1'").arg(idText(takeID))
              << scriptPart
                     + QStringLiteral("%1 AND `keyStr` = 'soundroll' AND `keyValueStr` = '%2' AND `keyValueStr` != ''")
                           .arg(project, escape_str(soundRoll))
              << scriptPart
                     + QStringLiteral("%1 AND `keyStr` = 'prnote' AND `keyValueStr` = '%2'")
                           .arg(project, escape_str(scenePrefix + scene))
              << scriptPart
                     + QStringLiteral("%1 AND `shootDay` = '%2' AND `keyStr` != 'soundroll' AND (`keyValueStr` = '%3' "
                                      "OR `keyValueStr` = '')")
                           .arg(project, idText(day), escape_str(scenePrefix + scene + sceneSetup));
    } else {
        QStringList noteWords;
        QStringList scriptWords;
        for (const QString& part : searchText.split(QLatin1Char(' '))) {
            const QString word = part.trimmed().toLower();
            // Repeated spaces leave empty parts when the text is split; as patterns they would
            // match any text.
            if (word.isEmpty())
                continue;
            const QString pattern = escape_str(word);
            // The first percent sign stays as it is, "%1" is filled and the last one stays too, so
            // "door" becomes LIKE '%door%'.
            noteWords << QStringLiteral("`note` LIKE '%%1%'").arg(pattern);
            scriptWords << QStringLiteral("`noteText` LIKE '%%1%'").arg(pattern);
        }
        const QString noteWordsText = noteWords.isEmpty() ? QString() : QLatin1String(" AND ") + noteWords.join(QLatin1String(" AND "));
        const QString scriptWordsText =
            scriptWords.isEmpty() ? QString() : QLatin1String(" AND ") + scriptWords.join(QLatin1String(" AND "));
        // All words must occur in the same note, in any order. A search of nothing but spaces has
        // no words and finds every note with text. Neither part is limited to the project.
        parts << notePart + QStringLiteral("`note` != ''") + noteWordsText
              << scriptPart + QStringLiteral("`noteText` != ''") + scriptWordsText;
    }
    // The order applies to the whole union. 'shotnotes' sorts after 'script_notes', so DESC puts
    // the take notes first, and dir affects just the order within each table. A search for "2nd"
    // puts '%2nd%' into the parts; with a single arg call that is not mistaken for the marker of
    // dir.
    doQueryAndFetchResultsAs(QStringLiteral("%1 ORDER BY `table_name` DESC, `sort_field` %2")
                                 .arg(parts.join(QLatin1String(" UNION ")), dir),
                             ResultRowsAsArrays);
    return myDao()->theResults();
}
