#pragma once

// The slate-field table `textfields`: one row per slate field of the
// companion slate app (production, scene, take, camera settings, notes, the
// 26 camera rows, the 48 sound-track rows ...), each addressed by its field
// name. One object is the gateway to the table and holds one current row.
//
// Field names beginning "Alias" stand for the field named in their
// label_default, one level deep; every lookup by name resolves them first.
//
// Rows are read by column name, not by position: a table from an outside
// file may have fewer columns or another order, and a missing column reads
// as its empty value instead of shifting later values into the wrong
// members.
//
// Column names that reach a statement come from code, never from data, and
// are checked against the table's own columns (after the camera-row aliases
// "multicam_..." are mapped), so a wrong name changes nothing.

#include "FilenameStyles.h"
#include "VellActiveRecord.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <limits>
#include <memory>
#include <optional>

class DateFormatter;
class VividodiPrefs;

// One step of a composed file name: the number of elements of the field's
// style and the new element values joined by ":".
struct FilenameStepResult {
    qint64 count = 0;
    QString subtext;
};

class TextFields : public VellActiveRecord
{
public:
    // Whether a field name beginning "Alias" is followed to its target.
    enum class AliasResolution { Resolve, Literal };

    static constexpr const char* kTableName = "textfields";
    // The columns in table order; the table is created with these.
    static const QStringList& columnNames();
    static QString createTableSql();

    TextFields() = default;

    // ---- Set-up and current row ------------------------------------------
    void wakeFromInit() override;
    void closeUserData() override;
    void openUserData() override;
    void setDaoActionsDelegate(ActionsDelegate* delegate) override;
    void loadFieldMembers() override;

    // The filename styles of the same database file, made with this record.
    FilenameStyles* myFilenameStyles() const { return m_myFilenameStyles.get(); }
    void nuInstance() override;
    void save() override;

    void openForFieldNamedResolveAlias(const QString& fieldName, AliasResolution resolution);
    void openForFieldNamed(const QString& fieldName);
    bool hasFieldNamed(const QString& fieldName);
    void enforceInputStyleCapitalization();

    // ---- Lookups by field name --------------------------------------------
    QString resolvedFieldName(const QString& fieldName);
    QString resolvedDataSlateFieldName();
    QString stringFromColumnForFieldNamed(const QString& column, const QString& fieldName);
    QString categoryForFieldNamed(const QString& fieldName);
    qint64 idForFieldName(const QString& fieldName);

    // ---- Alias fields -------------------------------------------------------
    void linkAliasFieldToFieldNamed(const QString& aliasFieldName, const QString& fieldName);
    void unlinkAliasFieldNamed(const QString& aliasFieldName);
    QString aliasChoiceWhereStrForCategory(const QString& category) const;
    QStringList aliasChoiceFieldsNamesForCategory(const QString& category);
    QStringList aliasChoiceFieldsLabelsForCategory(const QString& category);

    // ---- Lists by category ----------------------------------------------------
    // Conditions are SQL written by the calling code; sort columns must be
    // columns of the table.
    QStringList categoryNamesWhereSortBy(const QString& condition, const QString& sortColumn);
    QStringList categoryNames();
    QStringList categoryNamesSorted();
    QStringList categoryNamesForEditableLabels();
    QStringList categoryNamesForEditableInputStyles();
    QVariantList idsForCategoryAndWhereSortBy(const QString& category, const QString& extraCondition,
                                              const QString& sortColumn);
    QVariantList idsForCategorySortBy(const QString& category, const QString& sortColumn);
    QVariantList idsForEditableFieldsInCategory(const QString& category);
    QVariantList idsForEditableLabelsInCategorySortBy(const QString& category, const QString& sortColumn);
    QVariantList idsForEditableInputStylesInCategory(const QString& category);
    QVariantList fieldsAndLabelsForCategoryAndWhere(const QString& category, const QString& extraCondition);
    void enableLabelEditingForCategoryAndWhere(const QString& category, const QString& extraCondition);

