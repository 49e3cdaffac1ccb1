#pragma once

// The field catalogue `historyfields`: one row per field per context of the
// companion logging app's data model (a tab, a report or list column, a sync
// list, a legend, the keyword list), each with an on/off switch, a position
// and a category. A row's `filename` is its catalogue key, the context letter,
// "_" and a field name ("k_Scene"); its `guiname` is the context letter.
//
// Only the keyword rows (context "k") are live here: the enabled ones decide
// which logged fields the FCPXML export writes as keywords, in catalogue
// order. The other contexts are seeded and upgraded so that the table stays
// complete for the companion app.
//
// Default rows come from the same table of the read-only default-records
// database. That database is read on a connection of its own, so the
// object's connection never leaves its own file.
//
// Lists that a caller pairs by position (keys with display names, keys with
// enable rows) are all ordered by `userSort` and then `pk`: rows of equal
// position come out in the same order from every query.
//
// The feature flags are plain object state (never stored) and only hide tab
// rows (context "p") from the queries.

#include "ResourcesBase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class TextFields;

// An enabled keyword row: its catalogue key and category.
struct KeywordFieldRow {
    QString filename;
    QString category;

    bool operator==(const KeywordFieldRow&) const = default;
};

// One catalogue row as the export sheet's check list pairs it: its switch and
// its catalogue key.
struct CatalogueEnableRow {
    bool enabled = false;
    QString filename;

    bool operator==(const CatalogueEnableRow&) const = default;
};

class HistoryFields : public ResourcesBase
{
public:
    static constexpr const char* kTableName = "historyfields";
    static QString createTableSql();

    // Arguments of the key lists.
    enum class Rows { All, EnabledOnly };
    enum class SoundRows { Exclude, Include };
    enum class ScriptRows { Exclude, Include };

    // The 13 tab rows of the companion app, in insertion order.
    static const QStringList& tabFieldNames();

    HistoryFields() = default;

    // ---- Set-up and current row ---------------------------------------------
    void wakeFromInit() override;
    void loadFieldMembers() override;
    void nuInstance() override;
    void save() override;
    void saveUserSortForInt(qint64 position) { setUserSort(position); }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool v) { m_enabled = v; }
    QString category() const { return m_category; }
    void setCategory(const QString& v) { m_category = v; }

    bool hasLTCin() const { return m_hasLTCin; }
    void setHasLTCin(bool v) { m_hasLTCin = v; }
    bool hasScriptPlugin() const { return m_hasScriptPlugin; }
    void setHasScriptPlugin(bool v) { m_hasScriptPlugin = v; }
    bool hasVividodi() const { return m_hasVividodi; }
    void setHasVividodi(bool v) { m_hasVividodi = v; }
    bool hasSoundPlugin() const { return m_hasSoundPlugin; }
    void setHasSoundPlugin(bool v) { m_hasSoundPlugin = v; }
    bool hasMultiCamPlugin() const { return m_hasMultiCamPlugin; }
    void setHasMultiCamPlugin(bool v) { m_hasMultiCamPlugin = v; }
    bool hasOstrade() const { return m_hasOstrade; }
    void setHasOstrade(bool v) { m_hasOstrade = v; }

    // ---- Seeding and upgrade ----------------------------------------------------
    void upgradeTabFields();
    void ensureSyntheticFieldNameContextCategory(const QString& key, const QString& context, const QString& category);
    void ensureSyncFieldNameContextCategoryUserSort(const QString& key, const QString& context, const QString& category,
                                                    qint64 position);
    bool recordExistsForFieldName(const QString& key);
    bool needsDataUpgrade() override;
    void upgradeAllData() override;
    void loadNewRecordsFromBundle();
    void updateCategoryDataFromBundle();
    qint64 countDupeRecords();
    void deleteDupeRecords();
    bool needsFieldsUpgrade();
    void changeFilenameFromTo(const QString& oldKey, const QString& newKey);

    // ---- Deletions ----------------------------------------------------------------
    void deleteForFilename(const QString& key);
    void deleteRecordsInFilenameArray(const QStringList& keys);
    void deleteRecordsInCategory(const QString& category);

    // The condition text that hides the flagged tab rows; empty for every
    // context but "p".
    QString andWhereStrForContext(const QString& context) const;

    // ---- Queries and switches -------------------------------------------------------
    QStringList sortedFilenamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(
        const QString& context, const QString& category, Rows rows, SoundRows sound, ScriptRows script);
    QStringList sortedGUInamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(
        const QString& context, const QString& category, Rows rows, SoundRows sound, ScriptRows script);
    QList<CatalogueEnableRow> sortedArrayForContextCategory(const QString& context, const QString& category);
    QList<KeywordFieldRow> sortedKeywordsWithCategories();
    bool isEnabledFieldName(const QString& key);
    void enableForFilename(bool enable, const QString& key);
    void enableForAllRecordsInContextCategory(bool enable, const QString& context, const QString& category);

    QStringList sortedFilenamesArrayForContextEnabledOnly(const QString& context, Rows rows);
    qint64 countHistoryFieldsForContextEnabledOnly(const QString& context, Rows rows);
    QStringList sortedAllTabsArray();
    QStringList sortedEnabledTabsArray();
    QStringList sortedGUInamesArrayForContextEnabledOnly(const QString& context, Rows rows);
    QList<CatalogueEnableRow> sortedArrayForContext(const QString& context);
    QVariantList sortedIDsArrayForContextCategory(const QString& context, const QString& category);
    QStringList categoryNamesForContextIncludeSoundIncludeScriptSortDescending(const QString& context, SoundRows sound,
                                                                               ScriptRows script, bool descending);
    QStringList categoryNamesForContextIncludeSoundIncludeScript(const QString& context, SoundRows sound,
                                                                 ScriptRows script);
    bool areAllEnabledForContextCategoryIncludeSoundIncludeScript(const QString& context, const QString& category,
                                                                  SoundRows sound, ScriptRows script);
    void enableForAllRecordsInContext(bool enable, const QString& context);
    void rebuildUserSortsFromFilenamesArray(const QStringList& keys);
    void copyValuesForContextToContext(const QString& fromContext, const QString& toContext);
    QString creditFieldsDataStrForContext(const QString& context);
    void saveSyncFieldsFromWiFiDataStr(const QString& text);

    // ---- Display names ------------------------------------------------------------------
    // The name a user sees for one catalogue key, with the slate-field labels
    // read from `labels`; empty when no rule names the key.
    static QString displayNameForKey(const QString& key, TextFields& labels);

private:
    // "WHERE `guiname` = '<context>'" with the selected-row conditions.
    QString selectedRowsWhere(const QString& context, const QString& category, Rows rows, SoundRows sound,
                              ScriptRows script) const;
    QStringList stringValues(const QString& sql);
    QStringList allKeys();
    QStringList keysLackingDefaultCategory();
    // Runs a statement on the default-records database through a connection
    // of its own; false when that database or statement cannot be read.
    static bool fetchDefaultRows(const QString& sql, qint64 shape, QVariantList* rows);
    void insertRowIfMissing(const QString& key, const QString& context, const QString& category, qint64 position);
    void moveOldReportSettings();

    bool m_enabled = false;
    QString m_category;

    bool m_hasLTCin = false;
    bool m_hasScriptPlugin = false;
    bool m_hasVividodi = false;
    bool m_hasSoundPlugin = false;
    bool m_hasMultiCamPlugin = false;
    bool m_hasOstrade = false;
};
