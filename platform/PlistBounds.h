#pragma once

// The shape of property-list bytes, measured without building their values
// and without a recursion as deep as the bytes nest: how deep the values
// nest and, for the binary form, how many values its references unfold
// into. PlistFile asks before it hands bytes to the plist library.

#include "PlistFile.h"

#include <QByteArray>

namespace PlistBounds {

// XML: the nesting of the document's elements (the plist element aside),
// read with a streaming reader; bytes that are no well-formed XML are no
// property list either.
PlistFile::Problem xmlProblem(const QByteArray& bytes, int maxDepth);

// Binary ("bplist00"): the object graph from the top object, walked with a
// stack of its own. A reference to an object that is still open above it
// (a cycle) or any count, offset or reference outside the bytes makes the
// bytes no property list.
PlistFile::Problem binaryProblem(const QByteArray& bytes, int maxDepth, qint64 maxValues);

} // namespace PlistBounds
