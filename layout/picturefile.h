#pragma once
// Picture names of a project file: the background, the logo and the category
// pictures.

#include <QString>

// The file a picture name of the project file `projectFile` stands for. A
// relative name is looked up beside the project file first, then in the
// current folder, so a project folder moved together with its pictures keeps
// them. An absolute name, a name found beside no project and an empty name
// come back unchanged; the name itself is never rewritten in the settings.
QString PictureFile(const QString &name, const QString &projectFile);
