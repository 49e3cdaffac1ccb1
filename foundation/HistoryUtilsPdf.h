#pragma once

// Whether a PDF carries markup a user drew or typed (highlights, ink,
// notes, shapes ...), with a per-file answer cached in Application Support
// so a file is scanned again only when its size or modification time
// changes. The cache is read from its file on first use; entries are only
// added or replaced; it reaches its file only through flushPDFAnnotationCache.

#include <QString>
#include <QVariantMap>

namespace HistoryUtils {

// One of the 14 user markup subtypes ("Highlight", "Ink", ...), compared
// exactly and without the name's leading "/"; false for null.
bool isUserMarkupAnnotationSubtype(const char* subtype);

// True when some page has a user markup annotation; false for an empty path
// or a file that does not open as a PDF.
bool pdfHasUserAnnotationsAtPath(const QString& path);

// Application Support/"script_anno_cache.plist".
QString pdfAnnotationCachePath();

// A snapshot of the cache: path → {"size", "mtime", "hasAnnos"}.
QVariantMap pdfAnnotationCache();

// Writes the cache to its file atomically; false when it cannot.
bool flushPDFAnnotationCache();

// Drops the cache from memory, entries not yet written included; its next
// use reads the file again (for a file replaced, or a folder emptied,
// underneath the process).
void forgetPDFAnnotationCache();

// The cached answer while the file's size is unchanged and its modification
// time is within a second of the cached one; otherwise scans and caches.
bool cachedPDFHasUserAnnotationsAtPath(const QString& path);

} // namespace HistoryUtils
