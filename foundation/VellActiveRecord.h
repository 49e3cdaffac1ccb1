#pragma once

// Base of every table class. One object is two things at once: the gateway
// to its table (every query on that table runs through it) and the holder of
// one current row, whose columns the table class keeps as members. Each
// object owns its own VellDAO, so its own connection to its database file.
//
// Writing a table class
// ---------------------
// 1. Derive from VellActiveRecord and keep the row's columns as members.
//    Column 0 is "pk integer PRIMARY KEY AUTOINCREMENT"; a table that keeps a
//    list order has `userSort` as column 1. The order of the CREATE statement
//    is the load order: loadFieldMembers reads by column index, never by name.
//    Tables only ever gain columns at their end (addFields).
// 2. Override wakeFromInit(): call the base first, then wakeTable(table,
//    createSql, settings) (or the same steps by hand: myDatabaseName for the
//    main database, myTableName, openMyDatabase, optionally
//    doPragmaSetQueries, the CREATE TABLE IF NOT EXISTS text). Then, as
//    needed, setHasUserSortField(true), addFields({{"note", "text"}, ...})
//    for the columns later layouts added, and indexes with
//    addIndexToTableForFieldNamed between beginTransaction/endTransaction.
// 3. Override nuInstance(): call the base, then reset every member to its
//    empty value.
// 4. Override loadFieldMembers(): copy currentRow() into the members with
//    stringAt/integerAt/doubleAt/boolAt (they answer the empty value for a
//    column an older, shorter row lacks). The base sets pk from the row
//    before it calls the loader, so a loader that calls nuInstance() clears
//    it: do that only to refuse a row (it then loads as a new, unsaved one).
// 5. Override save(): hand the columns after `pk`, in table order, with their
//    values to saveRowValues(), which updates the stored row or inserts a new
//    one and takes the new key (pk stays 0 when the insert failed).
// 6. Optionally override needsDataUpgrade/upgradeAllData, the delete hooks,
//    openUserData/closeUserData (pass on to owned records) and the rest.
//
// Two-phase set-up
// ----------------
// A C++ constructor cannot reach a derived class's overrides, so set-up is a
// second step: construct, then init() (or initWithDatabasePath()), which runs
// wakeFromInit() with every override in place. Make records with
//     auto shots = VellActiveRecord::make<Shots>();                          // main database
//     auto other = VellActiveRecord::makeWithDatabasePath<Shots>(companionPath); // another file
// which does both steps. A table class's constructor only initialises its
// members and never touches the database. A record that was never
// initialised has a DAO without a connection: every statement fails and logs.
//
// Statements
// ----------
// Run statements through the record's doQuery/doQueryAndFetchResultsAs
// rather than on myDao() directly: a batch (beginTransaction ...
// endTransaction) notices a failed statement only there, and then rolls the
// whole batch back instead of committing half of it.
//
// Rows are untyped: ResultRowsAsArrays rows are QVariantList, dictionary rows
// QVariantMap; INTEGER values read as 64-bit. A list answered by a query
// operation is a copy (cheap, implicitly shared), unaffected by the next
// statement.
//
// Restore: every record observes "reRizivRestoreWillBegin" and
// "reRizivRestoreDidEnd"; one on the main database checkpoints and closes its
// connection on the first and reopens it on the second.

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class VellDAO;
class ActionsDelegate;

class VellActiveRecord
{
public:
    // Connection settings a table class asks for in wakeTable.
    enum class ConnectionSettings {
        SQLiteDefaults, // keep SQLite's per-connection defaults
        Applied,        // doPragmaSetQueries right after opening
        // A write-ahead log whose commits do not wait for the disk: for
        // tables that an import refills row by row and that importing again
        // rebuilds. The file stays consistent; a power loss may only cost the
        // last commits.
        RebuildableData,
    };

    static constexpr const char* kRestoreWillBegin = "reRizivRestoreWillBegin";
    static constexpr const char* kRestoreDidEnd = "reRizivRestoreDidEnd";

    VellActiveRecord();
    virtual ~VellActiveRecord();
    VellActiveRecord(const VellActiveRecord&) = delete;
    VellActiveRecord& operator=(const VellActiveRecord&) = delete;

    // Construct and initialise in one step (see the class comment).
    template <class T, class... Args>
    static std::unique_ptr<T> make(Args&&... args)
    {
        auto record = std::make_unique<T>(std::forward<Args>(args)...);
        record->init();
        return record;
    }
    template <class T, class... Args>
    static std::unique_ptr<T> makeWithDatabasePath(const QString& databasePath, Args&&... args)
    {
        auto record = std::make_unique<T>(std::forward<Args>(args)...);
        record->initWithDatabasePath(databasePath);
        return record;
    }

