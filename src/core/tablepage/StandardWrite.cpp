/*
 * Puts a dataset on a row by key, or leaves it untouched when it is empty or lacks that column.
 */
#include "StandardWrite.h"

#include "DataSet.h"

void WalkToKey(TDataSet& ds, const QString& column, const QVariant& value)
{
    if (ds.IsEmpty() || ds.FieldIndex(column) < 0)
        return;
    if (!ds.Locate(column, value))
        ds.Last();
}
