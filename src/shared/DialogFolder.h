#pragma once
#include <QString>

// Where a file dialog of the program starts: the folder the user chose a file in
// last time (while it exists), else the user's home folder; never the program's
// own folder. One memory for the whole process.

// The path to propose for the file name: an absolute name stays as it is, a bare
// name lies in the starting folder.
QString DialogStartPath(const QString& proposedName = QString());
// The folder of a file the user has just chosen becomes the next start.
void RememberDialogFolder(const QString& chosenFile);
