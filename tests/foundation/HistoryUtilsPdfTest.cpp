/*
 * Checks how PDFs are searched for user-made annotations and how the answers are cached by path,
 * size and modification time. The fixtures are real files: writePdf builds them with qpdf, and the
 * helpers after it change a file's time or contents on disk so that a cached answer can be told
 * from a fresh scan. The first two tests cover the subtype check and the uncached scan, the last
 * two the cache in memory and its plist file. In the cache tests the order of calls matters,
 * because each step relies on the entry left by the one before.
 */
#include "HistoryUtilsPdf.h"

#include "PlistFile.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <string>
#include <vector>

namespace {

// Writes a PDF with one page per entry; each page carries annotations of the
// listed subtypes. Odd pages hold their annotation array by reference, as
// many writers do, so both forms are read.
QString writePdf(const QString& folder, const QString& name, const std::vector<std::vector<std::string>>& pages)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper document(pdf);
    int pageNumber = 0;
    for (const std::vector<std::string>& subtypes : pages) {
        QPDFObjectHandle page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] /Resources << >> >>"));
        // A page with no subtypes gets no /Annots key at all, rather than an empty array, so the
        // scan also meets pages where the key is absent.
        if (!subtypes.empty()) {
            QPDFObjectHandle annotations = QPDFObjectHandle::newArray();
            for (const std::string& subtype : subtypes)
                annotations.appendItem(pdf.makeIndirectObject(QPDFObjectHandle::parse(
                    "<< /Type /Annot /Subtype /" + subtype + " /Rect [10 10 50 50] >>")));
            // Pages count from 0, so in {{}, {"Ink"}} the Ink annotation sits on page 1 and its
            // array is an indirect object, while the Highlight on page 2 of marked.pdf is in a
            // direct array.
            page.replaceKey("/Annots", pageNumber % 2 ? pdf.makeIndirectObject(annotations) : annotations);
        }
        // The false argument appends, which keeps the pages in the order of the list.
        document.addPage(QPDFPageObjectHelper(page), false);
        ++pageNumber;
    }
    const QString path = folder + QLatin1Char('/') + name;
    // The writer keeps the name until it writes.
    const QByteArray fileName = QFile::encodeName(path);
    QPDFWriter writer(pdf, fileName.constData());
    writer.write();
    return path;
}

// Opens without truncating, so size and contents stay as they are. Fractions of a second survive
// down to the millisecond: 1700000000.5 becomes 1700000000500. The gtest assertions need a void
// function, and a failure leaves only this helper, not the calling test.
void setModified(const QString& path, double secondsSince1970)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(secondsSince1970 * 1000)),
                                 QFileDevice::FileModificationTime));
}

void overwriteKeepingSize(const QString& path)
{
    // The size has to be read before the file is opened, since Truncate sets it to 0.
    const qint64 size = QFileInfo(path).size();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(size, 'x'));
}

} // namespace

TEST(HistoryUtilsPdf, UserMarkupSubtypes)
{
    struct Row {
        const char* subtype;
        bool expected;
    };
    // Matching is case-sensitive, as "highlight" shows. Links, form widgets and popups are
    // annotations too, but do not count as markup by the user.
    const Row rows[] = {{"Highlight", true}, {"Ink", true}, {"FreeText", true}, {"Caret", true}, {"PolyLine", true},
                        {"highlight", false}, {"Link", false}, {"Widget", false}, {"Popup", false}, {"", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.subtype);
        EXPECT_EQ(HistoryUtils::isUserMarkupAnnotationSubtype(row.subtype), row.expected);
    }
    EXPECT_FALSE(HistoryUtils::isUserMarkupAnnotationSubtype(nullptr));
}

