#pragma once

// A keychain that lives in memory only: the backend of the tests, and what
// the Secret Service keychain falls back to when no service answers.

#include "Keychain.h"

#include <QHash>

#include <mutex>

class MemoryKeychain : public Keychain
{
public:
    std::optional<QString> readPassword(const QString& service, const QString& account) override;
    bool writePassword(const QString& service, const QString& account, const QString& secret) override;
    bool deletePassword(const QString& service, const QString& account) override;
    bool isPersistent() const override { return false; }

private:
    static QString itemKey(const QString& service, const QString& account);

    std::mutex m_mutex;
    QHash<QString, QString> m_items;
};
