#pragma once
// The standard write of the table pages and their editors: one insert, update or
// delete in DBFTransaction (start, statement, prepare, bind, execute, commit),
// rolled back on a database error.
#include <QString>
#include <QVariant>
#include <QVariantMap>

class TmyDataBase;
class TDataSet;
class TDbError;

// True when committed. On a database error the transaction is rolled back; the
// error is copied to *error when given (the caller decides, e.g. on -803), and
// otherwise reported with siteCode.
bool RunStandardWrite(TmyDataBase& db, const QString& sql, const QVariantMap& params, qint64 siteCode,
                      TDbError* error = nullptr);

// Makes the row whose column equals the value current; when none does, the last row.
void WalkToKey(TDataSet& ds, const QString& column, const QVariant& value);
