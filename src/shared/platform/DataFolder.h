#pragma once
#include <QString>

// The workstation's data folder: $PLENMARK_DATA_ROOT, else the XDG data home,
// followed by the folder suffix ("/Quillbyte/Plenmark"). Computed once and cached.
QString GetDataFolder();
// The root alone: $PLENMARK_DATA_ROOT, else the XDG data home, without a trailing "/".
QString GetDataRoot();
void SetDataFolderSuffix(const QString& suffix); // backslashes are taken as separators
void ResetDataFolderCache();                     // tests change the root between cases