    // ---- Single-column writes and texts ------------------------------------------
    void saveStringToTableFieldForFieldNamed(const QString& value, const QString& column, const QString& fieldName);
    static QString stringByTrimmingStringForFieldNamed(const QString& text, const QString& fieldName);
    void saveTextForFieldNamed(const QString& text, const QString& fieldName);
    void saveNonBlankTextForFieldNamed(const QString& text, const QString& fieldName);
    void saveSubTextForFieldNamed(const QString& text, const QString& fieldName);
    static QString defaultResolutionText();
    QString textForFieldNamedWithDateFormatFlags(const QString& fieldName, const QString& flags);
    // The date-stamped text of "SoundRoll" or "UserBits" for a day and a
    // three-letter date order; empty for any other field or order.
    static QString dateStampedTextForFieldNamed(const QString& resolvedName, const QString& flags, const QDate& day);
    void saveTextForScriptCameraIndexFieldNamed(const QString& text, qint64 cameraIndex, const QString& fieldName);
    void saveTextForScriptCameraIndexesFieldNamed(const QString& text, const QVariantList& cameraIndexes,
                                                  const QString& fieldName);
    void saveSubTextForScriptCameraIndexFieldNamed(const QString& text, qint64 cameraIndex, const QString& fieldName);
    void saveSubTextForScriptCameraIndexesFieldNamed(const QString& text, const QVariantList& cameraIndexes,
                                                     const QString& fieldName);
    static QString replaceDelimitedTextWithTextForScriptCameraIndexes(const QString& perCameraText, const QString& text,
                                                                      const QVariantList& cameraIndexes);

    void saveLabelForFieldNamed(const QString& label, const QString& fieldName);
    void saveInputStyleForFieldNamed(const QString& inputStyle, const QString& fieldName);
    void saveFlagsForFieldNamed(const QString& flags, const QString& fieldName);
    void saveFlagStrForFieldNamesInArray(const QString& flags, const QStringList& fieldNames);
    void saveUserBitsTextAndFlags(const QString& text, const QString& flags);
    qint64 editBehaviorForFieldNamed(const QString& fieldName);
    void saveEditBehaviorForFieldNamed(qint64 behavior, const QString& fieldName);

    // ---- Lists of a field -----------------------------------------------------------
    QString textListForFieldNamed(const QString& fieldName);
    QString valuesListForFieldNamed(const QString& fieldName);
    static QStringList arrayFromValueListStr(const QString& listText);
    QStringList arrayFromListColForFieldNamed(const QString& column, const QString& fieldName);
    void saveTextListForFieldNamed(const QString& listText, const QString& fieldName);
    void saveValuesListForFieldNamed(const QString& listText, const QString& fieldName);
    void saveTextAndValuesListsForFieldNamed(const QString& displayString, const QString& fieldName);
    void saveCanEditStyleForFieldNamed(bool canEdit, const QString& fieldName);
    void refreshAllStyleUpdateFlags() {}
    QString minMaxSuffixedTextListForFieldNamed(const QString& fieldName);
    QString textforListValueForFieldNamed(const QString& value, const QString& fieldName);
    QString valueForTextStrForFieldNamed(const QString& text, const QString& fieldName);
    QString listValueAtIndexForFieldNamed(qint64 index, const QString& fieldName);
    static QString cleanedStringForGUIstrForFieldNamed(const QString& displayString, const QString& fieldName);
    static QString formattedStringForDistanceUsingMetricImperialFlagStr(qint64 centimetres, const QString& flag);

    // ---- File-name fields -------------------------------------------------------------
    bool isFileFieldname(const QString& fieldName);
    QString fullFilenameForBase(const QString& fieldName);

