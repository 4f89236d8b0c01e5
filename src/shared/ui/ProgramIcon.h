#pragma once
#include <QString>

// The program's icon on all its windows, and its desktop name (the application id
// that names its .desktop entry, which a Wayland desktop matches windows by).
// `id` is the reverse-domain name shared by the entry and the icon; the icon's PNG
// sizes are compiled into the program (plk_program_icon in CMake).
void SetProgramIdentity(const QString& id);
