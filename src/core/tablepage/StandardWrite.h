#pragma once
// What the table pages and their editors do after a write: find the written row again.
// The write itself is one unit of work (RunUnitOfWork in UnitOfWork.h).
#include <QString>
#include <QVariant>

class TDataSet;

// Makes the row whose column equals the value current; when none does, the last row.
void WalkToKey(TDataSet& ds, const QString& column, const QVariant& value);
