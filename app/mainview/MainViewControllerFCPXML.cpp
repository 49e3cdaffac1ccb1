// FCPXML import and export: the open panel of a document, its reading into
// the clip store and the completion that reloads the lists; the export
// options sheet and the writing of the document.
//
// Rows this concern adds (registerFCPXMLActions): "importClipsFromFilePath",
// "exportXML", "exportWindowCancelled", "showExportedXMLinFinder",
// "openExportedXML", "openExportedXMLinFCPX", "fcpxmlParseError" and the
// prefix row "fcpxmlParseComplete" (also "...DidAutoImport"); the commands
// "clipsImportBtnAction" and "exportBtnAction".

#include "MainViewController.h"

#include "Log.h"

void MainViewController::registerFCPXMLActions(MainViewDispatcher& dispatcher)
{
    Q_UNUSED(dispatcher);
}

void MainViewController::importClipsFromFilePath(const QString& path)
{
    VELL_LOG(QStringLiteral("import of '%1' is not available yet").arg(path));
}
