/*
 * Makes the folder tree first and changes the environment only once every folder exists, so a
 * failed call leaves the variables untouched.
 */
#include "BenchHome.h"

#include <QDir>
#include <QFile>

namespace BenchHome {

bool useHomeUnder(const QString& root)
{
    // mkpath also succeeds for a folder that is already there, so the same root can be used again.
    for (const char* sub : {"home", "home/.local/share", "home/.config", "home/.cache", "home/Documents", "runtime"}) {
        if (!QDir().mkpath(root + QLatin1Char('/') + QString::fromLatin1(sub)))
            return false;
    }
    const auto set = [](const char* name, const QString& value) { qputenv(name, value.toLocal8Bit()); };
    set("HOME", root + QStringLiteral("/home"));
    set("XDG_DATA_HOME", root + QStringLiteral("/home/.local/share"));
    set("XDG_CONFIG_HOME", root + QStringLiteral("/home/.config"));
    set("XDG_CACHE_HOME", root + QStringLiteral("/home/.cache"));
    set("XDG_DOCUMENTS_DIR", root + QStringLiteral("/home/Documents"));
    set("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    // XDG asks for a runtime folder that only its owner can enter, which is mode 0700.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

} // namespace BenchHome
