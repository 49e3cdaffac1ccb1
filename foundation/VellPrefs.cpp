/*
 * Gives each kind of setting a default getter, a plain getter and a setter, all of which pass
 * straight through to one store object. A getter fetches the value first and then hands it to the
 * virtual logging hook of its kind, while a setter stores first and logs afterwards. Restoring
 * from a property list takes another path: untyped values are filtered by key, passed one by one
 * to a virtual storing step inside a batch, and then synchronized.
 */
#include "VellPrefs.h"

#include "Log.h"
#include "PlistFile.h"
#include "UserDefaults.h"

#include <QFileInfo>

// The store is borrowed: nothing here deletes it, so a store passed in must outlive this object.
VellPrefs::VellPrefs(UserDefaults* store)
    : m_store(store ? store : &UserDefaults::standardUserDefaults())
{
}

// A bool result cannot say "absent", so presence is tested on the raw object first. A stored false
// therefore wins over a default of true, and the default is written only when the key has no
// object at all.
bool VellPrefs::booleanForKeyDefaultBoolean(const QString& key, bool defaultValue)
{
    bool value = defaultValue;
    if (m_store->objectForKey(key).isNull())
        m_store->setBoolForKey(defaultValue, key);
    else
        value = m_store->boolForKey(key);
    logMethodNameForKeyBoolean(QStringLiteral("booleanForKey:DefaultBoolean"), key, value);
    return value;
}

bool VellPrefs::booleanForKey(const QString& key)
{
    const bool value = m_store->boolForKey(key);
    logMethodNameForKeyBoolean(QStringLiteral("booleanForKey"), key, value);
    return value;
}

void VellPrefs::setBooleanForKey(bool value, const QString& key)
{
    m_store->setBoolForKey(value, key);
    logMethodNameForKeyBoolean(QStringLiteral("setBoolean"), key, value);
}

// Tests presence and not the value, so a stored 0 is returned as 0 and is not replaced by the
// default.
qint64 VellPrefs::integerForKeyDefaultInteger(const QString& key, qint64 defaultValue)
{
    qint64 value = defaultValue;
    if (m_store->objectForKey(key).isNull())
        m_store->setIntegerForKey(defaultValue, key);
    else
        value = m_store->integerForKey(key);
    logMethodNameForKeyInteger(QStringLiteral("integerForKey:DefaultInteger"), key, value);
    return value;
}

qint64 VellPrefs::integerForKey(const QString& key)
{
    const qint64 value = m_store->integerForKey(key);
    logMethodNameForKeyInteger(QStringLiteral("integerForKey"), key, value);
    return value;
}

void VellPrefs::setIntegerForKey(qint64 value, const QString& key)
{
    m_store->setIntegerForKey(value, key);
    logMethodNameForKeyInteger(QStringLiteral("setInteger"), key, value);
}

// With a default of 0.1 the first call returns 0.1, and a later one returns the nearest float
// widened again, about 0.100000001. Callers should not compare the two for equality.
double VellPrefs::floatForKeyDefaultFloat(const QString& key, double defaultValue)
{
    // The first call answers the default as given; later calls answer what
    // the store kept, which is the default narrowed to single precision.
    double value = defaultValue;
    if (m_store->objectForKey(key).isNull())
        m_store->setFloatForKey(static_cast<float>(defaultValue), key);
    else
        value = m_store->floatForKey(key);
    logMethodNameForKeyFloat(QStringLiteral("floatForKey:DefaultFloat"), key, value);
    return value;
}

double VellPrefs::floatForKey(const QString& key)
{
    const double value = m_store->floatForKey(key);
    logMethodNameForKeyFloat(QStringLiteral("floatForKey"), key, value);
    return value;
}

// The cast loses digits beyond single precision: 16777217 is stored as 16777216. The logging hook
// still receives the value as it was passed in, not as it was stored.
void VellPrefs::setFloatForKey(double value, const QString& key)
{
    m_store->setFloatForKey(static_cast<float>(value), key);
    logMethodNameForKeyFloat(QStringLiteral("setFloat"), key, value);
}

// Unlike the float pair, nothing is narrowed on the way to the store, so this is the kind to use
// for values that need more than about seven significant digits.
double VellPrefs::doubleForKeyDefaultDouble(const QString& key, double defaultValue)
{
    double value = defaultValue;
    if (m_store->objectForKey(key).isNull())
        m_store->setDoubleForKey(defaultValue, key);
    else
        value = m_store->doubleForKey(key);
    logMethodNameForKeyDouble(QStringLiteral("doubleForKey:DefaultDouble"), key, value);
    return value;
}

double VellPrefs::doubleForKey(const QString& key)
{
    const double value = m_store->doubleForKey(key);
    logMethodNameForKeyDouble(QStringLiteral("doubleForKey"), key, value);
    return value;
}

