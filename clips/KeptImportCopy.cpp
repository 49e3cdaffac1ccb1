#include "KeptImportCopy.h"

#include "HistoryUtils.h"
#include "LocalizedStrings.h"

#include <QDir>
#include <QFileInfo>

KeptImportCopy::KeptImportCopy(const QString& itemPath)
{
    const QString item = QDir::cleanPath(itemPath);
    m_itemName = QFileInfo(item).fileName();
    if (itemPath.isEmpty() || m_itemName.isEmpty()) {
        m_notStarted = QString();
        return;
    }
    m_folder = HistoryUtils::fcpxImportFolderPath();
    if (m_folder.isEmpty()) {
        m_notStarted = NSLocalizedString(QStringLiteral("ImportFolderNotMade"));
        return;
    }
    m_destination = QDir(m_folder).filePath(m_itemName);
    m_copy = std::async(std::launch::async, [item, destination = m_destination] {
        Copy copy;
        copy.sibling = HistoryUtils::copyItemBesideDestPath(item, destination, &copy.error);
        return copy;
    });
}

KeptImportCopy::~KeptImportCopy()
{
    if (!m_copy.valid())
        return;
    const Copy copy = m_copy.get();
    if (copy.sibling && !copy.sibling->isEmpty())
        HistoryUtils::deleteFileAtPath(*copy.sibling);
}

// The copy takes its place first and the rest is cleared afterwards, so an
// item that already lies in the folder (a re-import of the kept copy) is
// never deleted before it has been read and kept.
QString KeptImportCopy::keep()
{
    if (m_notStarted || !m_copy.valid())
        return m_notStarted.value_or(QString());
    const Copy copy = m_copy.get();
    QString error = copy.error;
    const bool kept = copy.sibling && HistoryUtils::putCopyInPlaceAtDestPath(*copy.sibling, m_destination, &error);
    const QStringList items =
        QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& item : items) {
        if (kept && item == m_itemName)
            continue;
        HistoryUtils::deleteFileAtPath(QDir(m_folder).filePath(item));
    }
    if (kept)
        return QString();
    return error.isEmpty() ? NSLocalizedString(QStringLiteral("ImportItemGone")) : error;
}
