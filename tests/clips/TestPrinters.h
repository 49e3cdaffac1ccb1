#pragma once

// Readable failure messages for Qt values and FCPXML times in the clip tests.

#include "FCPXMLTime.h"

#include <QString>
#include <QVariant>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << value.typeName() << '(' << value.toString().toStdString() << ')';
}
QT_END_NAMESPACE

inline void PrintTo(const FCPXMLTime& time, std::ostream* out)
{
    *out << time.toString().toStdString();
}