void VellPrefs::setDoubleForKey(double value, const QString& key)
{
    m_store->setDoubleForKey(value, key);
    logMethodNameForKeyDouble(QStringLiteral("setDouble"), key, value);
}

// Times share the double kind in the store and the double logging hook; only the method name
// passed to the hook tells them apart.
double VellPrefs::absoluteTimeForKey(const QString& key)
{
    const double value = m_store->doubleForKey(key);
    logMethodNameForKeyDouble(QStringLiteral("absoluteTimeForKey"), key, value);
    return value;
}

void VellPrefs::setAbsoluteTimeForKey(double seconds, const QString& key)
{
    m_store->setDoubleForKey(seconds, key);
    logMethodNameForKeyDouble(QStringLiteral("setAbsoluteTime"), key, seconds);
}

// No separate presence test is needed as for the numbers, because a null QString already means
// "absent". The result is never null, even when the default is.
QString VellPrefs::stringForKeyDefaultString(const QString& key, const QString& defaultValue)
{
    QString value = m_store->stringForKey(key);
    if (value.isNull()) {
        // An empty default is still a stored text, not "nothing".
        value = defaultValue.isNull() ? QStringLiteral("") : defaultValue;
        m_store->setObjectForKey(value, key);
    }
    logMethodNameForKeyString(QStringLiteral("stringForKey:DefaultString"), key, value);
    return value;
}

QString VellPrefs::stringForKey(const QString& key)
{
    const QString value = m_store->stringForKey(key);
    logMethodNameForKeyString(QStringLiteral("stringForKey"), key, value);
    return value;
}

// On removal the hook still runs and receives the null string.
void VellPrefs::setStringForKey(const QString& value, const QString& key)
{
    if (value.isNull())
        m_store->removeObjectForKey(key);
    else
        m_store->setObjectForKey(value, key);
    logMethodNameForKeyString(QStringLiteral("setString"), key, value);
}

void VellPrefs::resetSettingsToDefault()
{
}

void VellPrefs::sanityCheckDefaults()
{
}

// The kind of a restored value is known only at run time, so it is stored as the variant it came
// in, without the typed setters and their logging hooks.
void VellPrefs::storeRestoredValueForKey(const QVariant& value, const QString& key)
{
    m_store->setObjectForKey(value, key);
}

// A missing file returns before the batch is opened, so the store stays untouched and neither the
// hook nor the synchronize call runs.
void VellPrefs::restoreFromPlistAtPathIgnoringKeys(const QString& path, const QStringList& ignoredKeys)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        VELL_LOG(QStringLiteral("ERROR: Prefs file not found at '%1'").arg(path));
        return;
    }
    const QVariant contents = PlistFile::read(path);
    {
        // The inner braces end the batch's lifetime before synchronize is called; moving that call
        // inside them would run it while the batch is still open.
        UserDefaults::Batch batch(*m_store);
        if (contents.typeId() == QMetaType::QVariantMap) {
            const QVariantMap settings = contents.toMap();
            for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
                const QString& key = it.key();
                // Both the list and the prefixes are matched case-sensitively: "WebKitCache" is
                // skipped, but "webkitCache" is stored unless it is listed.
                if (ignoredKeys.contains(key) || key.startsWith(QLatin1String("PSPDF"))
                    || key.startsWith(QLatin1String("WebKit")))
                    continue;
                storeRestoredValueForKey(it.value(), key);
            }
        } else {
            VELL_LOG(QStringLiteral("ERROR: Prefs file at '%1' is not a dictionary").arg(path));
        }
        // Called while the batch is still open, so whatever an override stores belongs to the same
        // batch. It is also reached when the file held no dictionary, so an override cannot assume
        // that any value was stored.
        restoreDidStoreValues();
    }
    m_store->synchronize();
}

// An override of this or the other hooks must not call a typed method of the same kind on this
// object, since that method would call the hook again without end.
void VellPrefs::logMethodNameForKeyBoolean(const QString& methodName, const QString& key, bool value)
{
    Q_UNUSED(methodName);
    Q_UNUSED(key);
    Q_UNUSED(value);
}

void VellPrefs::logMethodNameForKeyInteger(const QString& methodName, const QString& key, qint64 value)
{
    Q_UNUSED(methodName);
    Q_UNUSED(key);
    Q_UNUSED(value);
}

void VellPrefs::logMethodNameForKeyFloat(const QString& methodName, const QString& key, double value)
{
    Q_UNUSED(methodName);
    Q_UNUSED(key);
    Q_UNUSED(value);
}

void VellPrefs::logMethodNameForKeyDouble(const QString& methodName, const QString& key, double value)
{
    Q_UNUSED(methodName);
    Q_UNUSED(key);
    Q_UNUSED(value);
}

void VellPrefs::logMethodNameForKeyString(const QString& methodName, const QString& key, const QString& value)
{
    Q_UNUSED(methodName);
    Q_UNUSED(key);
    Q_UNUSED(value);
}
