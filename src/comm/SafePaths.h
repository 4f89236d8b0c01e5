#pragma once
// Names from outside (a downloaded configuration update, an add-on manifest) turned
// into paths that stay inside a given folder.
#include <QString>

// The absolute path of `name` inside `root`, or empty when it would lead elsewhere.
// "\" is read as "/"; an empty name, a ".." part, a control character and an absolute
// name are refused (leadingSlash: a name may start with separators and is relative
// to the root all the same); symlinks on the way, also of the last part, are resolved
// and must stay inside the root as well; a symlink that leads nowhere is refused.
QString PathInside(const QString& root, const QString& name, bool leadingSlash = false);

// The path with symlinks resolved as far as it exists, the rest appended as given;
// empty when a part is a symlink that leads nowhere.
QString ResolvedPath(const QString& path);
bool IsInside(const QString& resolvedRoot, const QString& resolvedPath);
