#pragma once
#include <QString>

// The sort of one list: a column (or column list) and a direction. A click on a
// column title sorts by that column; a second click on the same title turns the
// direction, a click on another title keeps it.
struct TSortState {
    QString column;
    bool ascending = true;

    void ClickTitle(const QString& field)
    {
        if (field == column)
            ascending = !ascending;
        else
            column = field;
    }
    QString Direction() const { return ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"); }
};
