#pragma once

// A settings store of its own in a scratch folder and an in-memory keychain
// for every test; a second reader of the same file shows what was written.

#include "CorvantidePrefs.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "PlistFile.h"
#include "TestEnvironment.h"
#include "UserDefaults.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

class PrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Keychain::setShared(std::make_unique<MemoryKeychain>());
        m_path = QDir(TestEnvironment::makeTempFolder(QStringLiteral("prefs"))).filePath(QStringLiteral("Vividodi.plist"));
        m_store = std::make_unique<UserDefaults>(m_path);
    }

    void TearDown() override
    {
        Keychain::setShared(nullptr);
    }

    // What the settings file holds now.
    QVariantMap fileContents() const { return PlistFile::read(m_path).toMap(); }

    std::optional<QString> keychainItem(const QString& key) const
    {
        return Keychain::shared().readPassword(CorvantidePrefs::keychainService(), key);
    }

    QString m_path;
    std::unique_ptr<UserDefaults> m_store;
};

// The same, with a settings object of class Prefs over the test's store.
template <typename Prefs>
class PrefsObjectTest : public PrefsTest
{
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        m_prefs = std::make_unique<Prefs>(m_store.get());
    }
    std::unique_ptr<Prefs> m_prefs;
};