    // ---- Composed file names (TextFieldsFilenames.cpp) -----------------------------------
    // A field with the input style "F_<style>" keeps the values of the
    // style's elements joined by ":" in `fieldsubtext` and the file name (the
    // same without ":") in `fieldtext`; a script-camera field keeps one such
    // value per camera, 26 joined by "<^>".
    // The id answered for a field without an "F_" style.
    static qint64 filenameStyleNotFound();
    // "sound" for a field whose name begins "sound" (any case), else "camera".
    static QString filenameCategoryForFieldNamed(const QString& resolvedName);
    bool isValidFilenameInputStylePrefixForFieldNamed(const QString& fieldName);
    bool canClearFilenameFieldNamed(const QString& fieldName);
    qint64 filenameInputStyleIDforFieldNamed(const QString& fieldName);
    qint64 idForInputStyleNamedInCategory(const QString& style, const QString& category);
    // Rows [kind, data, padstring, padlength] in element order.
    QVariantList elementsForForFilenameStyleCategory(const QString& style, const QString& category);
    static QString stringPaddedWithStrToLength(const QString& value, const QString& padText, qint64 width);
    QString stringForFilenameElementKindDataPadStrPadLength(const QString& fieldName, qint64 kind, const QString& data,
                                                            const QString& padText, qint64 width);
    QString stringForFilenameDataFieldName(const QString& fieldName, const QString& dataFieldName);
    QString guiStrForFilenameDataFieldName(const QString& dataFieldName);
    QString delimitedDataStringForFilenameStyleCategory(const QString& fieldName, const QString& style,
                                                        const QString& category);
    QString sampleStringForFilenameStyleCategory(const QString& fieldName, const QString& style,
                                                 const QString& category);
    FilenameStepResult incrementSubTextForFilenameFieldByAmount(const QString& subtext, const QString& fieldName,
                                                                qint64 amount);
    // A script-camera name ending "_Swipe" steps only the current camera.
    void incrementFilenameForBaseByAmount(const QString& fieldName, qint64 amount);
    void saveTextForFilenameField(const QString& fieldName);
    QString filenameSubtextForFieldNamed(const QString& fieldName);
    QString filenameElementDataAtIndexForFieldNamed(qint64 position, const QString& fieldName);
    void saveFilenameElementDataAtIndexForFieldNamed(const QString& value, qint64 position, const QString& fieldName);
    void saveFilenameForBasePrefixRootSuffix(const QString& fieldName, const QString& prefix, const QString& root,
                                             const QString& suffix);
    void saveFilenameStyleInputStyleForFieldNamed(const QString& inputStyle, const QString& fieldName);
    // Gives an old file-name field (of neither an "F_" style nor "ABC") the
    // style "F_Sequential"; a name beginning "Multi" means the 26 per-camera
    // fields "MultiFile01" to "MultiFile26", each tested on its own.
    void convertLegacyFilenameDataForBasename(const QString& fieldName);
    void filenameInputStyleNamedChangedTo(const QString& oldStyle, const QString& newStyle);
    void replaceFilenameInputStyleNamedWithStyleNamed(const QString& oldStyle, const QString& newStyle);
    void refreshForFilenameInputStyleNamed(const QString& styleName);
    void refreshForFilenameInputStyleID(qint64 styleID);
    DateFormatter* myDateFormatter() const { return m_myDateFormatter; }

    // ---- Upkeep (TextFieldsUpkeep.cpp) -----------------------------------------------------
    // The first damage answer is remembered until a repair attempt.
    bool isDatabaseDamaged() override;
    bool isDatabaseDamagedAfterRepairAttempt() override;
    // After one upgrade the test answers NO. Every test also stores the
    // shutter's input style again, which refreshes its flags.
    bool needsDataUpgrade() override;
    void upgradeAllData() override;
    void upgradeMultiCamScriptLetters();
    // Adds every default row whose name the table lacks.
    void importNewRecordsFromBundle() override;
    void importBundleRecordNamed(const QString& fieldName);
    // Deletes from the own file while the connection reads the default records.
    void deleteLiveRecordNamed(const QString& fieldName);
    void deleteTextFieldNamed(const QString& fieldName);
    void deleteTextFieldPrefixed(const QString& prefix);
    // The snippet groups named by the fields' snippet styles that the file lacks.
    QStringList missingSnippetGroupsForFieldNames(const QStringList& fieldNames);
    // Without snippets, which this application never has, these do nothing
    // or answer as for a valid table.
    void validateSnippetsForFieldNames(const QStringList& fieldNames);
    void forceValidSnippetInputStylePrefixForFieldNamed(const QString&) {}
    void importMCPcommandsFromBundle() {}
    bool isValidInputStylePrefixForNotesFieldNamed(const QString&) { return true; }
    bool needsMCPupdate() { return false; }

