/*
 * Keeps the named styles and drives a second record that holds their pieces. wakeFromInit() makes
 * that element record on the same database path, and opening, closing and delegate changes are
 * passed on to it. Look-ups and deletion by name accept the "F_" code and either case of category,
 * because save() stores categories in lower case. For an upgrade, needsDataUpgrade() tests for
 * empty tables and then for the built-in sound-folder style, and upgradeAllData() repeats both
 * tests, each just before its own remedy.
 */
#include "FilenameStyles.h"

#include "FilenameElements.h"
#include "VellDAO.h"

#include "LocalizedStrings.h"
#include "Log.h"

namespace {

QString esc(const QString& text)
{
    return VellActiveRecord::escape_str(text);
}

// Drops one code only: "F_Roll" gives "Roll", and "F_F_Roll" gives "F_Roll".
QString styleName(const QString& nameOrCode)
{
    return nameOrCode.startsWith(QLatin1String("F_")) ? nameOrCode.mid(2) : nameOrCode;
}

// The separator elements of the built-in sound-folder style.
const QString kNoBreakSpace = QString(QChar(0x00A0));

} // namespace

// Constructor and destructor are defined here, where FilenameElements is a complete type; the
// header only declares it, and the unique_ptr needs the full type to delete it.
FilenameStyles::FilenameStyles() = default;

FilenameStyles::~FilenameStyles() = default;

QString FilenameStyles::createTableSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (pk integer PRIMARY KEY AUTOINCREMENT,category varchar(31),"
                          "name varchar(31),readonly boolean)")
        .arg(QLatin1String(kTableName));
}

void FilenameStyles::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    wakeTable(QString::fromLatin1(kTableName), createTableSql());
    addFields({{QStringLiteral("readonly"), QStringLiteral("boolean")}});
    addIndexToTableForFieldNamed(myTableName(), QStringLiteral("category"));
    addIndexToTableForFieldNamed(myTableName(), QStringLiteral("name"));
    // Until this line has run the pointer is null, which is why the forwarding methods below test
    // it. The upgrade and position methods do not, so they need the set-up first.
    m_myFilenameElements = VellActiveRecord::makeWithDatabasePath<FilenameElements>(myDatabasePath());
}

void FilenameStyles::openUserData()
{
    VellActiveRecord::openUserData();
    if (m_myFilenameElements)
        m_myFilenameElements->openUserData();
}

void FilenameStyles::closeUserData()
{
    VellActiveRecord::closeUserData();
    if (m_myFilenameElements)
        m_myFilenameElements->closeUserData();
}

void FilenameStyles::setDaoActionsDelegate(ActionsDelegate* delegate)
{
    VellActiveRecord::setDaoActionsDelegate(delegate);
    if (m_myFilenameElements)
        m_myFilenameElements->setDaoActionsDelegate(delegate);
}

void FilenameStyles::nuInstance()
{
    VellActiveRecord::nuInstance();
    m_category = QString(QLatin1String(""));
    m_name = QString(QLatin1String(""));
    m_readonly = false;
}

void FilenameStyles::loadFieldMembers()
{
    nuInstance();
    const QVariantList row = currentRow();
    if (row.isEmpty())
        return;
    setPk(integerAt(row, 0));
    m_category = stringAt(row, 1);
    m_name = stringAt(row, 2);
    if (row.size() > 3)
        m_readonly = boolAt(row, 3);
}

void FilenameStyles::save()
{
    // Look-ups lower-case the category they are given and compare it exactly, so a stored "Sound"
    // would not be found.
    m_category = m_category.toLower();
    if (pk() <= 0)
        setPk(0);
    saveRowValues({QStringLiteral("category"), QStringLiteral("name"), QStringLiteral("readonly")},
                  {m_category, m_name, integerFromBoolean(m_readonly)});
}

// ---------------------------------------------------------------------------
// Look-ups

qint64 FilenameStyles::idForNameInCategory(const QString& name, const QString& category)
{
    // The name keeps its case: "F_Roll A" in "Sound" is searched as name 'Roll A' in category
    // 'sound'. AUTOINCREMENT keys start at 1, so 0 is free to mean that nothing was found.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `name` = '%2' AND `category` = '%3' "
                                            "ORDER BY `pk` ASC LIMIT 1")
                                 .arg(myTableName(), esc(styleName(name)), esc(category.toLower())),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.isEmpty() ? 0 : results.first().toLongLong();
}

QVariantList FilenameStyles::stylesForCategory(const QString& category)
{
    const QString where = category.isEmpty()
        ? QStringLiteral("WHERE 1")
        : QStringLiteral("WHERE `category` = '%1'").arg(esc(category.toLower()));
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `name`, `readonly` FROM `%1` %2 ORDER BY `name` ASC, `pk` ASC")
                                 .arg(myTableName(), where),
                             ResultRowsAsArrays);
    return myDao()->theResults();
}

bool FilenameStyles::isUniqueNameInCategoryToID(const QString& name, const QString& category, qint64 pk)
{
    // These two names are refused in every category, whether or not a row has them; the first is
    // compared in its localized form.
    if (name == NSLocalizedString(QStringLiteral("Keyboard")) || name == QLatin1String("Sequential"))
        return false;
    // Leaving out the style's own key lets it keep its name when saved again. Name and category
    // are compared exactly as given here, so the category must come in lower case and the name
    // without "F_".
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `name` = '%2' AND `category` = '%3' "
                                            "AND `pk` <> '%4' LIMIT 1")
                                 .arg(myTableName(), esc(name), esc(category), QString::number(pk)),
                             ResultSingleColumnValues);
    return myDao()->theResults().isEmpty();
}

