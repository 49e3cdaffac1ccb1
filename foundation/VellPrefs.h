#pragma once

// The typed layer over the settings store. Each setting is one key read and
// written with a fixed kind at every call; the object holds no values of its
// own, so any number of settings objects see the same settings. The default
// getters store their default when the key is absent (a registered factory
// value counts as present). Floats are kept in single precision and handed
// out widened to double; absolute times are seconds since 1 January 2001 UTC.
//
// Every typed operation ends with the logging hook of its kind; the hooks and
// the maintenance hooks do nothing here and exist for subclasses.

#include <QString>
#include <QStringList>
#include <QVariant>

class UserDefaults;

class VellPrefs
{
public:
    // store: the settings store (the application's standard one when null).
    explicit VellPrefs(UserDefaults* store = nullptr);
    virtual ~VellPrefs() = default;
    VellPrefs(const VellPrefs&) = delete;
    VellPrefs& operator=(const VellPrefs&) = delete;

    UserDefaults& store() const { return *m_store; }

    bool booleanForKeyDefaultBoolean(const QString& key, bool defaultValue);
    bool booleanForKey(const QString& key);
    void setBooleanForKey(bool value, const QString& key);

    qint64 integerForKeyDefaultInteger(const QString& key, qint64 defaultValue);
    qint64 integerForKey(const QString& key);
    void setIntegerForKey(qint64 value, const QString& key);

    double floatForKeyDefaultFloat(const QString& key, double defaultValue);
    double floatForKey(const QString& key);
    void setFloatForKey(double value, const QString& key);

    double doubleForKeyDefaultDouble(const QString& key, double defaultValue);
    double doubleForKey(const QString& key);
    void setDoubleForKey(double value, const QString& key);

    double absoluteTimeForKey(const QString& key);
    void setAbsoluteTimeForKey(double seconds, const QString& key);

    // Null QString means "nothing": absent when read, removes when stored.
    QString stringForKeyDefaultString(const QString& key, const QString& defaultValue);
    QString stringForKey(const QString& key);
    void setStringForKey(const QString& value, const QString& key);

    virtual void resetSettingsToDefault();
    virtual void sanityCheckDefaults();

    // Copies the settings of a property-list file into the store, skipping
    // the keys of ignoredKeys and those beginning "PSPDF" or "WebKit"; keys
    // the file lacks keep their values.
    void restoreFromPlistAtPathIgnoringKeys(const QString& path, const QStringList& ignoredKeys = {});

    virtual void logMethodNameForKeyBoolean(const QString& methodName, const QString& key, bool value);
    virtual void logMethodNameForKeyInteger(const QString& methodName, const QString& key, qint64 value);
    virtual void logMethodNameForKeyFloat(const QString& methodName, const QString& key, double value);
    virtual void logMethodNameForKeyDouble(const QString& methodName, const QString& key, double value);
    virtual void logMethodNameForKeyString(const QString& methodName, const QString& key, const QString& value);

protected:
    // Stores one value taken from a restore file; subclasses route keys that
    // need more than a plain store (secrets) through their own setters.
    virtual void storeRestoredValueForKey(const QVariant& value, const QString& key);
    // Runs once after a restore has stored its values, before the write.
    virtual void restoreDidStoreValues() {}

private:
    UserDefaults* m_store;
};
