/*
 * Supplies the SQL fragments that resolve a record's element to its names, and turns those names
 * into display text. ElementColumns reads aliases that only ElementJoins defines, so a query needs
 * both, and ElementExists tests the same aliases in its WHERE clause.
 */
#include "ElementNames.h"

QString ElementColumns()
{
    return QStringLiteral("P.NAME AS PNAME, M.NAME AS MNAME, T.NAME AS TNAME, "
                          "COALESCE(MP.NAME, TP.NAME) AS ANCPNAME, TM.NAME AS ANCMNAME, "
                          "COALESCE(P.IDPROJECT, M.IDPROJECT, T.IDPROJECT) AS NODEPROJECT, "
                          "COALESCE(P.STATUS, M.STATUS, T.STATUS) AS NODESTATUS");
}

QString ElementJoins(const QString& a)
{
    // The one key is tried against projects, groups and tasks, and the tables that do not match
    // yield NULLs. The global schedule splits this string at the line breaks and has room for
    // exactly these six lines.
    return QStringLiteral("LEFT OUTER JOIN PROJECTS P ON P.IDPROJECT = %1.IDPROJECT\n"
                          "LEFT OUTER JOIN MASTERTASKS M ON M.IDMASTERTASK = %1.IDPROJECT\n"
                          "LEFT OUTER JOIN TASKS T ON T.IDTASK = %1.IDPROJECT\n"
                          "LEFT OUTER JOIN PROJECTS MP ON MP.IDPROJECT = M.IDPROJECT\n"
                          "LEFT OUTER JOIN MASTERTASKS TM ON TM.IDMASTERTASK = T.IDMASTERTASK\n"
                          "LEFT OUTER JOIN PROJECTS TP ON TP.IDPROJECT = T.IDPROJECT")
        .arg(a);
}

QString ElementExists()
{
    // The outer parentheses let callers append further AND conditions.
    return QStringLiteral("NOT (P.NAME IS NULL AND M.NAME IS NULL AND T.NAME IS NULL)");
}

QString LevelWord(int level)
{
    switch (level) {
    case 0:
        return QStringLiteral("Projekt");
    case 1:
        return QStringLiteral("Grupa zadań");
    case 2:
        return QStringLiteral("Zadanie");
    default:
        return QString();
    }
}

// For level 2 with ancestors "A" and "B" and the name "C", the result is "A -> B -> C", or just
// "C" without fullNames. Levels other than 1 and 2 give pname.
QString ElementDisplayName(int level, const QString& pname, const QString& mname, const QString& tname,
                           const QString& ancestorProject, const QString& ancestorGroup, bool fullNames)
{
    const QString arrow = QStringLiteral(" -> ");
    switch (level) {
    case 1:
        return fullNames ? ancestorProject + arrow + mname : mname;
    case 2:
        return fullNames ? ancestorProject + arrow + ancestorGroup + arrow + tname : tname;
    default:
        return pname;
    }
}
