#pragma once

// Generic-password items of the user's keychain, one per service and
// account. The process has one shared keychain: by default the desktop's
// Secret Service (falling back to memory for the run when none answers);
// tests install a MemoryKeychain. Calls are synchronous.

#include <QString>

#include <memory>
#include <optional>

class Keychain
{
public:
    virtual ~Keychain() = default;

    // The item's secret; nullopt when there is none (or it cannot be read).
    virtual std::optional<QString> readPassword(const QString& service, const QString& account) = 0;
    // Creates or replaces the item; false when it could not be stored.
    virtual bool writePassword(const QString& service, const QString& account, const QString& secret) = 0;
    // Removes the item; true when none remains.
    virtual bool deletePassword(const QString& service, const QString& account) = 0;

    // False when secrets last only as long as the process.
    virtual bool isPersistent() const = 0;

    // The process's keychain; made on first use.
    static Keychain& shared();
    // Installs the process's keychain (tests: a MemoryKeychain); null goes
    // back to the default.
    static void setShared(std::unique_ptr<Keychain> keychain);
};
