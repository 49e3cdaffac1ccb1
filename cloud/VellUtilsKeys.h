#pragma once

// The service keys the build carries, by context name.

#include <QString>

namespace VellUtils {

// The cloud service's API key for the context "c"; the empty text for any
// other name. The key is an input of every request and reply signature and
// is never sent, shown or logged.
QString keyForContext(const QString& contextName);

} // namespace VellUtils
