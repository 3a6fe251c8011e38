/*
 * Opens the project first, then loads the pictures named by its settings.
 */
#include "gui/cli/loadedform.h"

#include "core/projectfile.h"

bool TLoadedForm::Open(const QString &path, TError *error)
{
    if (!OpenFileWithName(path, doc, settings, error))
        return false;
    pictures.Load(settings, doc.afilename);
    return true;
}
