/*
 * Opens PDFs with qpdf to look for annotations of certain subtypes and remembers each answer in
 * one process-wide map, loaded from a property list on first use. A lookup compares the file's
 * current size and time with the stored entry, answers from it on a match, and otherwise scans and
 * stores the new result. The map is touched only while its mutex is held, but scanning and writing
 * to disk happen outside the lock. New answers stay in memory until a flush.
 */
#include "HistoryUtilsPdf.h"

#include "HistoryUtilsFiles.h"
#include "Log.h"
#include "PlistFile.h"

#include <QFile>
#include <QMutex>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <cstring>
#include <exception>

namespace HistoryUtils {

namespace {

// The cache and its lock, made once on first use (a function-local static
// is initialised exactly once even when threads race for it). Its entries
// are read from the file when first asked for, under the lock.
struct AnnotationCache {
    QMutex mutex;

    // The caller holds the lock.
    QVariantMap& entries()
    {
        // The flag, not emptiness, marks the map as loaded, so a file that yields no map is not
        // read again on each call; only forget() causes another read.
        if (!m_loaded) {
            const QVariant stored = PlistFile::read(pdfAnnotationCachePath());
            m_entries = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
            m_loaded = true;
        }
        return m_entries;
    }

    // The caller holds the lock.
    void forget()
    {
        m_entries.clear();
        m_loaded = false;
    }

private:
    QVariantMap m_entries;
    bool m_loaded = false;
};

AnnotationCache& annotationCache()
{
    static AnnotationCache cache;
    return cache;
}

const QString kSizeKey = QStringLiteral("size");
const QString kMtimeKey = QStringLiteral("mtime");
const QString kHasAnnosKey = QStringLiteral("hasAnnos");

} // namespace

bool isUserMarkupAnnotationSubtype(const char* subtype)
{
    if (!subtype)
        return false;
    static const char* const kUserMarkup[] = {"Ink",    "Highlight", "Underline", "StrikeOut", "Squiggly",
                                              "FreeText", "Square",  "Circle",    "Line",      "Polygon",
                                              "PolyLine", "Text",    "Stamp",     "Caret"};
    for (const char* name : kUserMarkup) {
        if (std::strcmp(subtype, name) == 0)
            return true;
    }
    return false;
}

bool pdfHasUserAnnotationsAtPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // qpdf throws for a file it cannot open or parse, which the handler below turns into
        // false.
        pdf.processFile(QFile::encodeName(path).constData());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
            if (!annotations.isArray())
                continue;
            for (QPDFObjectHandle annotation : annotations.aitems()) {
                if (!annotation.isDictionary())
                    continue;
                // "/Ink" is compared as "Ink" and ends the scan with true; "/Link" is not in the
                // list, so a PDF holding only links answers false.
                QPDFObjectHandle subtype = annotation.getKey("/Subtype");
                // Names carry their leading "/" in qpdf.
                if (subtype.isName() && isUserMarkupAnnotationSubtype(subtype.getName().c_str() + 1))
                    return true;
            }
        }
    } catch (const std::exception& error) {
        VELL_LOG(QStringLiteral("%1 is not a readable PDF: %2").arg(path, QString::fromUtf8(error.what())));
    }
    return false;
}

QString pdfAnnotationCachePath()
{
    return pathForAppSupportFileNamed(QStringLiteral("script_anno_cache.plist"));
}

QVariantMap pdfAnnotationCache()
{
    AnnotationCache& cache = annotationCache();
    QMutexLocker lock(&cache.mutex);
    // The copy is made before the lock is released; handing out the reference itself would let
    // callers read the map unguarded.
    return cache.entries();
}

void forgetPDFAnnotationCache()
{
    AnnotationCache& cache = annotationCache();
    QMutexLocker lock(&cache.mutex);
    cache.forget();
}

bool flushPDFAnnotationCache()
{
    // The snapshot call takes and releases the lock itself. Holding it here as well would
    // deadlock, as QMutex is not recursive.
    const QVariantMap snapshot = pdfAnnotationCache();
    if (PlistFile::write(pdfAnnotationCachePath(), snapshot))
        return true;
    VELL_LOG(QStringLiteral("could not write %1").arg(pdfAnnotationCachePath()));
    return false;
}

bool cachedPDFHasUserAnnotationsAtPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const qint64 size = sizeOfItemAtPath(path);
    const QDateTime modified = modificationDateForForItemAtPath(path);
    // Seconds with a fraction: 1700000000250 ms becomes 1700000000.25, which still matches a
    // cached 1700000000.0 because they differ by less than 1.0. An unreadable date counts as 0.0.
    const double mtime = modified.isValid() ? static_cast<double>(modified.toMSecsSinceEpoch()) / 1000.0 : 0.0;

    AnnotationCache& cache = annotationCache();
    {
        QMutexLocker lock(&cache.mutex);
        const QVariant cached = cache.entries().value(path);
        if (cached.typeId() == QMetaType::QVariantMap) {
            const QVariantMap entry = cached.toMap();
            if (entry.value(kSizeKey).toLongLong() == size && std::fabs(entry.value(kMtimeKey).toDouble() - mtime) < 1.0)
                return entry.value(kHasAnnosKey).toBool();
        }
    }
    // Scanned without the lock: a PDF can take a while.
    const bool hasAnnotations = pdfHasUserAnnotationsAtPath(path);
    QMutexLocker lock(&cache.mutex);
    // entries() is called again because the cache may have been forgotten during the scan. Size
    // and time are those taken before scanning, so a change made meanwhile is compared against the
    // old values next time. Two threads may scan the same path; the later insert replaces the
    // earlier.
    cache.entries().insert(path, QVariantMap{{kSizeKey, size}, {kMtimeKey, mtime}, {kHasAnnosKey, hasAnnotations}});
    return hasAnnotations;
}

} // namespace HistoryUtils
