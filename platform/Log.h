#pragma once

// One log line: "<operation> [Line <n>] <message>", written through Qt's
// logging in the category "vividodi" so tests can capture it with a message
// handler and users can silence it with QT_LOGGING_RULES.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcVividodi)

namespace VellLog {
void write(const char* operation, int line, const QString& message);
}

// VELL_LOG("Could not open %1").arg(path) does not compile; build the text first:
// VELL_LOG(QStringLiteral("Could not open %1").arg(path));
#define VELL_LOG(message) ::VellLog::write(__func__, __LINE__, (message))
