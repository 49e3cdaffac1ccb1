#pragma once

// Replacing an item on disk without a moment where neither the old nor the
// new one is complete. New data is written beside the destination under a
// unique hidden sibling name and then renamed over it: a plain rename for
// files, and for folders the old item is first renamed aside and restored
// when the new one cannot take its place. A failure at any step removes the
// sibling and leaves the destination as it was.
//
// Links are never followed: a symbolic link is copied as a link, a link at
// the destination is replaced rather than written through, and removal
// deletes the link, not its target.

#include <QString>

namespace FileReplacement {

// A unique hidden name in the destination's folder, no longer than the
// folder's file system takes however long the destination's own name is.
QString siblingPathFor(const QString& destPath);

// Renames the finished sibling over destPath (file or folder).
bool replaceWithSibling(const QString& siblingPath, const QString& destPath, QString* error);

// Copies a file, link or folder tree to destPath, replacing what is there.
bool copyReplacing(const QString& sourcePath, const QString& destPath, QString* error);
// The first half of that: copies the item to a new sibling of destPath, its
// data on the disk, and answers the sibling's path for replaceWithSibling;
// empty on failure, with nothing left behind.
QString copyBeside(const QString& sourcePath, const QString& destPath, QString* error);

// Moves an item to destPath, replacing what is there; across file systems it
// copies first and removes the source only once the copy is in place.
bool moveReplacing(const QString& sourcePath, const QString& destPath, QString* error);

// Waits until a written file, or a folder's list of names, is on the disk.
bool flushToDisk(const QString& path, QString* error);

// Removes a file, link or folder tree; true when nothing is left.
bool removeItem(const QString& path);

} // namespace FileReplacement
