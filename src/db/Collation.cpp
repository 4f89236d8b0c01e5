/*
 * Builds the pieces of ORDER BY text that make the database sort in Polish order.
 */
#include "Collation.h"

#include <QStringList>

QString Collated(const QString& expression)
{
    return expression + QStringLiteral(" COLLATE PL_PL");
}

// For kinds other than VATST the CASE gives NULL, so those rows tie on the first key and the
// second one decides.
QString DictionaryOrder(const QString& alias)
{
    const QString p = alias.isEmpty() ? QString() : alias + u'.';
    return QStringLiteral("CASE WHEN %1IDTYPE='VATST' THEN %1DESCRIPTION COLLATE PL_PL_NUM END, "
                          "%1DESCRIPTION COLLATE PL_PL")
        .arg(p);
}

QString CollateTextColumns(const QString& columns, const std::function<bool(const QString&)>& isText)
{
    if (columns.trimmed().isEmpty())
        return columns;
    QStringList parts = columns.split(u',');
    for (QString& part : parts) {
        const QString trimmed = part.trimmed();
        const qsizetype blank = trimmed.indexOf(u' ');
        // "PNAME ASC" splits into "PNAME" and " ASC" and becomes "PNAME COLLATE PL_PL ASC", since
        // SQL wants the collation before the direction.
        const QString column = blank < 0 ? trimmed : trimmed.left(blank);
        const QString rest = blank < 0 ? QString() : trimmed.mid(blank);
        if (column.isEmpty() || rest.contains(QLatin1String("COLLATE"), Qt::CaseInsensitive) ||
            !isText(column))
            continue;
        part = Collated(column) + rest;
    }
    return parts.join(u',');
}
