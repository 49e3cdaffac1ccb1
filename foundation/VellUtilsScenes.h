#pragma once

// Scene numbers as the slate writes them, read by the input style of the
// slate's "Scene" field ("123/123", "123.123", "123-123", "123abc",
// "123ABC", "SitCom", "SitCom2"; other names read as plain numbers), and
// scene lists such as "1-5,7,CO".

#include <QString>
#include <QStringList>

namespace VellUtils {

// The scene without its setup part ("12" of "12A" or "12/3").
QString rootForSceneWithInputStyle(const QString& scene, const QString& inputStyle);
// 1 for the first setup.
int getSetupForSceneWithInputStyle(const QString& scene, const QString& inputStyle);

QStringList arrayForForScenesListText(const QString& listText);
QString stringForScenesInArray(const QStringList& scenes);
QString stringForScenesListText(const QString& listText);
QStringList arrayForForSitCom2ScenesListText(const QString& text);
QString stringForSitCom2ScenesListText(const QString& text);
void addUniqueStrToArray(const QString& text, QStringList& list);

} // namespace VellUtils