TEST(HistoryUtilsPdf, FindsMarkupOnAnyPage)
{
    // In marked.pdf the Highlight is the second annotation of the third page, so the scan must go
    // past a link, a page without annotations and a widget before it may answer.
    const QString folder = TestEnvironment::makeTempFolder();
    const QString linksOnly = writePdf(folder, QStringLiteral("links.pdf"), {{"Link", "Widget"}, {}, {"Link", "Popup"}});
    const QString lastPage = writePdf(folder, QStringLiteral("marked.pdf"), {{"Link"}, {}, {"Widget", "Highlight"}});
    const QString plain = writePdf(folder, QStringLiteral("plain.pdf"), {{}});
    EXPECT_FALSE(HistoryUtils::pdfHasUserAnnotationsAtPath(linksOnly));
    EXPECT_TRUE(HistoryUtils::pdfHasUserAnnotationsAtPath(lastPage));
    EXPECT_FALSE(HistoryUtils::pdfHasUserAnnotationsAtPath(plain));

    // The name ends in .pdf but the content is plain text, so the false answer has to come from a
    // failed read. This file, a missing one and an empty path must all give false instead of
    // letting an exception out.
    const QString notPdf = folder + QStringLiteral("/notes.pdf");
    QFile file(notPdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just text");
    file.close();
    EXPECT_FALSE(HistoryUtils::pdfHasUserAnnotationsAtPath(notPdf));
    EXPECT_FALSE(HistoryUtils::pdfHasUserAnnotationsAtPath(folder + QStringLiteral("/missing.pdf")));
    EXPECT_FALSE(HistoryUtils::pdfHasUserAnnotationsAtPath(QString()));
}

TEST(HistoryUtilsPdf, CacheHoldsWhileSizeAndTimeHold)
{
    const QString folder = TestEnvironment::makeTempFolder();
    const QString path = writePdf(folder, QStringLiteral("script.pdf"), {{}, {"Ink"}});
    const double saved = 1'700'000'000.0;
    setModified(path, saved);
    // The first call scans the file and stores the answer that the following steps test against.
    EXPECT_TRUE(HistoryUtils::cachedPDFHasUserAnnotationsAtPath(path));

    // Same size, modification time half a second off: the cached answer
    // stands even though the file no longer is a PDF.
    overwriteKeepingSize(path);
    setModified(path, saved + 0.5);
    EXPECT_TRUE(HistoryUtils::cachedPDFHasUserAnnotationsAtPath(path));

    // Two seconds later: scanned again.
    setModified(path, saved + 2.0);
    // The file now holds nothing but x bytes, so a real scan finds no annotations and the answer
    // flips from true to false.
    EXPECT_FALSE(HistoryUtils::cachedPDFHasUserAnnotationsAtPath(path));
    // The new scan must also have replaced the entry, which is keyed by path and now carries the
    // later time.
    const QVariantMap entry = HistoryUtils::pdfAnnotationCache().value(path).toMap();
    EXPECT_EQ(entry.value(QStringLiteral("size")).toLongLong(), QFileInfo(path).size());
    EXPECT_DOUBLE_EQ(entry.value(QStringLiteral("mtime")).toDouble(), saved + 2.0);
    EXPECT_FALSE(entry.value(QStringLiteral("hasAnnos")).toBool());

    // A changed size is scanned again too.
    const QString other = writePdf(folder, QStringLiteral("other.pdf"), {{"Link"}});
    setModified(other, saved);
    EXPECT_FALSE(HistoryUtils::cachedPDFHasUserAnnotationsAtPath(other));
    // The time is set back to the same value after the second page is added, so only the larger
    // size can reveal the change.
    writePdf(folder, QStringLiteral("other.pdf"), {{"Link"}, {"Squiggly"}});
    setModified(other, saved);
    EXPECT_TRUE(HistoryUtils::cachedPDFHasUserAnnotationsAtPath(other));
    // An empty path gives false and adds no entry, which the count of 2 in the stored file
    // confirms further down.
    EXPECT_FALSE(HistoryUtils::cachedPDFHasUserAnnotationsAtPath(QString()));

    // Up to here the cache lives in memory only; the plist appears with the explicit flush.
    EXPECT_FALSE(QFileInfo::exists(HistoryUtils::pdfAnnotationCachePath()));
    ASSERT_TRUE(HistoryUtils::flushPDFAnnotationCache());
    const QVariantMap stored = PlistFile::read(HistoryUtils::pdfAnnotationCachePath()).toMap();
    // One entry for script.pdf and one for other.pdf: scanning a path again replaces its entry
    // instead of adding another.
    EXPECT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored.contains(path));
    EXPECT_TRUE(stored.value(other).toMap().value(QStringLiteral("hasAnnos")).toBool());
}

TEST(HistoryUtilsPdf, CacheFileIsReadOnFirstUse)
{
    // A cache written by an earlier run answers for a file that has not
    // changed since, without reading the file. Each test starts with the
    // cache not yet read, as in a process of its own, so it is first read here.
    const QString folder = TestEnvironment::makeTempFolder();
    const QString path = folder + QStringLiteral("/scanned.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not even a PDF any more");
    file.close();
    // A quarter of a second away from the time in the entry below, which is close enough for the
    // entry to hold.
    setModified(path, 1'650'000'000.25);
    // The size is taken from the file after it was closed, so it matches what the lookup will see.
    // As the content is no PDF, a true answer can come only from this entry.
    const QVariantMap entry{{QStringLiteral("size"), QFileInfo(path).size()},
                            {QStringLiteral("mtime"), 1'650'000'000.0},
                            {QStringLiteral("hasAnnos"), true}};
    // Must be written before the first cached lookup, because that is when the plist is loaded.
    ASSERT_TRUE(PlistFile::write(HistoryUtils::pdfAnnotationCachePath(), QVariantMap{{path, entry}}));
    EXPECT_TRUE(HistoryUtils::cachedPDFHasUserAnnotationsAtPath(path));
}
