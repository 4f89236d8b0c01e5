#pragma once

// Qt's own texts in Polish: the file and print dialogs, the standard buttons and the
// edit fields' context menus, from Debian's Qt translations (qt6-translations-l10n).
// Without them installed the program goes on with Qt's English texts.
void InstallPolishQtTexts();
