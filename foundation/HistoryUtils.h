#pragma once

// Stateless helpers for folders and files, zip archives, report text
// encoders and HTML pieces, identifiers and PDF annotations. Each concern has
// its own header; include this one for all of them.

#include "HistoryUtilsEncoders.h"
#include "HistoryUtilsFiles.h"
#include "HistoryUtilsPdf.h"
#include "HistoryUtilsZip.h"
