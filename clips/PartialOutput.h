#pragma once

// The hidden partial output of an export. The writer builds its document,
// or its ".fcpxmld" bundle, beside its place under a unique hidden sibling
// name (".Day 1-Corvantide.fcpxmld.vividodi-0123456789ab") and renames it
// into place once it is whole. An export killed half way leaves that
// sibling behind; the next export into the same folder removes it.
//
// Only the program's own leftovers go: an item named exactly so (the name
// of an FCPXML output, then ".vividodi-" and twelve lower-case hexadecimal
// digits), that is a plain file, or a bundle folder holding nothing but its
// document (or nothing at all for a minute), and that no export is writing
// any more. An export of this
// process claims its partial output while it writes; an export of any
// process holds a lock on the partial document it writes, which the system
// lets go when that process ends, however it ends.

#include <QString>
#include <QStringList>

class PartialOutput
{
public:
    // Claims a new partial output beside destPath (the document, or the
    // bundle folder) for this process until the object goes.
    explicit PartialOutput(const QString& destPath);
    ~PartialOutput();
    PartialOutput(const PartialOutput&) = delete;
    PartialOutput& operator=(const PartialOutput&) = delete;

    const QString& path() const { return m_path; }

    // Locks the open partial document for as long as it stays open.
    static bool lockWhileWriting(int fileDescriptor);

    // Whether a name has the form of a partial output.
    static bool isPartialOutputName(const QString& name);
    // Removes the partial outputs left in the folder by exports that ended
    // before their rename; answers the paths removed.
    static QStringList removeLeftoversInFolder(const QString& folder);

private:
    QString m_path;
};
