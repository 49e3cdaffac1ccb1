#pragma once

// Reads the stored values behind the visible rows of the two lists, a block
// of rows at a time: one statement for the takes and one for the notes of a
// block of log rows, one for a block of clips. A list of 20,000 takes draws
// only the rows on screen, and each draw costs a few statements instead of
// several per cell.

#include "LogListRow.h"
#include "MainListCells.h"

#include <QList>

#include <vector>

namespace MainListRowReader {

// The values of rows[first, first + count), in that order; a row whose
// record is not stored has `exists` false.
std::vector<MainListCells::LogCellValues> readLogRows(const std::vector<LogListRow>& rows, size_t first,
                                                      size_t count);
std::vector<MainListCells::ClipCellValues> readClipRows(const std::vector<qint64>& clipIDs, size_t first,
                                                        size_t count);

} // namespace MainListRowReader
