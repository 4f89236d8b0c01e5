/*
 * Builds a dialog's starting path from one process-wide folder, which RememberDialogFolder sets
 * and DialogStartPath checks again on each call.
 */
#include "DialogFolder.h"

#include <QDir>
#include <QFileInfo>

namespace
{
QString& lastFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString DialogStartPath(const QString& proposedName)
{
    if (!proposedName.isEmpty() && QFileInfo(proposedName).isAbsolute())
        return proposedName;
    const QString last = lastFolder();
    const QString folder = !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
    return proposedName.isEmpty() ? folder : QDir(folder).filePath(proposedName);
}

void RememberDialogFolder(const QString& chosenFile)
{
    // An empty name leaves the remembered folder as it was.
    if (!chosenFile.isEmpty())
        lastFolder() = QFileInfo(chosenFile).absolutePath();
}
