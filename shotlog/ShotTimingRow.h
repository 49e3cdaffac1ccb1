#pragma once

// The timing columns of one take, as the main window reads them to work out
// a take's start and end moments again from its timecodes.

#include <QString>

struct ShotTimingRow {
    QString timecodeIn;
    QString timecodeOut;
    double dateCreated = 0;
    double dateOut = 0;
    QString fps;
    bool dropFrame = false;
};
