/*
 * Answers typed reads from two in-memory maps and writes the persistent one out after changes.
 * Scalar reads go through lookUp and then a static conversion such as integerFromValue; the
 * setters end in store, which updates the map and calls changed, and that writes the file or,
 * inside a Batch, only leaves the store marked dirty. One recursive mutex guards the maps, the
 * diversion and the batch depth, and changed and writeFile rely on their caller holding it. A
 * diversion's sink is called after the lock is released.
 */
#include "UserDefaults.h"

#include "Log.h"
#include "PlistFile.h"
#include "StandardFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <limits>

namespace {

const QString kSettingsFileName = QStringLiteral("Vividodi.plist");

// Bool does not count as a number here, so each conversion handles it in a branch of its own.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Lets integer types be read through toLongLong, without a detour through double, which would
// round values beyond 2^53.
bool isWholeNumber(const QVariant& value)
{
    return isNumber(value) && value.typeId() != QMetaType::Float && value.typeId() != QMetaType::Double;
}

// The number at the start of a text, read in the C locale ("12.5 fps" gives
// 12.5, "abc" gives 0), as a store reader does.
double leadingNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Ends up just past the longest prefix that reads as a number: for "-12.5 fps" it stops at 5.
    qsizetype end = 0;
    bool seenDigit = false;
    bool seenPoint = false;
    if (end < trimmed.size() && (trimmed[end] == u'+' || trimmed[end] == u'-'))
        ++end;
    while (end < trimmed.size()) {
        const QChar c = trimmed[end];
        // isDigit also accepts the decimal digits of other scripts; the bound keeps to ASCII,
        // which the C locale reads.
        if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            // A second point ends the number, so "1.2.3" reads as 1.2.
            seenPoint = true;
        } else {
            break;
        }
        ++end;
    }
    // A lone sign or point, as in "-" or ".", has no value to convert.
    if (!seenDigit)
        return 0;
    // An exponent only when digits follow it.
    if (end < trimmed.size() && (trimmed[end] == u'e' || trimmed[end] == u'E')) {
        // Looks ahead without moving end, so that a bare "e" stays outside the number: "5e3" gives
        // 5000, but "2em" gives 2.
        qsizetype exp = end + 1;
        if (exp < trimmed.size() && (trimmed[exp] == u'+' || trimmed[exp] == u'-'))
            ++exp;
        const qsizetype digitsStart = exp;
        while (exp < trimmed.size() && trimmed[exp].isDigit() && trimmed[exp].unicode() < 128)
            ++exp;
        if (exp > digitsStart)
            end = exp;
    }
    bool ok = false;
    // An overflowing text such as "1e999" clears ok and so gives 0, not infinity.
    const double number = QLocale::c().toDouble(trimmed.left(end), &ok);
    return ok ? number : 0;
}

// Cuts the fraction off towards zero (12.9 gives 12, -12.9 gives -12) and pins what lies outside
// the range to its nearest end. The tests come before the cast because casting NaN or an
// out-of-range double to an integer is undefined; NaN, the one value unequal to itself, gives 0.
qint64 clampToInteger(double number)
{
    if (number != number)
        return 0;
    // As a double this literal rounds up to 2^63, one past the largest qint64, so the comparison
    // must include equality.
    if (number >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (number <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

} // namespace

UserDefaults& UserDefaults::standardUserDefaults()
{
    static UserDefaults standard(QDir(StandardFolders::configuration()).filePath(kSettingsFileName));
    return standard;
}

UserDefaults::UserDefaults(const QString& filePath)
    : m_filePath(filePath)
{
    loadFile();
}

// A text that is neither "YES" nor "true" in any case counts by its leading number: "2" is true,
// while "0.0" and "no" are false. Dates, bytes, arrays and null are false.
bool UserDefaults::boolFromValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        return leadingNumber(text) != 0;
    }
    return false;
}

