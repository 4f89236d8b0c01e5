/*
 * Answers with the override while one is set, otherwise asks the system locale afresh on each
 * call.
 */
#include "DecimalSeparator.h"

#include <QLocale>

namespace
{
QChar g_separator;
}

QChar SystemDecimalSeparator()
{
    if (!g_separator.isNull())
        return g_separator;
    const QString p = QLocale::system().decimalPoint();
    return p.isEmpty() ? QChar(u'.') : p.at(0);
}

void SetSystemDecimalSeparator(QChar sep)
{
    g_separator = sep;
}
