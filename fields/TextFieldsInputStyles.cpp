// Input styles: the code in a field's `input_style` that says how the
// companion app takes the field's value, the options in `addl_styles`, their
// display texts and the edit permissions of a row.

#include "TextFields.h"

#include "LocalizedStrings.h"
#include "VellDAO.h"
#include "VellUtils.h"

namespace {

// The label is a localization key, while the detail is shown as given. The two-argument arg()
// fills both places in one pass, so a percent sign inside a group name is not taken for another
// place marker. fieldInputFromGUIstr later takes the "label (detail)" form apart again.
QString labelWithDetail(const char* labelKey, const QString& detail)
{
    const QString label = NSLocalizedString(QString::fromLatin1(labelKey));
    return detail.isEmpty() ? label : QStringLiteral("%1 (%2)").arg(label, detail);
}

// "L_" is not among these prefixes, so a list code passes validatedInputStyle unchanged, although
// snippetCategoryForInputStyle does read a group from it.
bool isSnippetGroupStyle(const QString& code)
{
    return code.startsWith(QLatin1String("S_")) || code.startsWith(QLatin1String("M_"))
           || code.startsWith(QLatin1String("G_"));
}

} // namespace

QString TextFields::inputStyleForFieldNamed(const QString& fieldName)
{
    QString name = resolvedFieldName(fieldName);
    // Derived fields take the style of the field they show.
    if (name.startsWith(QLatin1String("ScriptRoll")))
        name = QStringLiteral("Roll");
    else if (name.startsWith(QLatin1String("ScriptFraming")))
        name = QStringLiteral("framing");
    else if (name.startsWith(QLatin1String("ScriptSubject")))
        name = QStringLiteral("ScriptSubject");
    else if (name.startsWith(QLatin1String("SceneCurrentSD")) || name.startsWith(QLatin1String("SceneNextSD")))
        name = QStringLiteral("Scene");
    else if (name.startsWith(QLatin1String("TakeCurrentSD")) || name.startsWith(QLatin1String("TakeNextSD")))
        name = QStringLiteral("Take");
    // The mapping above changes only which row is read. The stored code is then checked, so a
    // caller gets a bare "S_", "M_" or "G_" when the group it names has no snippets.
    return validatedInputStyle(stringFromColumnForFieldNamed(QStringLiteral("input_style"), name));
}

// A group code keeps its group only while that group is active: "S_Weather" stays as it is if
// Weather has snippets and otherwise becomes "S_". The kind of input therefore survives the loss
// of its group. The stored column is not changed.
QString TextFields::validatedInputStyle(const QString& inputStyle)
{
    if (!isSnippetGroupStyle(inputStyle))
        return inputStyle;
    return isActiveSnippetCategory(inputStyle.mid(2)) ? inputStyle : inputStyle.left(2);
}

bool TextFields::isActiveSnippetCategory(const QString& groupName)
{
    // Without snippets the query is not run, and each group code checked through here falls back
    // to its bare prefix.
    if (!m_hasSnippets)
        return false;
    // The join means a category without any snippet does not count as active. DISTINCT folds a
    // category's many snippets into one row, which is what lets the test for exactly one row work.
    const QVariantList rows = singleValues(
        QStringLiteral("SELECT DISTINCT `c`.`name` FROM `snips` `s`, `snip_categories` `c` WHERE `c`.`pk` = "
                       "`s`.`category_id` AND `c`.`name` = '%1'")
            .arg(esc(groupName)));
    return rows.size() == 1;
}

QString TextFields::snippetCategoryForInputStyle(const QString& inputStyle)
{
    // An empty answer has two meanings: the code has none of these prefixes, or it is a bare
    // prefix without a group.
    for (const char* prefix : {"S_", "M_", "L_", "G_"}) {
        if (inputStyle.startsWith(QLatin1String(prefix)))
            return inputStyle.mid(2);
    }
    return QString();
}

