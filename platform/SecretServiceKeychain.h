#pragma once

// The desktop's Secret Service through QtKeychain, never with QtKeychain's
// plain-text fallback. When no Secret Service answers, secrets are kept in
// memory for this run only, and one log line says so.

#include "Keychain.h"
#include "MemoryKeychain.h"

#include <atomic>

class SecretServiceKeychain : public Keychain
{
public:
    std::optional<QString> readPassword(const QString& service, const QString& account) override;
    bool writePassword(const QString& service, const QString& account, const QString& secret) override;
    bool deletePassword(const QString& service, const QString& account) override;
    bool isPersistent() const override { return !m_unavailable; }

    // True when a session bus that could carry the Secret Service exists.
    static bool sessionBusLooksAvailable();

private:
    // True when this call must use the in-memory items.
    bool usesMemory();
    void switchToMemory(const QString& reason);

    std::atomic<bool> m_unavailable{false};
    MemoryKeychain m_memory;
};
