#pragma once

// Helpers of the cloud account and its archives.

#include <QString>

namespace VellUtils {

// True when text is empty or holds only ASCII letters, digits and the
// characters !#*+-=${}[]<>()_?., that archive passwords may use.
bool isValidZipPassword(const QString& text);

} // namespace VellUtils
