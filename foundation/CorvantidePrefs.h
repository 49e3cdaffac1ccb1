#pragma once

// The companion app's settings, with its key names, kinds and defaults, so
// the shot log, the slate fields, the cloud client and this application's own
// settings share one vocabulary with that app's data. Every property is one
// key of the store read or written at each call (nothing is cached), except
// the two in-memory flags, one derived flag and three secrets.
//
// The secrets (cvcToken, tcbPassword, zipPassword) live in the keychain, one
// generic-password item each, and never in the settings file: a value stored
// under one of their keys by any route (a plain store, a restore, a whole
// domain replaced) is diverted into the keychain, and a legacy value found in
// the file is moved there at start-up and at the first read.
//
// The accessors come from one table (CorvantidePrefsCatalogue.h); every
// property can also be reached by its name through valueForPref and
// setValueForPref, which run the same getter and setter.

#include "CorvantidePrefsCatalogue.h"
#include "VellPrefs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <type_traits>

class CorvantidePrefs : public VellPrefs
{
public:
    enum class PrefKind { Bool, Int, Float, Double, Time, String, Array, Bytes, Memory, Derived };

    template <typename T>
    using PrefArg = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

    explicit CorvantidePrefs(UserDefaults* store = nullptr);

#define VELL_DECLARE_PREF(type, name, Name, kind, flavour, dflt) \
    type name();                                                 \
    void set##Name(PrefArg<type> value);
    CORVANTIDE_PREFS_CATALOGUE(VELL_DECLARE_PREF)
#undef VELL_DECLARE_PREF

    // Every property name of the catalogue, in alphabetical order.
    static QStringList prefNames();
    static std::optional<PrefKind> kindOfPref(const QString& name);
    // The store key of a property; empty for the in-memory and derived flags.
    static QString storeKeyForPref(const QString& name);

    // The property's getter or setter by name; a null QVariant (and false)
    // for a name that is not in the catalogue. Arrays are QVariantList,
    // bytes QByteArray, integers qint64, floats double.
    QVariant valueForPref(const QString& name);
    bool setValueForPref(const QString& name, const QVariant& value);

    // The three keys whose values live in the keychain.
    static QStringList secretKeys();
    static bool isSecretKey(const QString& key);
    // The keychain service of their items; the account is the key.
    static QString keychainService();
    // Moves secrets found in the settings file into the keychain.
    void moveSecretsToKeychain();

    // Maintenance of the catalogue as a whole.
    void resetSettingsToDefault() override;
    void sanityCheckDefaults() override;
    void sanityCheckTrackCount();
    void sanityCheckCreditDurations();
    void sanityCheckHingeLockPrefs();
    void validateSongStrings();
    // Machine-local keys that a restore from a file keeps.
    static QStringList keysToPreserveOnRestore();
    void restoreFromPlistAtPath(const QString& path);

protected:
    void storeRestoredValueForKey(const QVariant& value, const QString& key) override;
    void restoreDidStoreValues() override;

private:
    QString secretForKey(const QString& key);
    void setSecretForKey(const QString& value, const QString& key);

    bool m_findLocationOnAppOpen = false;
    bool m_stopwatchIsRunning = false;
};
