// What follows an export: the editing application does not run here, so
// the exported document goes to whatever application the desktop opens it
// with, and its folder to the file manager.

#include "FCPXMLWriter.h"

#include "DesktopServices.h"

#include <QFileInfo>

QString FCPXMLWriter::exportedDocumentPathForOutputPath(const QString& outputPath)
{
    const QFileInfo info(outputPath);
    const QFileInfo folder(info.absolutePath());
    if (info.fileName() == QLatin1String("Info.fcpxml")
        && folder.suffix().compare(QLatin1String("fcpxmld"), Qt::CaseInsensitive) == 0)
        return folder.absoluteFilePath();
    return info.absoluteFilePath();
}

bool FCPXMLWriter::performExportedDocumentActionForOutputPath(const QString& actionName, const QString& outputPath)
{
    const QString document = exportedDocumentPathForOutputPath(outputPath);
    if (actionName == QLatin1String("openExportedXMLinFCPX"))
        return DesktopServices::openWithDefaultApplication(document);
    if (actionName == QLatin1String("showExportedXMLinFinder"))
        return DesktopServices::showInContainingFolder(document);
    return false;
}