qint64 UserDefaults::integerFromValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isWholeNumber(value))
        return value.toLongLong();
    if (isNumber(value))
        return clampToInteger(value.toDouble());
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Tried before the double route to keep every digit: "9007199254740993" would come back
        // from a double ending in 992. A text such as "12.7" fails here and reaches leadingNumber,
        // which leads to 12.
        const qint64 whole = QLocale::c().toLongLong(text, &ok);
        if (ok)
            return whole;
        if (text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return 1;
        return clampToInteger(leadingNumber(text));
    }
    return 0;
}

double UserDefaults::doubleFromValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isNumber(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QString)
        return leadingNumber(value.toString());
    return 0;
}

// A float is printed with 7 significant digits and a double with 17, enough to read the same
// double back, so 0.1 gives "0.1" as a float but "0.10000000000000001" as a double. A bool gives
// "1" or "0", not a word.
QString UserDefaults::stringFromValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Float:
        return QString::number(value.toFloat(), 'g', 7);
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 17);
    default:
        if (isWholeNumber(value))
            return QString::number(value.toLongLong());
        return QString();
    }
}

// The persistent value wins even when its type does not suit the reader. With "abc" stored over a
// registered 5, integerForKey gives 0 and does not fall back to 5.
QVariant UserDefaults::lookUp(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const auto stored = m_persistent.constFind(key);
    if (stored != m_persistent.constEnd())
        return *stored;
    return m_registered.value(key);
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    return lookUp(key);
}

bool UserDefaults::boolForKey(const QString& key) const
{
    return boolFromValue(lookUp(key));
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    return integerFromValue(lookUp(key));
}

// A stored float widens to double exactly, so narrowing it again returns the same value.
float UserDefaults::floatForKey(const QString& key) const
{
    return static_cast<float>(doubleFromValue(lookUp(key)));
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return doubleFromValue(lookUp(key));
}

QString UserDefaults::stringForKey(const QString& key) const
{
    return stringFromValue(lookUp(key));
}

// Collections and bytes are never converted: the type must match exactly, so a QStringList held in
// the store also reads as an empty list.
QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = lookUp(key);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = lookUp(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QByteArray UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = lookUp(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

void UserDefaults::setBoolForKey(bool value, const QString& key)
{
    store(key, QVariant(value));
}

void UserDefaults::setIntegerForKey(qint64 value, const QString& key)
{
    store(key, QVariant(value));
}

void UserDefaults::setFloatForKey(float value, const QString& key)
{
    store(key, QVariant(value));
}

void UserDefaults::setDoubleForKey(double value, const QString& key)
{
    store(key, QVariant(value));
}

void UserDefaults::setObjectForKey(const QVariant& value, const QString& key)
{
    store(key, value);
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    store(key, QVariant());
}

// The one route for single-key changes. A diverted key leaves both maps alone and schedules no
// write; otherwise a null value removes the key and another value replaces what was there.
void UserDefaults::store(const QString& key, const QVariant& value)
{
    // Copied under the lock and called after it, so setDivertedKeys on another thread cannot
    // replace the function while it runs.
    DivertSink sink;
    {
        std::lock_guard lock(m_mutex);
        if (m_divertedKeys.contains(key)) {
            sink = m_divertSink;
        } else {
            if (value.isNull()) {
                // Removing an absent key changes nothing, so it costs no file write.
                if (m_persistent.remove(key) == 0)
                    return;
            } else {
                m_persistent.insert(key, value);
            }
            changed();
            return;
        }
    }
    // Outside the lock: the sink may read the store.
    if (sink)
        sink(key, value);
}

// Does not call changed, since this domain is never written. Diverted keys are skipped here
// without a call to the sink.
void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard lock(m_mutex);
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (!m_divertedKeys.contains(it.key()))
            m_registered.insert(it.key(), it.value());
    }
}

QVariantMap UserDefaults::registeredDefaults() const
{
    std::lock_guard lock(m_mutex);
    return m_registered;
}

// The returned map is a snapshot; later changes to the store do not show in it.
QVariantMap UserDefaults::persistentDomain() const
{
    std::lock_guard lock(m_mutex);
    return m_persistent;
}

bool UserDefaults::hasPersistentValueForKey(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_persistent.contains(key);
}

