#include "ReportValues.h"

#include "Clock.h"
#include "DateUtils.h"

namespace reports
{

QString CompanyText(bool on, const QString& name, const QString& nip, const QString& address)
{
    if (!on)
        return {};
    QString text = name;
    for (const QString* part : {&nip, &address}) {
        if (TrimmedLength(text) > 1)
            text += QStringLiteral(", ");
        text += *part;
    }
    return text;
}

QString ReportDateText(bool on)
{
    return on ? DateCodeToText(Clock::todayCode()) : QString();
}

QString AmountText(double amount)
{
    return QString::number(amount, 'f', 2);
}

QString ElementDisplayName(int kind, const QString& project, const QString& group, const QString& task,
                           bool full)
{
    const QString arrow = QStringLiteral(" -> ");
    switch (kind) {
    case 0:
        return project;
    case 1:
        return full ? project + arrow + group : group;
    case 2:
        return full ? project + arrow + group + arrow + task : task;
    default:
        return {};
    }
}

QString AssignedText(int assignedTo, const QString& displayName)
{
    static const char* const kinds[] = {"Projekt", "Grupa zadań", "Zadanie"};
    if (assignedTo < 0 || assignedTo > 2)
        return displayName;
    return QString::fromUtf8(kinds[assignedTo]) + QStringLiteral(": ") + displayName;
}

} // namespace reports
