#include "TestEnvironment.h"

#include "HistoryUtilsPdf.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdlib>
#include <memory>

namespace TestEnvironment {

namespace {
std::unique_ptr<QTemporaryDir> g_home;

void setVariable(const char* name, const QString& value)
{
    qputenv(name, value.toUtf8());
}
} // namespace

QList<std::pair<const char*, QString>> makeHomeBelow(const QString& root)
{
    for (const char* sub : {"home", "home/.local/share", "home/.config", "home/.cache", "home/Documents", "runtime", "tmp"})
        QDir().mkpath(root + QLatin1Char('/') + QString::fromUtf8(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return {
        {"HOME", root + QStringLiteral("/home")},
        {"XDG_DATA_HOME", root + QStringLiteral("/home/.local/share")},
        {"XDG_CONFIG_HOME", root + QStringLiteral("/home/.config")},
        {"XDG_CACHE_HOME", root + QStringLiteral("/home/.cache")},
        {"XDG_DOCUMENTS_DIR", root + QStringLiteral("/home/Documents")},
        {"XDG_RUNTIME_DIR", root + QStringLiteral("/runtime")},
        // Tests run side by side; a shared temporary folder would let one test see another's leftovers.
        {"TMPDIR", root + QStringLiteral("/tmp")},
    };
}

void setUp()
{
    g_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vividodi-test-XXXXXX"));
    if (!g_home->isValid())
        std::abort();
    for (const auto& [name, value] : makeHomeBelow(g_home->path()))
        setVariable(name, value);
    if (qEnvironmentVariableIsEmpty("VIVIDODI_RESOURCES"))
        setVariable("VIVIDODI_RESOURCES", QString::fromUtf8(VIVIDODI_DEFAULT_RESOURCES));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void resetHome()
{
    if (!g_home)
        return;
    const QString root = g_home->path();
    for (const char* sub : {"home", "runtime", "tmp"})
        QDir(root + QLatin1Char('/') + QString::fromUtf8(sub)).removeRecursively();
    makeHomeBelow(root);
    UserDefaults::standardUserDefaults().reloadFromFile();
    HistoryUtils::forgetPDFAnnotationCache();
}

void tearDown()
{
    g_home.reset();
}

QString home()
{
    return g_home ? g_home->path() + QStringLiteral("/home") : QString();
}

QString makeTempFolder(const QString& hint)
{
    const QString path = home() + QStringLiteral("/") + hint + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    QDir().mkpath(path);
    return path;
}

QString fixturesFolder()
{
    return QString::fromUtf8(VIVIDODI_DEFAULT_FIXTURES);
}

QString fcpxmlSamplesFolder()
{
    return fixturesFolder() + QStringLiteral("/fcpxml-samples");
}

QStringList fcpxmlDocumentsIn(const QString& folder)
{
    QStringList documents;
    const QDir dir(folder);
    for (const QString& entry : dir.entryList({QStringLiteral("*.fcpxml"), QStringLiteral("*.fcpxmld")},
                                              QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        documents << dir.filePath(entry);
    return documents;
}

QStringList ownFcpxmlDocuments()
{
    const QString own = qEnvironmentVariable("VIVIDODI_FCPXML_SAMPLES");
    if (own.isEmpty())
        return {};
    if (!QFileInfo(own).isDir())
        qFatal("VIVIDODI_FCPXML_SAMPLES names no folder: %s", qPrintable(own));
    return fcpxmlDocumentsIn(own);
}

QStringList fcpxmlDocuments()
{
    return fcpxmlDocumentsIn(fcpxmlSamplesFolder()) + ownFcpxmlDocuments();
}

QString fcpxmlDtdFolder()
{
    const QString path = fixturesFolder() + QStringLiteral("/fcpxml-dtd");
    return QFileInfo(path).isDir() ? path : QString();
}

} // namespace TestEnvironment