// Splits the new domain in one locked pass, so no reader sees a half-replaced map. The sink then
// gets the diverted values in ascending key order, after the rest has been installed.
void UserDefaults::setPersistentDomain(const QVariantMap& domain)
{
    QVariantMap diverted;
    DivertSink sink;
    {
        std::lock_guard lock(m_mutex);
        QVariantMap kept;
        for (auto it = domain.constBegin(); it != domain.constEnd(); ++it) {
            if (m_divertedKeys.contains(it.key()))
                diverted.insert(it.key(), it.value());
            else
                kept.insert(it.key(), it.value());
        }
        m_persistent = kept;
        sink = m_divertSink;
        changed();
    }
    if (sink) {
        for (auto it = diverted.constBegin(); it != diverted.constEnd(); ++it)
            sink(it.key(), it.value());
    }
}

// Registered values show through again afterwards for the keys that had been overridden.
void UserDefaults::removePersistentDomain()
{
    std::lock_guard lock(m_mutex);
    m_persistent.clear();
    changed();
}

// Also drops values already registered under these keys, because registerDefaults can only keep
// out those that arrive later.
void UserDefaults::setDivertedKeys(const QStringList& keys, DivertSink sink)
{
    std::lock_guard lock(m_mutex);
    m_divertedKeys = keys;
    m_divertSink = std::move(sink);
    for (const QString& key : keys)
        m_registered.remove(key);
}

bool UserDefaults::isDivertedKey(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_divertedKeys.contains(key);
}

// Batches nest by counting: with two open, ending the inner one takes the depth from 2 to 1 and
// writes nothing, and the outer one writes at 0. The count belongs to the store, so changes from
// other threads are deferred too. The store must outlive the batch.
UserDefaults::Batch::Batch(UserDefaults& store)
    : m_store(store)
{
    std::lock_guard lock(m_store.m_mutex);
    ++m_store.m_batchDepth;
}

UserDefaults::Batch::~Batch()
{
    std::lock_guard lock(m_store.m_mutex);
    if (--m_store.m_batchDepth == 0 && m_store.m_dirty)
        m_store.writeFile();
}

// Marks the store dirty before writing, so a failed write leaves the mark and the end of a later
// Batch tries again.
void UserDefaults::changed()
{
    m_dirty = true;
    if (m_batchDepth == 0)
        writeFile();
}

// Writes even inside a Batch or with nothing changed. Success clears the dirty mark, so a Batch
// that changes nothing more skips its own write.
bool UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    return writeFile();
}

// The caller holds the lock for the whole write, so the map cannot change while it is being
// written.
bool UserDefaults::writeFile()
{
    if (!StandardFolders::ensureFolder(QFileInfo(m_filePath).absolutePath())) {
        VELL_LOG(QStringLiteral("ERROR: cannot make the folder of '%1'").arg(m_filePath));
        return false;
    }
    if (!PlistFile::write(m_filePath, m_persistent)) {
        VELL_LOG(QStringLiteral("ERROR: cannot write the settings file '%1'").arg(m_filePath));
        return false;
    }
    m_dirty = false;
    return true;
}

// A missing file is no error: the store starts empty, and the file is first created by a later
// write.
void UserDefaults::loadFile()
{
    std::lock_guard lock(m_mutex);
    m_persistent.clear();
    m_dirty = false;
    if (!QFileInfo::exists(m_filePath))
        return;
    const QVariant contents = PlistFile::read(m_filePath);
    if (contents.typeId() != QMetaType::QVariantMap) {
        // Keep the damaged file for inspection; the next write replaces it.
        VELL_LOG(QStringLiteral("ERROR: settings file '%1' is not a dictionary; starting empty").arg(m_filePath));
        // QFile::copy refuses to overwrite, so a copy left by an earlier failure has to go first.
        QFile::remove(m_filePath + QStringLiteral(".damaged"));
        QFile::copy(m_filePath, m_filePath + QStringLiteral(".damaged"));
        return;
    }
    m_persistent = contents.toMap();
}

// Registered values and the diversion stay as they are; only the persistent map is replaced, or
// left empty if the file is gone.
void UserDefaults::reloadFromFile()
{
    loadFile();
}
