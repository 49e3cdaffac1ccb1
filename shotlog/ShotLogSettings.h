#pragma once

// The settings that the shot log reads and writes, reached through the
// application delegate's settings object. Without one (a headless run
// before start-up made it) reads answer the empty value and writes do
// nothing.

#include <QString>

namespace ShotLogSettings {

QString currentHistoryProject();
void setCurrentHistoryProject(const QString& name);
// The stored text of a settings key; empty when the key is absent.
QString storedText(const QString& key);
// The diagnostic-log switch "loggingEnabled".
bool loggingEnabled();

} // namespace ShotLogSettings
