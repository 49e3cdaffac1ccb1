#include "FCPXMLParser.h"

#include "TextServices.h"

// Versions compare by the value of their numbers: "1.10" comes after "1.9".
bool FCPXMLParser::isFCPXMLVersionAtLeast(const QString& version, const QString& minimum)
{
    if (version.isEmpty() || version.at(0) < QLatin1Char('0') || version.at(0) > QLatin1Char('9'))
        return false;
    return TextServices::numericCompare(version, minimum) >= 0;
}
