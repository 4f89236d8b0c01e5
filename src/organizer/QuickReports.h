#pragma once
// The task lists of the quick reports "Z czym zalegam ?" and "Nad czym teraz pracuję ?":
// the employee's unfinished tasks of projects not archived, overdue ones only for
// the first.
#include <QList>
#include <QString>

class TmyDataBase;

struct TEmployeeTask {
    QString PNAME, MNAME, NAME, DESCRIPTION;
    int STARTNOTIFY = 0, FINISHNOTIFY = 0, DEATHLINE = 0;
};

constexpr qint64 kEmployeeTasksCode = 561753;

// overdue: deadline set and not after today. ok false on a reported database error.
QList<TEmployeeTask> LoadEmployeeTasks(TmyDataBase& db, const QString& employee, bool overdue,
                                       bool* ok = nullptr);

// The employee in the form the log-in gives the user's own name (first name, surname,
// "(nr ewid. …)"); the number alone when he is not in the personnel file. ok false on
// a database error, reported under the task list's code.
QString EmployeeTasksOwnerName(TmyDataBase& db, const QString& employee, bool* ok = nullptr);