    // ---- Construction and connection ----------------------------------
    // Second phase of construction: runs wakeFromInit once.
    void init();
    void initWithDatabasePath(const QString& path);
    bool isInitialised() const { return m_initialised; }
    // Runs this record's statements on another record's connection to the
    // same file from now on (its own closes), so that one transaction covers
    // both and a commit of one never empties the other's page cache.
    void shareConnectionOf(const VellActiveRecord& other);

    virtual void wakeFromInit();
    void wakeMyDAO();
    bool openMyDatabase();
    void closeMyDatabase();
    void doPragmaSetQueries();
    void flushDatabase();
    bool isDatabaseInAppSupport() const;
    virtual void closeUserData();
    virtual void openUserData();
    virtual void setDaoActionsDelegate(ActionsDelegate* delegate);

    // ---- Row loading --------------------------------------------------
    void open(qint64 pk);
    void openWithIntegerID(qint64 pk);
    void openWhere(const QString& clause);
    void loadFromResults();
    void loadAfterOpen();
    bool doQueryAndFetchResultsAs(const QString& sql, qint64 shape);
    // A text with one "?" per value, the values bound in order (VellDAO).
    bool doQueryWithValuesAndFetchResultsAs(const QString& sql, const QVariantList& values, qint64 shape);
    bool doQuery(const QString& sql);
    qint64 lastInsertID() const;

    // ---- Hooks ----------------------------------------------------------
    virtual bool needsDataUpgrade();
    virtual void upgradeAllData();
    virtual bool isDatabaseDamaged();
    virtual bool isDatabaseDamagedAfterRepairAttempt();
    virtual void loadFieldMembers();
    virtual void nuInstance();
    // `delete` of the original interface; the name is a C++ keyword.
    virtual void deleteRecord();
    virtual void deleteRecordWithID(qint64 pk);
    virtual void deleteRecordWithIDVacuum(qint64 pk, bool vacuumAfter);
    virtual void deleteAll();
    virtual void rebuildUserSortsFromArray(const QVariantList& list);
    virtual void importNewRecordsFromBundle();
    virtual QVariant valueFromColumnForRecordWithID(const QString& column, qint64 pk);
    virtual void useProjectIDUUID(qint64 projectID, const QString& projectUUID);
    // Two overloads: (text, column, pk) on myTableName and (text, table,
    // column, pk). A class overriding one adds
    // `using VellActiveRecord::saveStringToTableFieldForRecordWithID;`.
    virtual void saveStringToTableFieldForRecordWithID(const QString& text, const QString& column, qint64 pk);
    virtual void saveStringToTableFieldForRecordWithID(const QString& text, const QString& table,
                                                      const QString& column, qint64 pk);
    virtual void save();