    // ---- Labels -------------------------------------------------------------------------
    QString labelForFieldNamed(const QString& fieldName);
    QString rawLabelForFieldNamed(const QString& fieldName);
    QString defaultLabelForFieldNamed(const QString& fieldName);
    QString nonBlankLabelForFieldNamed(const QString& fieldName);
    QString shortLabelForFieldNamed(const QString& fieldName);
    QString localizedLabelForFieldNamed(const QString& label, const QString& fieldName);
    static bool isFieldStyleLabel(const QString& label);
    QString placeholderForFieldNamed(const QString& placeholder, const QString& fieldName);
    void saveDefaultLabelForFieldNamed(const QString& label, const QString& fieldName);
    void saveDefaultLabelForFieldNamed(const QString& fieldName);
    QVariantList textAndLabelForFieldNamed(const QString& fieldName);

    // ---- Texts -----------------------------------------------------------------------------
    QString textForFieldNamed(const QString& fieldName);
    QString subTextForFieldNamed(const QString& fieldName);
    QString episodeText();
    static QString textForScriptCameraTextCameraIndex(const QString& text, qint64 cameraIndex);
    QString textForScriptCameraIndexFieldNamed(qint64 cameraIndex, const QString& fieldName);
    QString subtextForScriptCameraIndexFieldNamed(qint64 cameraIndex, const QString& fieldName);
    QString productionRollSceneTakeStr();
    QStringList loggerInfoArray();
    static QStringList arrayForCreditRollKeyWithTitleStrDataStr(const QString& key, const QString& title,
                                                                const QString& text);
    QStringList arrayForCreditRollKeyForField(const QString& key, const QString& fieldName);
    QStringList creditArrayForKey(const QString& key) const;

    // ---- Flags and switches ----------------------------------------------------------------
    QString flagsForFieldNamed(const QString& fieldName);
    QStringList flagsForFieldsNamedLike(const QString& prefix);
    static bool canAutoIncrementFieldNamed(const QString& fieldName);
    bool autoIncrementFlagForFieldNamed(const QString& fieldName);
    void saveAutoIncrementFlagForFieldNamed(bool on, const QString& fieldName);
    QStringList autoIncrementingScriptCameraFieldNames();

    // ---- Clearing and look-ups ---------------------------------------------------------------
    bool canClearCameraOpticsText();
    void clearCameraOpticsAndFilename(bool includeFilenames);
    void clearTextForFieldnamesInArray(const QStringList& fieldNames);
    QStringList fieldNamesLike(const QString& likePattern);
    bool groupNamedContainsSnippet(const QString& groupName, const QString& text);

    // ---- Input styles ----------------------------------------------------------------------------
    QString inputStyleForFieldNamed(const QString& fieldName);
    QString validatedInputStyle(const QString& inputStyle);
    bool isActiveSnippetCategory(const QString& groupName);
    static QString snippetCategoryForInputStyle(const QString& inputStyle);
    void useDefaultSnippetGroupNameForFieldNamed(const QString& groupName, const QString& fieldName);
    QString guiStrForFieldInputStyle(const QString& inputStyle);
    static QString fieldInputFromGUIstr(const QString& displayText);
    bool addInputStyleOptionToFieldNamed(const QString& inputStyle, const QString& fieldName);
    void clearFileInputStyleOptionsForFieldNamed(const QString& fieldName);
    bool canEditInputStyleForFieldNamed(const QString& fieldName);
    bool canEditLabelForFieldNamed(const QString& fieldName);
    void enableInputStyleEditWhere(const QString& condition);
    void disableInputStyleEditWhere(const QString& condition);
    bool isShutterAngle();

