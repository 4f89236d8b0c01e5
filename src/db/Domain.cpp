/*
 * Fills a statement's status parameters from TStatus; call it after setSQL, which clears the
 * values set before.
 */
#include "Domain.h"
#include "FbClient.h"

#include <QString>

void BindStatusNames(TDbStatement& q)
{
    q.setInteger(QStringLiteral("PREPARED"), ToInt(TStatus::InPreparation));
    q.setInteger(QStringLiteral("ACTIVE"), ToInt(TStatus::Active));
    q.setInteger(QStringLiteral("FINISHED"), ToInt(TStatus::Finished));
    q.setInteger(QStringLiteral("CANCELLED"), ToInt(TStatus::Cancelled));
}