void TextFields::useDefaultSnippetGroupNameForFieldNamed(const QString& groupName, const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    if (name.isEmpty())
        return;
    // The column is read directly, without the derived-field mapping of inputStyleForFieldNamed,
    // because the same row is written below.
    const QString code = stringFromColumnForFieldNamed(QStringLiteral("input_style"), name);
    // The present kind of input is kept and only the group changes: "M_Old" with the new group
    // "Lenses" becomes "M_Lenses". A code that is neither a menu nor a button style, such as
    // "ABC", becomes a snippet style.
    const QString prefix = code.startsWith(QLatin1String("M_"))   ? QStringLiteral("M_")
                           : code.startsWith(QLatin1String("G_")) ? QStringLiteral("G_")
                                                                  : QStringLiteral("S_");
    saveInputStyleForFieldNamed(prefix + groupName, name);
}

QString TextFields::guiStrForFieldInputStyle(const QString& inputStyle)
{
    const QString& code = inputStyle;
    if (code == QLatin1String("ABC"))
        return labelWithDetail("Keyboard", QString());
    if (code == QLatin1String("SitCom"))
        return labelWithDetail("Keypad", NSLocalizedString(QStringLiteral("SitCom1")));
    if (code == QLatin1String("SitCom2"))
        return labelWithDetail("Keypad", NSLocalizedString(QStringLiteral("SitCom2")));
    if (code == QLatin1String("CAM"))
        return labelWithDetail("Keypad", NSLocalizedString(QStringLiteral("CameraLetter")));
    if (code == QLatin1String("1/8"))
        return labelWithDetail("Keypad", NSLocalizedString(QStringLiteral("Eighths")));
    // validatedInputStyle leaves these codes alone, since none begins with a snippet prefix. The
    // code itself is thus the detail, as in "Keypad (123/123)", and can be read back from the
    // text.
    if (code.startsWith(QLatin1String("123")) || code.startsWith(QLatin1String("F123"))
        || code.startsWith(QLatin1String("T123")) || code == QLatin1String("PREFIX"))
        return labelWithDetail("Keypad", validatedInputStyle(code));
    if (code == QLatin1String("S_"))
        return labelWithDetail("Snippets", QString());
    if (code.startsWith(QLatin1String("M_")))
        return labelWithDetail("Menus", code.mid(2));
    if (code.startsWith(QLatin1String("L_")))
        return labelWithDetail("List", QString());
    if (code == QLatin1String("G_"))
        return labelWithDetail("Buttons", QString());
    if (code.startsWith(QLatin1String("G_")))
        return labelWithDetail("Buttons", code.mid(2));
    if (code.startsWith(QLatin1String("S_")))
        return labelWithDetail("Snippets", code.mid(2));
    if (code == QLatin1String("VCARD"))
        return labelWithDetail("Contacts", QString());
    if (code == QLatin1String("DATE"))
        return labelWithDetail("Date", QString());
    if (code == QLatin1String("TIME"))
        return labelWithDetail("Time", QString());
    // This test has to come before the prefix test below, which would answer an empty text for the
    // bare code.
    if (code == QLatin1String("F_"))
        return labelWithDetail("Filename", QString());
    if (code.startsWith(QLatin1String("F_")))
        return code.mid(2);
    if (code == QLatin1String("HIST"))
        return labelWithDetail("History", QString());
    // An unknown code stays visible in the parentheses, so "XYZ" gives "Keyboard (XYZ)" and reads
    // back as "XYZ". An empty code gives the plain label.
    return labelWithDetail("Keyboard", validatedInputStyle(code));
}

