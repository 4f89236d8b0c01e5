/*
 * Helpers for SQL on the project, master task and task tables: one binds the status codes by name,
 * the others lock a single row inside the caller's unit of work.
 */
#include "Domain.h"
#include "FbClient.h"
#include "UnitOfWork.h"

#include <QString>

void BindStatusNames(TDbStatement& q)
{
    // Queries can write :ACTIVE instead of repeating the number from the enum.
    q.setInteger(QStringLiteral("PREPARED"), ToInt(TStatus::InPreparation));
    q.setInteger(QStringLiteral("ACTIVE"), ToInt(TStatus::Active));
    q.setInteger(QStringLiteral("FINISHED"), ToInt(TStatus::Finished));
    q.setInteger(QStringLiteral("CANCELLED"), ToInt(TStatus::Cancelled));
}

bool LockElementRow(TUnit& u, int key, int level)
{
    static const char* const kLock[] = {
        "SELECT IDPROJECT FROM PROJECTS WHERE IDPROJECT=:K WITH LOCK",
        "SELECT IDMASTERTASK FROM MASTERTASKS WHERE IDMASTERTASK=:K WITH LOCK",
        "SELECT IDTASK FROM TASKS WHERE IDTASK=:K WITH LOCK",
    };
    // The level indexes kLock, so it must be 0, 1 or 2; other levels and keys below 1 return false
    // without a query.
    if (level < 0 || level > 2 || key <= 0)
        return false;
    TDbStatement& q = u.execute(QLatin1String(kLock[level]), {{QStringLiteral("K"), key}});
    const bool found = q.fetch(); // the lock is taken when the row is fetched
    q.close();
    return found;
}

bool LockProjectRow(TUnit& u, int projectKey)
{
    return LockElementRow(u, projectKey, 0);
}
