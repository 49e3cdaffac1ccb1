/*
 * Implements the catalogue's settings as getter and setter pairs and makes the same pairs
 * reachable by name. The catalogue table is expanded several times here: into the plain accessors,
 * into a hash of getters and setters, and into the list of names. Most values pass straight
 * through the typed operations of the store, while the three secrets go to the keychain, both from
 * their own setters and from a hook that the constructor registers with the store. Some getters
 * also write, because they migrate an old value or fix an inherited one at the first read, so
 * reading a setting can change the store.
 */
#include "CorvantidePrefs.h"

#include "AppServices.h"
#include "Keychain.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "UserDefaults.h"

#include <QHash>

#include <algorithm>
#include <functional>

// The plain and default accessors come from the catalogue table: a Plain row
// reads and writes with the typed operations of its kind, a Default row reads
// with the default-storing read. Custom rows are written by hand below.

#define VELL_READ_Bool(key) booleanForKey(key)
#define VELL_READ_Int(key) integerForKey(key)
#define VELL_READ_Float(key) floatForKey(key)
#define VELL_READ_Double(key) doubleForKey(key)
#define VELL_READ_Time(key) absoluteTimeForKey(key)
#define VELL_READ_String(key) stringForKey(key)

// There is no default-storing read for Double or Time, so a Default row of either kind does not
// compile; such a row has to be Plain or Custom.
#define VELL_READ_DEFAULT_Bool(key, dflt) booleanForKeyDefaultBoolean(key, dflt)
#define VELL_READ_DEFAULT_Int(key, dflt) integerForKeyDefaultInteger(key, dflt)
#define VELL_READ_DEFAULT_Float(key, dflt) floatForKeyDefaultFloat(key, dflt)
// QStringLiteral needs a literal, so the default of a String row must be written as a quoted text
// in the catalogue, not as a constant or an expression.
#define VELL_READ_DEFAULT_String(key, dflt) stringForKeyDefaultString(key, QStringLiteral(dflt))

// The macros take the key first and the store operations take the value first; the swap happens
// here, so that the accessor macros below can treat reads and writes alike.
#define VELL_WRITE_Bool(key, value) setBooleanForKey(value, key)
#define VELL_WRITE_Int(key, value) setIntegerForKey(value, key)
#define VELL_WRITE_Float(key, value) setFloatForKey(value, key)
#define VELL_WRITE_Double(key, value) setDoubleForKey(value, key)
#define VELL_WRITE_Time(key, value) setAbsoluteTimeForKey(value, key)
#define VELL_WRITE_String(key, value) setStringForKey(value, key)

