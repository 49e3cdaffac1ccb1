#pragma once

// Finds the application's resource files: the folder "resources" next to the
// executable (or share/corvantide-vividodi/resources beside its bin folder
// once installed), or the folder named by VIVIDODI_RESOURCES (tests point it at
// the build's resources). A localized resource is looked for in
// "<language>.lproj" of the preferred language, then at the top of the
// folder, then in "en.lproj".

#include <QString>
#include <QStringList>

namespace Resources {

// The resources folder; empty when there is none.
QString folder();

// The first preferred localization ("en" when the locale names none).
QString preferredLocalization();

// Path of the resource "name.type" (type may be empty when name carries its
// extension); empty when it does not exist.
QString pathForResource(const QString& name, const QString& type = QString());

// Splits "file.ext" into "file" and "ext" as the resource lookup does.
QStringList splitResourceName(const QString& fileName);

} // namespace Resources
