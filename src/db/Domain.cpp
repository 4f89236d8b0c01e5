#include "Domain.h"
#include "FbClient.h"
#include "UnitOfWork.h"

#include <QString>

void BindStatusNames(TDbStatement& q)
{
    q.setInteger(QStringLiteral("PREPARED"), ToInt(TStatus::InPreparation));
    q.setInteger(QStringLiteral("ACTIVE"), ToInt(TStatus::Active));
    q.setInteger(QStringLiteral("FINISHED"), ToInt(TStatus::Finished));
    q.setInteger(QStringLiteral("CANCELLED"), ToInt(TStatus::Cancelled));
}

bool LockProjectRow(TUnit& u, int projectKey)
{
    TDbStatement& q = u.execute(QStringLiteral("SELECT IDPROJECT FROM PROJECTS WHERE IDPROJECT=:P WITH LOCK"),
                                {{QStringLiteral("P"), projectKey}});
    const bool found = q.fetch(); // the lock is taken when the row is fetched
    q.close();
    return found;
}
