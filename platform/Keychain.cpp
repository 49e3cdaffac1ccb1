#include "Keychain.h"

#include "MemoryKeychain.h"
#include "SecretServiceKeychain.h"

#include <mutex>

namespace {

std::mutex g_sharedMutex;
std::unique_ptr<Keychain> g_shared;

} // namespace

Keychain& Keychain::shared()
{
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared)
        g_shared = std::make_unique<SecretServiceKeychain>();
    return *g_shared;
}

void Keychain::setShared(std::unique_ptr<Keychain> keychain)
{
    std::lock_guard lock(g_sharedMutex);
    g_shared = std::move(keychain);
}

QString MemoryKeychain::itemKey(const QString& service, const QString& account)
{
    // A separator that neither part can hold keeps items apart.
    return service + QChar(0) + account;
}

std::optional<QString> MemoryKeychain::readPassword(const QString& service, const QString& account)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_items.constFind(itemKey(service, account));
    if (it == m_items.constEnd())
        return std::nullopt;
    return *it;
}

bool MemoryKeychain::writePassword(const QString& service, const QString& account, const QString& secret)
{
    std::lock_guard lock(m_mutex);
    m_items.insert(itemKey(service, account), secret);
    return true;
}

bool MemoryKeychain::deletePassword(const QString& service, const QString& account)
{
    std::lock_guard lock(m_mutex);
    m_items.remove(itemKey(service, account));
    return true;
}
