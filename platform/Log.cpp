#include "Log.h"

Q_LOGGING_CATEGORY(lcVividodi, "vividodi")

namespace VellLog {

void write(const char* operation, int line, const QString& message)
{
    qCInfo(lcVividodi, "%s [Line %d] %s", operation, line, qUtf8Printable(message));
}

} // namespace VellLog