    // ---- Camera and sound-track rows ------------------------------------------------------------
    static QString columnForMultiCamColumn(const QString& column);
    static QString multiCamFieldNameForCamLetter(const QString& letter);
    static QString multiCamFieldNameForIndex(qint64 index);
    static bool isValidCamLetter(const QString& text);

    void loadCameraDataForFieldNamed(const QString& fieldName);
    QString cameraColorStrForFieldNamed(const QString& fieldName);
    QString fieldNameForCameraLabel(const QString& label);
    QStringList arrayOfChildShotIDsForMultiCamShotInProgress();
    qint64 multiCamTrackMin();
    qint64 countMultiCamShotsInProgress();
    qint64 countSyncedMultiCamShotsInProgress();
    qint64 countSyncedMultiCams();
    qint64 countEnabledMultiCams();
    QStringList enabledMultiCamNames();
    QStringList unsyncedMultiCamNames();
    QStringList allMultiCamNames();
    QList<QStringList> syncedMultiCamsNamesAndLetters();
    QStringList multiCamScriptLabels();
    bool canControlCameraAperture();
    bool canControlCameraFocus();

    void enableAllMultiCams(bool enable);
    void resetMultiCamsToFirstThreeEnabled();
    void unsyncAllMultiCams();
    void clearAllCameraColors();
    void loadDefaultCameraColors();
    void loadDefaultCameraLabels();

    QStringList soundTrackLabels();
    QStringList labelsForSoundTracksCount(qint64 count);
    QStringList enabledFlagsForSoundTracksCount(qint64 count);
    QStringList textForSoundTracksCount(qint64 count);
    QStringList allTrackHexColorStrsForSoundTracksCount(qint64 count);
    static QString soundTrackFieldNamesForLimit(qint64 limit);
    qint64 countEnabledSoundTracksWithLimit(qint64 limit);
    void loadChannelDataForFieldNamed(const QString& fieldName);
    void clearAllSoundTrackColors();
    void loadDefaultSoundTrackColors();

    // ---- Stepping values ----------------------------------------------------------------------
    // A span of a text: the position of its first character and its length.
    struct TextRange {
        static constexpr qsizetype kNotFound = std::numeric_limits<qsizetype>::max();
        qsizetype location = kNotFound;
        qsizetype length = 0;
    };
    // The value after a step of `amount` under the input style code (a null
    // code counts as "123"); a value that cannot step comes back unchanged.
    // A composed file name is stepped in the field itself.
    QString stringByIncrementingStringByWithInputStyleForFieldName(const QString& value, qint64 amount,
                                                                   const QString& inputStyle, const QString& fieldName);
    static QString incrementAlphaCharBy(QChar character, qint64 amount);
    // The digit run that starts at the range's location stepped and padded
    // with zeros to its length; nothing below 0 or for no location.
    static std::optional<QString> incrementNumericValueByInRangeInString(qint64 amount, TextRange range,
                                                                         const QString& text);
    // The neighbour in the list, going round at both ends; nothing for a
    // value not in it.
    static std::optional<QString> incrementSitComRootByUsingScenesArray(const QString& value, qint64 amount,
                                                                        const QStringList& scenes);

    // ---- Companion sync strings ----------------------------------------------------------------
    QString fieldNameForMCP(const QString& code);
    QString mcpForFieldName(const QString& fieldName);
    QString wifiCommandAndDataForFieldName(const QString& fieldName);
    QString wifiDataForFieldName(const QString& fieldName);
    QString wifiFilenameDataForFieldName(const QString& fieldName);
    QStringList wifiSyncData();
    QStringList wifiSyncDataForMultiCams();
    QStringList wifiSyncDataForScriptCameras();

