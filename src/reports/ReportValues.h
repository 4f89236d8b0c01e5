#pragma once

// Texts the report variables share: the firm line, the report date, amounts,
// element names and the running sums with their "last added" marks.

#include <QString>

namespace reports
{

// The firm's name, tax number and address joined: ", " follows a part only when
// the text built so far, trimmed, is longer than one character. Empty when off.
QString CompanyText(bool on, const QString& name, const QString& nip, const QString& address);
// Today as dd-mm-yyyy with the date separator, from the clock; empty when off.
QString ReportDateText(bool on);
// "0.00"
QString AmountText(double amount);

// Display name of a project, group or task: the project name and the group name in
// front of it (" -> ") when full is on.
QString ElementDisplayName(int kind, const QString& project, const QString& group, const QString& task,
                           bool full);
// "Projekt: …", "Grupa zadań: …", "Zadanie: …" by the record's ASSIGNEDTO.
QString AssignedText(int assignedTo, const QString& displayName);

// A sum of minutes that takes each key once in a row: a key equal to the last one
// added is not added again (a band printed again for the same member, employee or
// record adds nothing).
class MarkedSum
{
public:
    void reset()
    {
        m_total = 0;
        m_last.clear();
    }
    void add(const QString& key, int minutes)
    {
        if (key == m_last)
            return;
        m_total += minutes;
        m_last = key;
    }
    int total() const { return m_total; }

private:
    int m_total = 0;
    QString m_last;
};

} // namespace reports

#include "ReportEngine.h"

#include <optional>

namespace reports
{

// <folder of the program>/raporty/<file>
QString ReportTemplatePath(const QString& file);

// Loads the template at path, binds the sources and the values and lays the report
// out. A missing or malformed template, or a source it names that is not given,
// shows "Nie można wczytać szablonu raportu: <path>" and gives nothing. resolver, when
// given, binds the template's names once (Report::setResolver).
std::optional<ReportDocument> BuildReport(const QString& path, const QString& title,
                                          const QHash<QString, ReportDataSource*>& sources,
                                          const Report::ValueCallback& values,
                                          const Report::ValueResolver& resolver = {});

} // namespace reports
