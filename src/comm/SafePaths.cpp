/*
 * Checks a name in two stages: PathInside first looks at its text, then has ResolvedPath resolve
 * both the name and the root, so that IsInside compares two paths in the same spelling. An empty
 * string means refusal throughout, and callers must test for it before using a path.
 */
#include "SafePaths.h"

#include <QDir>
#include <QFileInfo>

QString ResolvedPath(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    // Climbs to the nearest existing part, because canonicalFilePath() is empty for a missing
    // file. If only /d exists, /d/a/b.ini leaves /d in existing and a, b.ini in rest.
    while (true) {
        const QFileInfo fi(existing);
        if (fi.exists())
            break;
        if (fi.isSymLink())
            return QString(); // a dangling link would be followed by a write
        const qsizetype slash = existing.lastIndexOf(u'/');
        if (slash <= 0) {
            existing = QStringLiteral("/");
            break;
        }
        rest.prepend(existing.mid(slash + 1));
        existing.truncate(slash);
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        return QString();
    for (const QString& part : rest)
        resolved += (resolved.endsWith(u'/') ? QString() : QStringLiteral("/")) + part;
    return resolved;
}

bool IsInside(const QString& resolvedRoot, const QString& resolvedPath)
{
    if (resolvedRoot.isEmpty() || resolvedPath.isEmpty())
        return false;
    // The closing slash keeps siblings out: /data2/x starts with /data but not with /data/.
    const QString root = resolvedRoot.endsWith(u'/') ? resolvedRoot : resolvedRoot + u'/';
    return resolvedPath == resolvedRoot || resolvedPath.startsWith(root);
}

QString PathInside(const QString& root, const QString& name, bool leadingSlash)
{
    QString n = name;
    n.replace(u'\\', u'/');
    if (leadingSlash)
        while (n.startsWith(u'/'))
            n.remove(0, 1);
    if (n.isEmpty() || n.startsWith(u'/') || (n.size() >= 2 && n.at(1) == u':'))
        return QString();
    for (const QChar c : n)
        if (c.unicode() < 32 || c.unicode() == 127)
            return QString();
    for (const QString& part : n.split(u'/'))
        if (part == QLatin1String(".."))
            return QString();
    const QString path = QDir::cleanPath(root + u'/' + n);
    const QString resolved = ResolvedPath(path);
    const QString resolvedRoot = ResolvedPath(root);
    // The root itself is no valid target, so the name "." gives an empty result.
    if (!IsInside(resolvedRoot, resolved) || resolved == resolvedRoot)
        return QString();
    return resolved;
}