    // ---- The current row ---------------------------------------------------------------------------
    bool userEdit() const { return m_userEdit; }
    void setUserEdit(bool v) { m_userEdit = v; }
    bool canEditStyle() const { return m_canEditStyle; }
    void setCanEditStyle(bool v) { m_canEditStyle = v; }
    bool canEditLabel() const { return m_canEditLabel; }
    void setCanEditLabel(bool v) { m_canEditLabel = v; }
    QString category() const { return m_category; }
    void setCategory(const QString& v) { m_category = v; }
    QString name() const { return m_name; }
    void setName(const QString& v) { m_name = v; }
    QString label() const { return m_label; }
    void setLabel(const QString& v) { m_label = v; }
    QString label_default() const { return m_label_default; }
    void setLabel_default(const QString& v) { m_label_default = v; }
    QString input_style() const { return m_input_style; }
    void setInput_style(const QString& v) { m_input_style = v; }
    QString addl_styles() const { return m_addl_styles; }
    void setAddl_styles(const QString& v) { m_addl_styles = v; }
    QString flags() const { return m_flags; }
    void setFlags(const QString& v) { m_flags = v; }
    QString fieldtext() const { return m_fieldtext; }
    void setFieldtext(const QString& v) { m_fieldtext = v; }
    QString fieldsubtext() const { return m_fieldsubtext; }
    void setFieldsubtext(const QString& v) { m_fieldsubtext = v; }
    QString textList() const { return m_textList; }
    void setTextList(const QString& v) { m_textList = v; }
    QString valuesList() const { return m_valuesList; }
    void setValuesList(const QString& v) { m_valuesList = v; }
    QString mcp() const { return m_mcp; }
    void setMcp(const QString& v) { m_mcp = v; }
    QString min_value() const { return m_min_value; }
    void setMin_value(const QString& v) { m_min_value = v; }
    QString max_value() const { return m_max_value; }
    void setMax_value(const QString& v) { m_max_value = v; }
    qint64 edit_behavior() const { return m_edit_behavior; }
    void setEdit_behavior(qint64 v) { m_edit_behavior = v; }

    // A camera row keeps its own data in the columns above.
    QString multicam_color() const { return m_label_default; }
    void setMulticam_color(const QString& v) { m_label_default = v; }
    QString multicam_synced() const { return m_input_style; }
    void setMulticam_synced(const QString& v) { m_input_style = v; }
    QString multicam_shotid() const { return m_addl_styles; }
    void setMulticam_shotid(const QString& v) { m_addl_styles = v; }
    QString multicam_visible() const { return m_flags; }
    void setMulticam_enabled(const QString& v) { m_flags = v; }
    QString multicam_roll() const { return m_fieldtext; }
    void setMulticam_roll(const QString& v) { m_fieldtext = v; }
    QString multicam_scriptLetter() const { return m_fieldsubtext; }
    void setMulticam_scriptLetter(const QString& v) { m_fieldsubtext = v; }
    QString multicam_operator() const { return m_textList; }
    void setMulticam_operator(const QString& v) { m_textList = v; }
    QString multicam_model() const { return m_valuesList; }
    void setMulticam_angle(const QString& v) { m_valuesList = v; }

    // ---- Object state -------------------------------------------------------------------------------
    const QStringList& defaultCamColorsArray() const { return m_defaultCamColorsArray; }
    const QStringList& sitCom1ScenesArray() const { return m_sitCom1ScenesArray; }
    const QStringList& sitCom2ScenesArray() const { return m_sitCom2ScenesArray; }
    QStringList& filenameDataFieldValuesArray() { return m_filenameDataFieldValuesArray; }
    QStringList& filenamdDataFieldOptionsArray() { return m_filenamdDataFieldOptionsArray; }