    // ---- Conversions and escaping ------------------------------------------
    static bool boolFromNumber(const QVariant& value);
    static int integerFromBoolean(bool value) { return value ? 1 : 0; }
    static int numberFromBoolean(bool value) { return value ? 1 : 0; }
    static QString stringFromBoolean(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
    // The body of an SQL string literal: quotes doubled; the empty string for
    // anything that is not a text and for the null spellings "(null)",
    // "<nil>", "<null>", "NULL" and "nil".
    static QString escape_str(const QVariant& value);
    static QString mysql_real_escape_string(const QVariant& value) { return escape_str(value); }
    // The text that a value's quoted SQL literal stands for, to bind in its
    // place: a statement then keeps one text for every value and is
    // compiled once, and stores or finds exactly what the literal did.
    static QString sqlLiteralText(const QVariant& value);
    // Text that a LIKE pattern with ESCAPE '\' matches literally: "%", "_"
    // and the backslash escaped.
    static QString likeEscaped(const QString& text);

    // ---- Single-column writers and reads -----------------------------------
    // The writers also overwrite a NULL cell.
    void saveIntegerToTableFieldForRecordWithID(qint64 value, const QString& column, qint64 pk);
    void saveDoubleToTableFieldForRecordWithID(double value, const QString& column, qint64 pk);
    void saveFloatToTableFieldForRecordWithID(double value, const QString& column, qint64 pk);
    void saveBooleanToTableFieldForRecordWithID(bool value, const QString& column, qint64 pk);
    void saveNewIDForRecordWithID(qint64 newPk, qint64 oldPk);
    QString uuidForProjectID(qint64 projectID);
    QString uuidForShotID(qint64 shotID);
    static QString stringWithNewUUID();

    // ---- Schema upkeep ---------------------------------------------------
    // Column pairs: {name, declared type}; shorter entries are skipped.
    bool addFields(const QList<QStringList>& pairs);
    bool addFieldsToTableInDatabaseAlias(const QList<QStringList>& pairs, const QString& table,
                                         const QString& alias);
    QStringList fieldNamesArray();
    QStringList fieldNamesArrayForTableNamed(const QString& table);
    QStringList fieldNamesArrayForTableNamedDatabaseAlias(const QString& table, const QString& alias);
    QList<QStringList> fieldNamesTypesArrayForTableNamedDatabaseAlias(const QString& table, const QString& alias);
    bool needToAddFields(const QStringList& names);
    bool hasExistingTableNamed(const QString& table);
    QString schemaForTableNamed(const QString& table);
    QVariantList arrayOfDatabaseIndexes();
    bool addIndexToTableForFieldNamed(const QString& table, const QString& columns);
    void deleteTableNamed(const QString& table);
    void logElapsedTimeSinceForTaskName(const QElapsedTimer& start, const QString& taskName);

    // ---- Counts and keys ---------------------------------------------------
    quint64 count();
    quint64 countForTableNamed(const QString& table);
    qint64 countForQuery(const QString& sql);
    QVariantList allRecordIDs();
    QVariantList allRecordIDsOrderedBySortDescending(const QString& column, bool descending);
    QVariantList getIDs();

    // ---- Deletes and compaction ----------------------------------------------
    void deleteAllAndVacuum(bool vacuumAfter);
    void deleteAllFromTableNamed(const QString& table);
    void deleteAllFromTableNamedVacuum(const QString& table, bool vacuumAfter);
    void vacuum();
    void deleteFileAtURL(const QUrl& url);

    // ---- Transactions ---------------------------------------------------------
    // A batch is all or nothing. beginTransaction answers false when the
    // write lock cannot be taken; statements run through this record are then
    // refused until endTransaction. A statement that fails inside the batch
    // marks it, and endTransaction rolls it back and answers false; a failed
    // COMMIT rolls back too. Batches nest: only the outermost one commits.
    bool beginTransaction();
    bool endTransaction();
    void rollbackTransaction();
    // Marks the open batch failed without a failing statement (a check of
    // the caller's own refused what the batch did): endTransaction then rolls
    // it back.
    void abandonTransaction()
    {
        if (m_batchDepth > 0)
            m_batchFailed = true;
    }
    bool isInTransaction() const { return m_batchDepth > 0; }
    // A deferred transaction on the connection, so that a long run of reads
    // (an export) takes the file's locks once and keeps its page cache, and
    // sees one state of the file throughout; a batch begun inside it is a
    // savepoint. Answers false, and begins nothing, when the connection is
    // already in a transaction.
    bool beginReadSnapshot();
    // Commits what was written inside it; answers false when that failed
    // (it is then rolled back).
    bool endReadSnapshot();

    // ---- Default records ----------------------------------------------------
    quint64 countBundleRecords();
    void importAllRecordsFromBundle();
    void deleteRecordsNotInBundleForKeyField(const QString& column);

    // ---- List order, unique values, UUID fills --------------------------------
    qint64 nextUserSort();
    QString uniqueValueStrForFieldIgnoreRecordID(const QString& value, const QString& column, qint64 ignorePk);
    QString uniqueValueStrForFieldInTableIgnoreRecordID(const QString& value, const QString& column,
                                                        const QString& table, qint64 ignorePk);
    bool isUniqueValueStrForFieldInTableIgnoreRecordID(const QString& value, const QString& column,
                                                      const QString& table, qint64 ignorePk);
    static QString uuidStringForQuery();
    void populateUUIDfieldNamedInTableNamed(const QString& column, const QString& table);
    void populateRelatedProjectUUID();

    // ---- IN-list and name-list texts --------------------------------------------
    static QString delimitedStringForDataInArray(const QVariantList& values);
    static QString delimitWithPrefixSuffixForComponentsInArray(const QString& prefix, const QString& suffix,
                                                               const QVariantList& values);
    static QString quoteDelimitedStringForComponentsInArray(const QVariantList& values);
    static QString tickDelimitedStringForComponentsInArray(const QVariantList& values);

    // ---- Key and value lookups --------------------------------------------------
    qint64 idForFirstRecordWithValueInColumn(const QString& value, const QString& column);
    qint64 idForLastRecordWithValueInColumn(const QString& value, const QString& column);
    qint64 idForRecordWithValueInColumnOfTableDescending(const QString& value, const QString& column,
                                                         const QString& table, bool descending);
    // The distinct non-empty values of the column; also left in theResults.
    QVariantList queryValuesArrayForFieldWhereSortNumeric(const QString& column, const QString& clause,
                                                          bool numeric);
    QVariantList queryValuesArrayForFieldWhereSortNumericDescending(const QString& column, const QString& clause,
                                                                    bool numeric, bool descending);

    // ---- Record clone --------------------------------------------------------------
    void cloneRecordsWithSourceProjectIDDestProjectIDDestProjectUUID(qint64 sourceProjectID, qint64 destProjectID,
                                                                    const QString& destProjectUUID);

    // ---- Fields -------------------------------------------------------------------
    VellDAO* myDao() const { return m_myDao.get(); }
    QString myTableName() const { return m_myTableName; }
    void setMyTableName(const QString& v) { m_myTableName = v; }
    QString myDatabaseName() const { return m_myDatabaseName; }
    void setMyDatabaseName(const QString& v) { m_myDatabaseName = v; }
    QString myDatabasePath() const { return m_myDatabasePath; }
    void setMyDatabasePath(const QString& v) { m_myDatabasePath = v; }
    qint64 pk() const { return m_pk; }
    void setPk(qint64 v) { m_pk = v; }
    qint64 userSort() const { return m_userSort; }
    void setUserSort(qint64 v) { m_userSort = v; }
    bool isNew() const { return m_isNew; }
    void setIsNew(bool v) { m_isNew = v; }
    bool dologging() const { return m_dologging; }
    void setDologging(bool v) { m_dologging = v; }
    bool hasUserSortField() const { return m_hasUserSortField; }
    void setHasUserSortField(bool v) { m_hasUserSortField = v; }
    bool isBetaBuild() const { return m_isBetaBuild; }
    void setIsBetaBuild(bool v) { m_isBetaBuild = v; }

protected:
    // The usual body of a wakeFromInit override after the base call: names
    // the main database when no path was given, sets the table, takes the
    // DAO's logging switch from the setting "loggingEnabled", opens the
    // connection, applies the settings and creates the table.
    void wakeTable(const QString& tableName, const QString& createTableSql,
                   ConnectionSettings settings = ConnectionSettings::Applied);

    // Row 0 of the last fetch as a ResultRowsAsArrays row; empty when none.
    QVariantList currentRow() const;
    // Values of a row by column index; the empty value when the row is
    // shorter (an older layout) or the cell is empty.
    static QString stringAt(const QVariantList& row, int index);
    static qint64 integerAt(const QVariantList& row, int index);
    static double doubleAt(const QVariantList& row, int index);
    static bool boolAt(const QVariantList& row, int index);

    // Writes the current row: UPDATE of every given column when pk is set,
    // else INSERT and pk set to the new key. Columns are those after `pk`,
    // in table order. Answers whether the row was stored; after a failed
    // insert pk stays 0.
    bool saveRowValues(const QStringList& columns, const QVariantList& values);

    // A value as an SQL literal: texts escaped and quoted, numbers and flags
    // as quoted locale-independent text, anything else as ''.
    static QString sqlLiteral(const QVariant& value);

    // The connection switched to the read-only default records, and back to
    // the record's own file with its connection settings.
    bool openBundleDatabase();
    void reopenMyDatabase();

    // Called by the repair-and-retest after it rebuilt indexes, just before
    // it tests again: a class that remembers its damage answer forgets it.
    virtual void databaseWasReindexed() {}

private:
    void observeRestoreNotifications();
    bool isConnectionInAutocommit() const;
    void stopObservingNotifications();
    bool runStatement(const QString& sql, const QVariantList* values, qint64 shape, bool fetch);
    void applyConnectionSettings();
    void copyDefaultRow(qint64 defaultPk, bool restoreUserSort);
    bool isDamageError() const;
    QStringList integrityFindings(bool* checkRan, bool* damagedFile);

    // The statement texts saveRowValues made last, and for what.
    struct SavedStatements {
        QString table;
        QStringList columns;
        QString insert;
        QString update;
    };

    std::shared_ptr<VellDAO> m_myDao;
    QString m_myTableName;
    QString m_myDatabaseName;
    QString m_myDatabasePath;
    qint64 m_pk = 0;
    qint64 m_userSort = 0;
    bool m_isNew = false;
    bool m_dologging = false;
    bool m_hasUserSortField = false;
    bool m_isBetaBuild = false;

    bool m_initialised = false;
    bool m_pragmasApplied = false;
    ConnectionSettings m_connectionSettings = ConnectionSettings::SQLiteDefaults;
    int m_batchDepth = 0;
    bool m_batchFailed = false;
    bool m_batchIsSavepoint = false;
    bool m_batchHeld = false;
    bool m_inReadSnapshot = false;
    QList<quint64> m_observerTokens;
    SavedStatements m_savedStatements;
};
