#include "LocalizedStrings.h"

#include "Resources.h"

#include <QDir>
#include <QFile>

#include <mutex>

namespace LocalizedStrings {

namespace {

std::mutex g_mutex;
bool g_loaded = false;
QHash<QString, QString> g_table;

// Reads a quoted string starting at content[i] == '"'; advances i past it.
QString readQuoted(const QString& content, qsizetype& i)
{
    QString out;
    ++i;
    while (i < content.size()) {
        const QChar c = content.at(i);
        if (c == QLatin1Char('"')) {
            ++i;
            return out;
        }
        if (c == QLatin1Char('\\') && i + 1 < content.size()) {
            const QChar n = content.at(i + 1);
            switch (n.unicode()) {
            case 'n': out += QLatin1Char('\n'); break;
            case 't': out += QLatin1Char('\t'); break;
            case 'r': out += QLatin1Char('\r'); break;
            default: out += n; break;
            }
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

void skipSpaceAndComments(const QString& content, qsizetype& i)
{
    while (i < content.size()) {
        if (content.at(i).isSpace()) {
            ++i;
        } else if (content.mid(i, 2) == QLatin1String("//")) {
            while (i < content.size() && content.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (content.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = content.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? content.size() : end + 2;
        } else {
            return;
        }
    }
}

void loadFolder(const QString& folder, QHash<QString, QString>& into)
{
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.strings")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QHash<QString, QString> table = parseTable(QString::fromUtf8(file.readAll()));
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            into.insert(it.key(), it.value());
    }
}

} // namespace

QHash<QString, QString> parseTable(const QString& content)
{
    QHash<QString, QString> table;
    qsizetype i = 0;
    while (i < content.size()) {
        skipSpaceAndComments(content, i);
        if (i >= content.size())
            break;
        if (content.at(i) != QLatin1Char('"')) {
            // Not an entry: skip to the end of the line.
            while (i < content.size() && content.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        const QString key = readQuoted(content, i);
        skipSpaceAndComments(content, i);
        if (i >= content.size() || content.at(i) != QLatin1Char('='))
            continue;
        ++i;
        skipSpaceAndComments(content, i);
        if (i >= content.size() || content.at(i) != QLatin1Char('"'))
            continue;
        const QString value = readQuoted(content, i);
        skipSpaceAndComments(content, i);
        if (i < content.size() && content.at(i) == QLatin1Char(';'))
            ++i;
        table.insert(key, value);
    }
    return table;
}

void reload()
{
    std::lock_guard lock(g_mutex);
    g_loaded = false;
    g_table.clear();
}

QString text(const QString& key)
{
    std::lock_guard lock(g_mutex);
    if (!g_loaded) {
        g_loaded = true;
        const QString base = Resources::folder();
        if (!base.isEmpty()) {
            loadFolder(base + QStringLiteral("/en.lproj"), g_table);
            const QString language = Resources::preferredLocalization();
            if (language != QLatin1String("en"))
                loadFolder(base + QLatin1Char('/') + language + QStringLiteral(".lproj"), g_table);
        }
    }
    return g_table.value(key, key);
}

} // namespace LocalizedStrings
