#pragma once

// The per-user key-value store of settings: a persistent domain kept in one
// property-list file, and a registered domain of factory values that lives in
// memory for the run. A read asks the persistent domain first, then the
// registered one; a key answered by either counts as present. Registered
// values are never written to the file.
//
// Every change is written through at once (write a sibling, then rename), so
// a crash loses nothing; a Batch defers the write to its end where many keys
// change together. Values are property-list values held as QVariant: bool,
// qint64, float (single precision), double, QString, QDateTime, QByteArray,
// QVariantList and QVariantMap.
//
// The typed reads convert as a reader of such a store expects: a text "YES",
// "true" or a non-zero number reads as true, a numeric text as its number,
// a number as its text. Numbers in texts are read without regard to locale.
//
// Some keys (secrets) may be diverted: a value stored under a diverted key,
// by any route, goes to the diversion's sink and never into either domain.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <mutex>

class UserDefaults
{
public:
    // The application's store over "<configuration folder>/Vividodi.plist".
    static UserDefaults& standardUserDefaults();

    // A store over the given file (tests: a second reader of the same file).
    explicit UserDefaults(const QString& filePath);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QString filePath() const { return m_filePath; }

    // Null QVariant when neither domain holds the key.
    QVariant objectForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    float floatForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    // Null when absent or neither a text nor a number.
    QString stringForKey(const QString& key) const;
    // Empty (and isArray false) when absent or not an array.
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    // Null when absent or not bytes.
    QByteArray dataForKey(const QString& key) const;

    void setBoolForKey(bool value, const QString& key);
    void setIntegerForKey(qint64 value, const QString& key);
    void setFloatForKey(float value, const QString& key);
    void setDoubleForKey(double value, const QString& key);
    // A null QVariant removes the key.
    void setObjectForKey(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);

    // Adds to the registered domain (replacing values of the same keys).
    void registerDefaults(const QVariantMap& defaults);
    QVariantMap registeredDefaults() const;

    // The persistent domain alone, as it stands in the file.
    QVariantMap persistentDomain() const;
    bool hasPersistentValueForKey(const QString& key) const;
    // Replaces the whole persistent domain (diverted keys still diverted).
    void setPersistentDomain(const QVariantMap& domain);
    void removePersistentDomain();

    // Writes the persistent domain to the file; false when that failed.
    bool synchronize();

    // Reads the file again, dropping unsaved changes (tests, and a file
    // replaced underneath the application).
    void reloadFromFile();

    // Values stored under these keys go to sink instead of the store; a
    // null value means "remove". Replaces an earlier diversion.
    using DivertSink = std::function<void(const QString& key, const QVariant& value)>;
    void setDivertedKeys(const QStringList& keys, DivertSink sink);
    bool isDivertedKey(const QString& key) const;

    // Defers writing the file until the outermost Batch ends.
    class Batch
    {
    public:
        explicit Batch(UserDefaults& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        UserDefaults& m_store;
    };

    // The conversions of the typed reads, for values held elsewhere.
    static bool boolFromValue(const QVariant& value);
    static qint64 integerFromValue(const QVariant& value);
    static double doubleFromValue(const QVariant& value);
    static QString stringFromValue(const QVariant& value);

private:
    QVariant lookUp(const QString& key) const;
    void store(const QString& key, const QVariant& value);
    void changed();
    bool writeFile();
    void loadFile();

    QString m_filePath;
    mutable std::recursive_mutex m_mutex;
    QVariantMap m_persistent;
    QVariantMap m_registered;
    QStringList m_divertedKeys;
    DivertSink m_divertSink;
    int m_batchDepth = 0;
    bool m_dirty = false;
};