// The property name, turned into text, is also the store key, so renaming a catalogue row makes
// the setting lose sight of its stored value. The default of a Plain row is ignored.
#define VELL_DEFINE_Plain(type, name, Name, kind, dflt)                                         \
    type CorvantidePrefs::name() { return VELL_READ_##kind(QStringLiteral(#name)); }            \
    void CorvantidePrefs::set##Name(PrefArg<type> value) { VELL_WRITE_##kind(QStringLiteral(#name), value); }
#define VELL_DEFINE_Default(type, name, Name, kind, dflt)                                       \
    type CorvantidePrefs::name() { return VELL_READ_DEFAULT_##kind(QStringLiteral(#name), dflt); } \
    void CorvantidePrefs::set##Name(PrefArg<type> value) { VELL_WRITE_##kind(QStringLiteral(#name), value); }
// Expands to nothing. The header still declares the pair, so a Custom row without a handwritten
// getter and setter fails at link time as soon as something uses it, and the table below uses all
// of them.
#define VELL_DEFINE_Custom(type, name, Name, kind, dflt)
// The flavour is pasted into the macro name and picks one of the three definitions above; a
// flavour other than Plain, Default or Custom does not compile.
#define VELL_DEFINE_PREF(type, name, Name, kind, flavour, dflt) VELL_DEFINE_##flavour(type, name, Name, kind, dflt)

CORVANTIDE_PREFS_CATALOGUE(VELL_DEFINE_PREF)

#undef VELL_DEFINE_PREF

namespace {

// These two properties are stored under keys that differ from their names. The accessors and
// storeKeyForPref share the constants, so both always speak of the same key.
const QString kThumbnailScaleKeyF1 = QStringLiteral("CVF1ThumbnailScale");
const QString kThumbnailScaleKeyScript = QStringLiteral("CVScriptThumbnailScale");

// The functions receive the settings object as an argument instead of capturing one, so a single
// table serves every instance.
struct PrefEntry {
    CorvantidePrefs::PrefKind kind;
    std::function<QVariant(CorvantidePrefs&)> get;
    std::function<void(CorvantidePrefs&, const QVariant&)> set;
};

// Converts a by-name value to the property's own type, using the store's conversions for numbers,
// flags and texts. A type that is not listed falls through to the byte array branch and compiles
// only if a QByteArray converts to it.
template <typename T>
T fromVariant(const QVariant& value)
{
    // In the text branch a null value stays a null QString, so "absent" is not turned into "empty"
    // on its way to the setter.
    if constexpr (std::is_same_v<T, bool>)
        return UserDefaults::boolFromValue(value);
    else if constexpr (std::is_same_v<T, qint64>)
        return UserDefaults::integerFromValue(value);
    else if constexpr (std::is_same_v<T, quint64>)
        return static_cast<quint64>(UserDefaults::integerFromValue(value));
    else if constexpr (std::is_same_v<T, double>)
        return UserDefaults::doubleFromValue(value);
    else if constexpr (std::is_same_v<T, QString>)
        return value.isNull() ? QString() : UserDefaults::stringFromValue(value);
    else if constexpr (std::is_same_v<T, QVariantList>)
        return value.toList();
    else
        return value.toByteArray();
}

// The counterpart of fromVariant. A null text becomes a null QVariant, which lets a caller tell an
// absent text from an empty one; the fillAbsent step of the sanity check relies on that. Unsigned
// values travel as qint64 and are cast back on the way in.
template <typename T>
QVariant toVariant(const T& value)
{
    if constexpr (std::is_same_v<T, quint64>)
        return QVariant(static_cast<qint64>(value));
    else if constexpr (std::is_same_v<T, QString>)
        return value.isNull() ? QVariant() : QVariant(value);
    else
        return QVariant::fromValue(value);
}

// Built at the first call and shared afterwards. The lambdas call the public accessors, so access
// by name runs the same clamping, migration and keychain code as a direct call.
const QHash<QString, PrefEntry>& prefTable()
{
#define VELL_TABLE_ROW(type, name, Name, kind, flavour, dflt)                                   \
    {QStringLiteral(#name),                                                                     \
     PrefEntry{CorvantidePrefs::PrefKind::kind,                                                 \
               [](CorvantidePrefs& prefs) { return toVariant<type>(prefs.name()); },            \
               [](CorvantidePrefs& prefs, const QVariant& value) { prefs.set##Name(fromVariant<type>(value)); }}},
    static const QHash<QString, PrefEntry> table{CORVANTIDE_PREFS_CATALOGUE(VELL_TABLE_ROW)};
#undef VELL_TABLE_ROW
    return table;
}

// A null value deletes the keychain item, while an empty text is written as an item of its own, so
// "never set" and "set to empty" stay apart. When a write is refused, the log line names the key
// and leaves out the value.
void divertSecretToKeychain(const QString& key, const QVariant& value)
{
    Keychain& keychain = Keychain::shared();
    const QString text = value.isNull() ? QString() : UserDefaults::stringFromValue(value);
    if (text.isNull()) {
        keychain.deletePassword(CorvantidePrefs::keychainService(), key);
        return;
    }
    if (!keychain.writePassword(CorvantidePrefs::keychainService(), key, text))
        VELL_LOG(QStringLiteral("ERROR: the keychain did not take the value of '%1'").arg(key));
}

} // namespace

CorvantidePrefs::CorvantidePrefs(UserDefaults* store)
    : VellPrefs(store)
{
    // The hook is a free function that holds no pointer to this object, so it does not depend on
    // this object's lifetime. The "this->" is needed because the parameter hides the accessor of
    // the same name.
    this->store().setDivertedKeys(secretKeys(), divertSecretToKeychain);
}

// The order is that of the catalogue rows, as nothing is sorted here; a new row has to be put in
// its alphabetical place.
QStringList CorvantidePrefs::prefNames()
{
#define VELL_NAME_ROW(type, name, Name, kind, flavour, dflt) QStringLiteral(#name),
    static const QStringList names{CORVANTIDE_PREFS_CATALOGUE(VELL_NAME_ROW)};
#undef VELL_NAME_ROW
    return names;
}

std::optional<CorvantidePrefs::PrefKind> CorvantidePrefs::kindOfPref(const QString& name)
{
    const auto it = prefTable().constFind(name);
    if (it == prefTable().constEnd())
        return std::nullopt;
    return it->kind;
}

// An empty result means either an unknown name or a flag that is not stored; kindOfPref tells the
// two apart. "f1ThumbnailScale" gives "CVF1ThumbnailScale", while a name without a mapping is its
// own key.
QString CorvantidePrefs::storeKeyForPref(const QString& name)
{
    const auto kind = kindOfPref(name);
    if (!kind || *kind == PrefKind::Memory || *kind == PrefKind::Derived)
        return QString();
    if (name == QLatin1String("f1ThumbnailScale"))
        return kThumbnailScaleKeyF1;
    if (name == QLatin1String("scriptThumbnailScale"))
        return kThumbnailScaleKeyScript;
    return name;
}

// A null result can also come from a known property whose text is absent, so use kindOfPref to
// test whether a name exists.
QVariant CorvantidePrefs::valueForPref(const QString& name)
{
    const auto it = prefTable().constFind(name);
    if (it == prefTable().constEnd())
        return QVariant();
    return it->get(*this);
}

// True says only that the name is known, not that the value was kept as given: "rank" for
// sortDocumentsField returns true and stores "pictureRating".
bool CorvantidePrefs::setValueForPref(const QString& name, const QVariant& value)
{
    const auto it = prefTable().constFind(name);
    if (it == prefTable().constEnd())
        return false;
    it->set(*this, value);
    return true;
}

// Secrets -----------------------------------------------------------------

QStringList CorvantidePrefs::secretKeys()
{
    // The hook, the move out of the file and isSecretKey all follow this list. A new secret also
    // needs accessors built on secretForKey and setSecretForKey, or its getter would look in the
    // store.
    return {QStringLiteral("cvcToken"), QStringLiteral("tcbPassword"), QStringLiteral("zipPassword")};
}

bool CorvantidePrefs::isSecretKey(const QString& key)
{
    return secretKeys().contains(key);
}

QString CorvantidePrefs::keychainService()
{
    // The text is part of how the items are found again; with another text, secrets that are
    // already saved would no longer be read.
    return QStringLiteral("Corvantide Vividodi settings");
}

void CorvantidePrefs::moveSecretsToKeychain()
{
    UserDefaults& settings = store();
    const QVariantMap domain = settings.persistentDomain();
    bool moved = false;
    // The loop looks keys up in the original and removes them from this copy, so the iterator into
    // the original stays valid.
    QVariantMap remaining = domain;
    for (const QString& key : secretKeys()) {
        const auto it = domain.constFind(key);
        if (it == domain.constEnd())
            continue;
        const QString text = UserDefaults::stringFromValue(*it);
        // An empty legacy text is dropped from the file without touching the keychain, so it
        // cannot overwrite a secret already kept there.
        if (!text.isEmpty())
            divertSecretToKeychain(key, text);
        remaining.remove(key);
        moved = true;
    }
    // The settings are rewritten only if a secret was found. This matters because every read of a
    // secret comes through here.
    if (moved) {
        // Replaces the file without the secrets (they are diverted keys, so
        // setting the domain cannot bring them back).
        settings.setPersistentDomain(remaining);
        VELL_LOG(QStringLiteral("Moved secrets from the settings file into the keychain"));
    }
}

// The move runs first, so a legacy value still in the file is found by the keychain read that
// follows. A missing item gives a null text.
QString CorvantidePrefs::secretForKey(const QString& key)
{
    moveSecretsToKeychain();
    const std::optional<QString> secret = Keychain::shared().readPassword(keychainService(), key);
    const QString value = secret ? *secret : QString();
    // The hook sees that a secret was read, never the secret itself.
    logMethodNameForKeyString(QStringLiteral("stringForKey"), key,
                              value.isEmpty() ? value : QStringLiteral("<secret>"));
    return value;
}

// Writes to the keychain directly without passing through the store. A null text stays null and so
// deletes the item.
void CorvantidePrefs::setSecretForKey(const QString& value, const QString& key)
{
    divertSecretToKeychain(key, value.isNull() ? QVariant() : QVariant(value));
    logMethodNameForKeyString(QStringLiteral("setString"), key,
                              value.isEmpty() ? value : QStringLiteral("<secret>"));
}

QString CorvantidePrefs::cvcToken() { return secretForKey(QStringLiteral("cvcToken")); }
void CorvantidePrefs::setCvcToken(const QString& value) { setSecretForKey(value, QStringLiteral("cvcToken")); }
QString CorvantidePrefs::tcbPassword() { return secretForKey(QStringLiteral("tcbPassword")); }
void CorvantidePrefs::setTcbPassword(const QString& value) { setSecretForKey(value, QStringLiteral("tcbPassword")); }
QString CorvantidePrefs::zipPassword() { return secretForKey(QStringLiteral("zipPassword")); }
void CorvantidePrefs::setZipPassword(const QString& value) { setSecretForKey(value, QStringLiteral("zipPassword")); }

// In-memory and derived flags -----------------------------------------------

bool CorvantidePrefs::findLocationOnAppOpen() { return m_findLocationOnAppOpen; }
void CorvantidePrefs::setFindLocationOnAppOpen(bool value) { m_findLocationOnAppOpen = value; }
bool CorvantidePrefs::stopwatchIsRunning() { return m_stopwatchIsRunning; }
void CorvantidePrefs::setStopwatchIsRunning(bool value) { m_stopwatchIsRunning = value; }

// Derived from the mode: 1 is opposite, 2 is not, and any other mode leaves the choice to
// scriptSplitToolbarsAutoOn.
bool CorvantidePrefs::slateBarOppositeToolbar()
{
    switch (scriptSplitToolbarsMode()) {
    case 1:
        return true;
    case 2:
        return false;
    default:
        return scriptSplitToolbarsAutoOn();
    }
}

void CorvantidePrefs::setSlateBarOppositeToolbar(bool value)
{
    // Setting the flag always fixes an explicit mode; only setScriptSplitToolbarsMode(0) brings
    // back the automatic choice.
    setScriptSplitToolbarsMode(value ? 1 : 2);
}

qint64 CorvantidePrefs::scriptSplitToolbarsMode()
{
    const QString key = QStringLiteral("scriptSplitToolbarsMode");
    // Once a mode is stored the old flag is no longer consulted. A stored value such as 7 reads as
    // 0 but is left as it is in the store.
    if (!store().objectForKey(key).isNull()) {
        const qint64 mode = integerForKey(key);
        return (mode == 1 || mode == 2) ? mode : 0;
    }
    // Migrates the old flag: a stored NO meant "not opposite", i.e. mode 2.
    const QVariant old = store().objectForKey(QStringLiteral("slateBarOppositeToolbar"));
    // Only a stored NO gives 2; a stored YES and a missing flag both give 0, the automatic mode.
    // The result is stored, so the migration runs once.
    const qint64 mode = (!old.isNull() && !UserDefaults::boolFromValue(old)) ? 2 : 0;
    setIntegerForKey(mode, key);
    return mode;
}

void CorvantidePrefs::setScriptSplitToolbarsMode(qint64 value)
{
    setIntegerForKey(value, QStringLiteral("scriptSplitToolbarsMode"));
}

// Keys with behaviour of their own ------------------------------------------

bool CorvantidePrefs::nonProjectPDFsInBackups() { return true; }
void CorvantidePrefs::setNonProjectPDFsInBackups(bool value) { setBooleanForKey(value, QStringLiteral("nonProjectPDFsInBackups")); }
bool CorvantidePrefs::otherProjectPDFsInBackups() { return true; }
void CorvantidePrefs::setOtherProjectPDFsInBackups(bool value) { setBooleanForKey(value, QStringLiteral("otherProjectPDFsInBackups")); }

QVariantList CorvantidePrefs::historyPanelOrder() { return store().arrayForKey(QStringLiteral("historyPanelOrder")); }
void CorvantidePrefs::setHistoryPanelOrder(const QVariantList& value) { store().setObjectForKey(value, QStringLiteral("historyPanelOrder")); }
QVariantList CorvantidePrefs::historyHiddenPanels() { return store().arrayForKey(QStringLiteral("historyHiddenPanels")); }
void CorvantidePrefs::setHistoryHiddenPanels(const QVariantList& value) { store().setObjectForKey(value, QStringLiteral("historyHiddenPanels")); }
QVariantList CorvantidePrefs::userDataSyncPresets() { return store().arrayForKey(QStringLiteral("userDataSyncPresets")); }

void CorvantidePrefs::setUserDataSyncPresets(const QVariantList& value)
{
    store().setObjectForKey(value, QStringLiteral("userDataSyncPresets"));
    // Unlike the other array setters here, this one synchronizes the store straight after the
    // change.
    store().synchronize();
}

QVariantList CorvantidePrefs::vividodiMarkerModeArray()
{
    // A copy by value: callers may change it freely.
    return store().arrayForKey(QStringLiteral("vividodiMarkerModeArray"));
}

void CorvantidePrefs::setVividodiMarkerModeArray(const QVariantList& value)
{
    store().setObjectForKey(value, QStringLiteral("vividodiMarkerModeArray"));
}

qint64 CorvantidePrefs::historyPanelsAcross()
{
    // Clamped on reading as well as on writing, since a negative number can reach the key by
    // another route, such as a restore.
    return std::max<qint64>(0, integerForKey(QStringLiteral("historyPanelsAcross")));
}

void CorvantidePrefs::setHistoryPanelsAcross(qint64 value)
{
    setIntegerForKey(std::max<qint64>(0, value), QStringLiteral("historyPanelsAcross"));
}

bool CorvantidePrefs::showTabsEverywhere()
{
    const QString key = QStringLiteral("showTabsEverywhere");
    // The first read with nothing stored switches on this key and both narrower tab keys. Calling
    // the setter beforehand prevents that, because the key is then present.
    if (store().objectForKey(key).isNull()) {
        setBooleanForKey(true, key);
        setBooleanForKey(true, QStringLiteral("showTabsInVividodi"));
        setBooleanForKey(true, QStringLiteral("showTabsInScriptMarkup"));
        return true;
    }
    return booleanForKey(key);
}

void CorvantidePrefs::setShowTabsEverywhere(bool value)
{
    setBooleanForKey(value, QStringLiteral("showTabsEverywhere"));
}

QByteArray CorvantidePrefs::cvcKnownPeersData()
{
    return store().dataForKey(QStringLiteral("cvcKnownPeersData"));
}

void CorvantidePrefs::setCvcKnownPeersData(const QByteArray& value)
{
    store().setObjectForKey(value.isNull() ? QVariant() : QVariant(value), QStringLiteral("cvcKnownPeersData"));
}

qint64 CorvantidePrefs::cameraViewModeIndex()
{
    const qint64 value = integerForKey(QStringLiteral("cameraViewModeIndex"));
    // On an iPad an index above 1 counts as 0: 2 becomes 0 and 1 stays. The getter leaves the
    // stored number alone, so the same data still gives 2 on another device.
    return (myApp()->isRunningOn_iPad() && value > 1) ? 0 : value;
}

void CorvantidePrefs::setCameraViewModeIndex(qint64 value)
{
    setIntegerForKey((myApp()->isRunningOn_iPad() && value > 1) ? 0 : value, QStringLiteral("cameraViewModeIndex"));
}

qint64 CorvantidePrefs::scriptBreakdownLayersFooterVisibility()
{
    const QString key = QStringLiteral("scriptBreakdownLayersFooterVisibility");
    // -1 stands for "not set yet". The value of scriptLayersFooterVisibility is then copied under
    // this key, so once a value of 0 or more is copied, later changes to the other setting no
    // longer show here.
    const qint64 value = integerForKeyDefaultInteger(key, -1);
    if (value >= 0)
        return value;
    const qint64 inherited = scriptLayersFooterVisibility();
    setIntegerForKey(inherited, key);
    return inherited;
}

void CorvantidePrefs::setScriptBreakdownLayersFooterVisibility(qint64 value)
{
    setIntegerForKey(value, QStringLiteral("scriptBreakdownLayersFooterVisibility"));
}

QString CorvantidePrefs::cvcUserAccount()
{
    const QString value = stringForKey(QStringLiteral("cvcUserAccount"));
    // An account without "@" reads as empty, while an absent one stays null. The setter applies
    // the same rule.
    if (value.isNull() || value.contains(u'@'))
        return value;
    return QStringLiteral("");
}

void CorvantidePrefs::setCvcUserAccount(const QString& value)
{
    setStringForKey(value.isNull() || value.contains(u'@') ? value : QStringLiteral(""), QStringLiteral("cvcUserAccount"));
}

QString CorvantidePrefs::scriptTramlinePlacement()
{
    const QString value = stringForKey(QStringLiteral("scriptTramlinePlacement"));
    return value.isEmpty() ? QStringLiteral("opposite") : value;
}

void CorvantidePrefs::setScriptTramlinePlacement(const QString& value)
{
    setStringForKey(value, QStringLiteral("scriptTramlinePlacement"));
}

QString CorvantidePrefs::sortDocumentsField()
{
    const QString key = QStringLiteral("sortDocumentsField");
    const QString value = stringForKey(key);
    // The old field name is rewritten at the first read. The setter maps it too, but a restored
    // value can bypass the setter.
    if (value == QLatin1String("rank")) {
        setStringForKey(QStringLiteral("pictureRating"), key);
        return QStringLiteral("pictureRating");
    }
    return value;
}

void CorvantidePrefs::setSortDocumentsField(const QString& value)
{
    setStringForKey(value == QLatin1String("rank") ? QStringLiteral("pictureRating") : value, QStringLiteral("sortDocumentsField"));
}

double CorvantidePrefs::f1ThumbnailScale() { return floatForKeyDefaultFloat(kThumbnailScaleKeyF1, 0.3); }
void CorvantidePrefs::setF1ThumbnailScale(double value) { setFloatForKey(value, kThumbnailScaleKeyF1); }
double CorvantidePrefs::scriptThumbnailScale() { return floatForKey(kThumbnailScaleKeyScript); }
void CorvantidePrefs::setScriptThumbnailScale(double value) { setFloatForKey(value, kThumbnailScaleKeyScript); }

quint64 CorvantidePrefs::lastTabSelected()
{
    return static_cast<quint64>(integerForKey(QStringLiteral("lastTabSelected")));
}

void CorvantidePrefs::setLastTabSelected(quint64 value)
{
    setIntegerForKey(static_cast<qint64>(value), QStringLiteral("lastTabSelected"));
}

bool CorvantidePrefs::scriptFlattenScriptPDF()
{
    // The shared setting serves as the default only while this key has no value. As the read
    // stores its default, the first answer then sticks even if the shared setting changes.
    return booleanForKeyDefaultBoolean(QStringLiteral("scriptFlattenScriptPDF"), scriptFlattenSharedPDFs());
}

void CorvantidePrefs::setScriptFlattenScriptPDF(bool value)
{
    setBooleanForKey(value, QStringLiteral("scriptFlattenScriptPDF"));
}

bool CorvantidePrefs::scriptFlattenSides()
{
    return booleanForKeyDefaultBoolean(QStringLiteral("scriptFlattenSides"), scriptFlattenSharedPDFs());
}

void CorvantidePrefs::setScriptFlattenSides(bool value)
{
    setBooleanForKey(value, QStringLiteral("scriptFlattenSides"));
}

QString CorvantidePrefs::syncPeerNames()
{
    // The default is a localized text and is stored when first used, so it keeps the language of
    // that moment.
    return stringForKeyDefaultString(QStringLiteral("syncPeerNames"), NSLocalizedString(QStringLiteral("UnknownSyncPeerName")));
}

void CorvantidePrefs::setSyncPeerNames(const QString& value)
{
    setStringForKey(value, QStringLiteral("syncPeerNames"));
}

// Restore -------------------------------------------------------------------

void CorvantidePrefs::storeRestoredValueForKey(const QVariant& value, const QString& key)
{
    // Secrets in restored data take the same path as a setter call, and a null value deletes the
    // item; other keys are left to the base class.
    if (isSecretKey(key)) {
        setSecretForKey(value.isNull() ? QString() : UserDefaults::stringFromValue(value), key);
        return;
    }
    VellPrefs::storeRestoredValueForKey(value, key);
}

void CorvantidePrefs::restoreDidStoreValues()
{
    moveSecretsToKeychain();
}