    bool hasTimecodeSyncPlugin() const { return m_hasTimecodeSyncPlugin; }
    void setHasTimecodeSyncPlugin(bool v) { m_hasTimecodeSyncPlugin = v; }
    bool hasScriptPlugin() const { return m_hasScriptPlugin; }
    void setHasScriptPlugin(bool v) { m_hasScriptPlugin = v; }
    bool hasSoundPlugin() const { return m_hasSoundPlugin; }
    void setHasSoundPlugin(bool v) { m_hasSoundPlugin = v; }
    bool hasMultiCamPlugin() const { return m_hasMultiCamPlugin; }
    void setHasMultiCamPlugin(bool v) { m_hasMultiCamPlugin = v; }
    bool hasSnippets() const { return m_hasSnippets; }
    void setHasSnippets(bool v) { m_hasSnippets = v; }
    bool isGettingFilenameSampleStr() const { return m_isGettingFilenameSampleStr; }
    void setIsGettingFilenameSampleStr(bool v) { m_isGettingFilenameSampleStr = v; }
    bool hasTestedForDataDamage() const { return m_hasTestedForDataDamage; }
    void setHasTestedForDataDamage(bool v) { m_hasTestedForDataDamage = v; }
    bool databaseIsDamaged() const { return m_databaseIsDamaged; }
    void setDatabaseIsDamaged(bool v) { m_databaseIsDamaged = v; }

protected:
    void databaseWasReindexed() override;

private:
    std::unique_ptr<FilenameStyles> m_myFilenameStyles;
    DateFormatter* m_myDateFormatter = nullptr;

    // Composed file names.
    qint64 currentScriptCameraIndex();
    QString composingDateText(const QString& format);
    static QString textWithScriptCameraPlaceholdersReplaced(const QString& text, qint64 cameraIndex,
                                                            const QStringList& letters, const QStringList& rolls);
    void scriptCameraLettersAndRollsForSubtext(const QString& subtext, QStringList* letters, QStringList* rolls);
    // Upgrade checks up to the shutter's style refresh.
    bool needsUpgradeBeforeStyleRefresh();

    // Fills the current row from one stored row keyed by column name.
    void loadFromColumnValues(const QVariantMap& row);
    static QVariantMap rowByColumnName(const QVariantList& values, const QStringList& names);
    void makeFixedLists();

    // Statement helpers: the table name, a fetch of bare values, one write.
    QString table() const { return myTableName(); }
    QVariantList singleValues(const QString& sql);
    QStringList stringValues(const QString& sql);
    QString firstStringValue(const QString& sql, bool* found = nullptr);
    qint64 countOf(const QString& whereClause);
    static bool isKnownColumn(const QString& column);
    QString projectValueForCurrentProduction(const QString& column);
    QStringList trackColumnValues(const QString& column, qint64 count);
    // The first row of a field (alias resolved) for a column list of code.
    QVariantMap columnsOfFieldNamed(const QString& columns, const QString& fieldName);
    void loadDefaultColorsIntoColumnForNamePattern(const QString& column, const QString& namePattern, int rows);

    static VividodiPrefs& settings();
    // The field's composed file name stepped in place; its text afterwards.
    QString incrementComposedFilenameFieldBy(const QString& fieldName, qint64 amount);
    // One entry per coded row of the condition: the SQL expression's text.
    QStringList syncEntries(const QString& expression, const QString& condition, const QString& order);
    static QString esc(const QString& text) { return escape_str(text); }

    bool m_userEdit = true;
    bool m_canEditStyle = false;
    bool m_canEditLabel = false;
    QString m_category;
    QString m_name;
    QString m_label;
    QString m_label_default;
    QString m_input_style = QStringLiteral("ABC");
    QString m_addl_styles;
    QString m_flags;
    QString m_fieldtext;
    QString m_fieldsubtext;
    QString m_textList;
    QString m_valuesList;
    QString m_mcp;
    QString m_min_value;
    QString m_max_value;
    qint64 m_edit_behavior = 0;

    QStringList m_defaultCamColorsArray;
    QStringList m_sitCom1ScenesArray;
    QStringList m_sitCom2ScenesArray;
    QStringList m_filenameDataFieldValuesArray;
    QStringList m_filenamdDataFieldOptionsArray;

    bool m_hasTimecodeSyncPlugin = false;
    bool m_hasScriptPlugin = false;
    bool m_hasSoundPlugin = false;
    bool m_hasMultiCamPlugin = false;
    bool m_hasSnippets = false;
    bool m_isGettingFilenameSampleStr = false;
    bool m_hasTestedForDataDamage = false;
    bool m_databaseIsDamaged = false;
};
