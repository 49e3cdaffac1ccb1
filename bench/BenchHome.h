#pragma once

// A benchmark never touches the real home folder: before Qt reads the
// environment, HOME and the XDG folders point into a folder of the run.

#include <QString>

namespace BenchHome {

// Points HOME and the XDG folders into `root`, making the folders as
// needed; child processes started afterwards inherit them.
bool useHomeUnder(const QString& root);

} // namespace BenchHome
