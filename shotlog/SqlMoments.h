#pragma once

// Moments (seconds since 1970) as SQL texts for comparisons with stored
// date doubles. The texts never depend on the locale.
//
// Time queries compare a stored moment with a bound, and whether a row at
// exactly the bound is in or out is part of their contract. Rounding a bound
// to the nearest six-decimal text can move it across a stored moment, so a
// bound is written either exactly or rounded away from the rows it must
// keep.

#include <QString>

namespace SqlMoments {

// The shortest decimal text that reads back as the same double.
QString exactText(double seconds);

// Six decimals, rounded so that the text reads back at or below (at or
// above) the value: an inclusive lower (upper) bound computed in double
// precision keeps a row that lies exactly on it.
QString textAtOrBelow(double seconds);
QString textAtOrAbove(double seconds);

// Those texts read back as numbers, computed without making the texts where
// that gives the same double (moments before 2038 and after 1902).
double valueAtOrBelow(double seconds);
double valueAtOrAbove(double seconds);

} // namespace SqlMoments
