#include "StandardWrite.h"

#include "DataBase.h"
#include "ErrorLog.h"

bool RunStandardWrite(TmyDataBase& db, const QString& sql, const QVariantMap& params, qint64 siteCode,
                      TDbError* error)
{
    try {
        TTransactionGuard tr(db.DBFTransaction);
        db.DBFWorkingSQL.setSQL(sql);
        db.DBFWorkingSQL.prepare();
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            db.DBFWorkingSQL.setParam(it.key(), it.value());
        db.DBFWorkingSQL.execute();
        db.DBFWorkingSQL.close();
        tr.commit();
        return true;
    } catch (const TDbError& e) {
        db.DBFTransaction.rollbackQuietly();
        if (error)
            *error = e;
        else
            ReportError(e.message(), siteCode);
        return false;
    }
}

void WalkToKey(TDataSet& ds, const QString& column, const QVariant& value)
{
    if (ds.IsEmpty() || ds.FieldIndex(column) < 0)
        return;
    if (!ds.Locate(column, value))
        ds.Last();
}