// Works on localized labels, so the text must have been made in the language now in use. Labels
// without a detail are compared first, then the part in parentheses is taken out.
QString TextFields::fieldInputFromGUIstr(const QString& displayText)
{
    const auto is = [&displayText](const char* key) {
        return displayText == NSLocalizedString(QString::fromLatin1(key));
    };
    if (is("Contacts"))
        return QStringLiteral("VCARD");
    if (is("Date"))
        return QStringLiteral("DATE");
    // Compared by its beginning, so whatever follows the label is dropped.
    if (displayText.startsWith(NSLocalizedString(QStringLiteral("Filename"))))
        return QStringLiteral("F_");
    if (is("History"))
        return QStringLiteral("HIST");
    if (is("Snippets"))
        return QStringLiteral("S_");
    if (is("Menus"))
        return QStringLiteral("M_");
    if (is("List"))
        return QStringLiteral("L_");
    if (is("Buttons"))
        return QStringLiteral("G_");

    // remove() changes the string it is called on, and displayText is still needed whole for the
    // prefix tests below.
    QString text = displayText;
    const QStringList pieces = text.remove(QLatin1Char(')')).split(QLatin1Char('('));
    // Exactly one opening parenthesis is expected. "Menus (Lenses)" splits into "Menus " and
    // "Lenses"; plain "Keyboard" gives a single piece and so becomes "ABC".
    if (pieces.size() != 2)
        return QStringLiteral("ABC");
    const QString& detail = pieces.at(1);
    const auto beginsWith = [&displayText](const char* key) {
        return displayText.startsWith(NSLocalizedString(QString::fromLatin1(key)));
    };
    if (beginsWith("Snippets"))
        return QStringLiteral("S_") + detail;
    if (beginsWith("Menus"))
        return QStringLiteral("M_") + detail;
    if (beginsWith("List"))
        return QStringLiteral("L_") + detail;
    if (beginsWith("Buttons"))
        return QStringLiteral("G_") + detail;
    // For the remaining labels the detail is taken as the code itself: "Keypad (123.123)" gives
    // "123.123".
    return detail;
}

bool TextFields::addInputStyleOptionToFieldNamed(const QString& inputStyle, const QString& fieldName)
{
    openForFieldNamed(fieldName);
    // The row must be open before this test, as both the key and the options are read from the
    // object. False means that nothing was saved.
    if (pk() == 0 || m_addl_styles.contains(inputStyle))
        return false;
    // Options are kept in one text divided by bars, without a leading bar: "ABC" plus "HIST" gives
    // "ABC|HIST".
    m_addl_styles = m_addl_styles.isEmpty() ? inputStyle : m_addl_styles + QLatin1Char('|') + inputStyle;
    save();
    return true;
}

void TextFields::clearFileInputStyleOptionsForFieldNamed(const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    // Only a file style is replaced by the keyboard style; the options below are emptied whatever
    // the style is.
    if (inputStyleForFieldNamed(name).startsWith(QLatin1String("F_")))
        saveInputStyleForFieldNamed(QStringLiteral("ABC"), name);
    saveStringToTableFieldForFieldNamed(QString(), QStringLiteral("addl_styles"), name);
}

bool TextFields::canEditInputStyleForFieldNamed(const QString& fieldName)
{
    const QVariantList values =
        singleValues(QStringLiteral("SELECT `canEditStyle` FROM %1 WHERE `name` = '%2' LIMIT 1")
                         .arg(table(), esc(resolvedFieldName(fieldName))));
    // A field without a row counts as not editable.
    return values.size() == 1 && VellUtils::integerValue(values.first().toString()) != 0;
}

bool TextFields::canEditLabelForFieldNamed(const QString& fieldName)
{
    const QVariantList values =
        singleValues(QStringLiteral("SELECT `canEditLabel` FROM %1 WHERE `name` = '%2' LIMIT 1")
                         .arg(table(), esc(resolvedFieldName(fieldName))));
    return values.size() == 1 && VellUtils::integerValue(values.first().toString()) != 0;
}

// The condition goes into the statement as it stands, so the caller must quote and escape its
// values. Every row it matches is changed, not just one.
void TextFields::enableInputStyleEditWhere(const QString& condition)
{
    doQuery(QStringLiteral("UPDATE %1 SET canEditStyle = '1' WHERE %2").arg(table(), condition));
}

void TextFields::disableInputStyleEditWhere(const QString& condition)
{
    doQuery(QStringLiteral("UPDATE %1 SET canEditStyle = '0' WHERE %2").arg(table(), condition));
}

bool TextFields::isShutterAngle()
{
    // The flag of this one row decides between angle and speed; rawLabelForFieldNamed chooses the
    // field's name by it.
    return VellUtils::integerValue(flagsForFieldNamed(QStringLiteral("ShutterSpeed"))) == 1;
}
