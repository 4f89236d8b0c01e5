#pragma once
#include <QString>
#include <QStringList>

// The folder a program writes its own files in (settings, downloads, archives, logs).
// That is its program folder where the user may write there (the build folder, a copy
// unpacked by hand). Installed under /usr the program folder is read-only: then it is
// the folder `name` in the user's data folder ($PLENMARK_DATA_ROOT or the XDG data
// home, + "/Quillbyte/Plenmark/"), made on first use and seeded with the defaults
// installed beside the program: each name in `seeds` is copied when missing, a name
// ending in "/" is a folder to make. Returns the program folder when the user's folder
// cannot be made either (the program then reports the failed writes as it always has).
QString WritableProgramFolder(const QString& programFolder, const QString& name, const QStringList& seeds);
// The user's folder of the above, made and seeded; empty when it cannot be made.
QString SeedUserProgramFolder(const QString& programFolder, const QString& name, const QStringList& seeds);

// The folder of the running program's executable, with symbolic links resolved (a
// program started through a link in /usr/bin still finds the files beside it).
// Usable before the application object exists.
QString OwnProgramFolder();