void FilenameStyles::deleteStyleNamedInCategory(const QString& name, const QString& category)
{
    const QString match = QStringLiteral("`name` = '%1' AND `category` = '%2'")
                              .arg(esc(styleName(name)), esc(category.toLower()));
    // The elements go first because their statement finds the styles by name; with the styles
    // already deleted it would match nothing and leave the elements behind. The transaction keeps
    // the two deletions together.
    beginTransaction();
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `style_id` IN (SELECT `pk` FROM `%2` WHERE %3)")
                .arg(QLatin1String(FilenameElements::kTableName), myTableName(), match));
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE %2").arg(myTableName(), match));
    endTransaction();
}

// ---------------------------------------------------------------------------
// Positions

void FilenameStyles::rebuildUserSortsForStyleID(qint64 styleID)
{
    m_myFilenameElements->rebuildUserSortsForStyleID(styleID);
}

void FilenameStyles::rebuildAllUserSorts()
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM %1 ORDER BY `pk`").arg(myTableName()),
                             ResultSingleColumnValues);
    // Held as a copy, so the loop does not depend on the DAO's result list while the renumbering
    // runs further queries.
    const QVariantList styles = myDao()->theResults();
    for (const QVariant& style : styles)
        rebuildUserSortsForStyleID(style.toLongLong());
}

// ---------------------------------------------------------------------------
// Upgrade

bool FilenameStyles::needsFullDataUpgrade()
{
    return VellActiveRecord::needsDataUpgrade() || count() == 0 || m_myFilenameElements->count() == 0;
}

bool FilenameStyles::needsSoundDevicesFolderStyle()
{
    const qint64 styleID = idForNameInCategory(QString::fromLatin1(kSoundDevicesFolderStyleName), QStringLiteral("sound"));
    if (styleID <= 0)
        return true;
    // When no element is there the record holds its reset values, whose empty data differs from
    // the separator, so a missing element counts as damage. The test replaces the element record's
    // current row.
    m_myFilenameElements->openElementAtIndexForStyleID(1, styleID);
    return m_myFilenameElements->data() != kNoBreakSpace;
}

bool FilenameStyles::needsDataUpgrade()
{
    if (needsFullDataUpgrade()) {
        VELL_LOG(QStringLiteral("because the styles or their elements are empty"));
        return true;
    }
    if (needsSoundDevicesFolderStyle()) {
        VELL_LOG(QStringLiteral("because the built-in sound folder style is missing or damaged"));
        return true;
    }
    return false;
}

void FilenameStyles::upgradeAllData()
{
    // The reset must come first, since it empties both tables and would delete a style built
    // before it. The second test then sees the refilled rows, and it also runs when the reset was
    // refused.
    if (needsFullDataUpgrade())
        resetToDefaults();
    if (needsSoundDevicesFolderStyle())
        buildSoundDevices6SeriesFolderStyle();
}

bool FilenameStyles::resetToDefaults()
{
    // Without default rows to copy, emptying the tables would only lose the
    // user's styles.
    if (countBundleRecords() == 0 || m_myFilenameElements->countBundleRecords() == 0) {
        VELL_LOG(QStringLiteral("the default styles cannot be read or are empty; the styles are kept"));
        return false;
    }
    // Both sets of defaults were counted above, so neither table is emptied while the other has
    // nothing to be refilled from.
    deleteAllAndVacuum(true);
    importAllRecordsFromBundle();
    m_myFilenameElements->deleteAllAndVacuum(true);
    m_myFilenameElements->importAllRecordsFromBundle();
    return true;
}

void FilenameStyles::buildSoundDevices6SeriesFolderStyle()
{
    const QString name = QString::fromLatin1(kSoundDevicesFolderStyleName);
    deleteStyleNamedInCategory(name, QStringLiteral("sound"));
    // Clears the key, so that save() inserts a new style and does not overwrite the one held
    // before.
    nuInstance();
    m_category = QStringLiteral("sound");
    m_name = name;
    m_readonly = true;
    save();
    // The new key links the elements to the style. Without one the insert has failed, and elements
    // written now would belong to no style.
    const qint64 styleID = pk();
    if (styleID <= 0)
        return;
    struct Piece {
        QString data;
        bool readonly;
    };
    // The three texts can be edited and the two separators cannot, so
    // elementsForEditingWithStyleID() returns three of the five. The array order is the composing
    // order, as each save() goes after the style's last element.
    const Piece pieces[] = {{QStringLiteral("Top"), false}, {kNoBreakSpace, true}, {QStringLiteral("Mid"), false},
                            {kNoBreakSpace, true},          {QStringLiteral("Bot"), false}};
    FilenameElements& element = *m_myFilenameElements;
    for (const Piece& piece : pieces) {
        // After a save() the record stands for the row just written; without this reset the next
        // piece would overwrite it.
        element.nuInstance();
        element.setStyle_id(styleID);
        element.setKind(FilenameElements::TextElement);
        element.setPadlength(0);
        element.setPadstring(QStringLiteral("0"));
        element.setData(piece.data);
        element.setReadonly(piece.readonly);
        element.save();
    }
}
