/*
 * Checks text against a fixed set of characters, stopping at the first one outside it.
 */
#include "VellUtilsCloud.h"

namespace VellUtils {

bool isValidZipPassword(const QString& text)
{
    static const QString allowedMarks = QStringLiteral("!#*+-=${}[]<>()_?.,");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Explicit ranges are needed because QChar's own letter test also accepts non-ASCII
        // letters such as "é".
        const bool asciiLetterOrDigit = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!asciiLetterOrDigit && !allowedMarks.contains(c))
            return false;
    }
    return true;
}

} // namespace VellUtils
