/*
 * Builds the texts that several reports print and lays out a report from its template. The text
 * functions depend on their arguments alone, apart from the date, which comes from the clock.
 * BuildReport loads the template, binds the sources and value functions, and runs the layout in
 * that order.
 */
#include "ReportValues.h"

#include "Clock.h"
#include "DateUtils.h"
#include "ErrorLog.h"
#include "Messenger.h"

#include <QCoreApplication>

namespace reports
{

QString CompanyText(bool on, const QString& name, const QString& nip, const QString& address)
{
    if (!on)
        return {};
    QString text = name;
    // The separator depends on what is already there, so an empty name with number "123" and
    // address "X" gives "123, X" without a leading comma.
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
    // QString::number ignores the locale, so 12.5 gives "12.50" with a point.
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
    // An unknown kind gets no prefix, and also keeps the index inside the table.
    if (assignedTo < 0 || assignedTo > 2)
        return displayName;
    return QString::fromUtf8(kinds[assignedTo]) + QStringLiteral(": ") + displayName;
}

QString ReportTemplatePath(const QString& file)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/raporty/") + file;
}

std::optional<ReportDocument> BuildReport(const QString& path, const QString& title,
                                          const QHash<QString, ReportDataSource*>& sources,
                                          const Report::ValueCallback& values,
                                          const Report::ValueResolver& resolver)
{
    Report report;
    QString error;
    std::optional<ReportDocument> doc;
    // A failed load skips the binding and joins a failed run below: both leave doc empty and the
    // reason in error.
    if (report.load(path, &error)) {
        report.setTitle(title);
        for (auto it = sources.begin(); it != sources.end(); ++it)
            report.setSource(it.key(), it.value());
        report.setValues(values);
        report.setResolver(resolver);
        doc = report.run(&error);
    }
    if (!doc) {
        // The reason goes to the log; the user is shown the path only.
        WriteErrorLog(path + QStringLiteral(": ") + error);
        ShowInfo(QStringLiteral("Błąd"), QStringLiteral("Nie można wczytać szablonu raportu: %1").arg(path));
    }
    return doc;
}

} // namespace reports
