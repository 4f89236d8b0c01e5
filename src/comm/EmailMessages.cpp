#include "EmailMessages.h"
#include "DataBase.h"
#include "MapiSendMail.h"

QString TEmailRecipient::caption() const
{
    return name + u' ' + surname + QStringLiteral(" (") + email + u')';
}

QList<TEmailGroup> EmailGroups(TmyDataBase& db)
{
    const QList<TEmailGroup> fixed{{kGroupAllEmployees, QStringLiteral("(Wszyscy pracownicy)")},
                                   {kGroupProjectMembers, QStringLiteral("(Wszyscy członkowie projekty)")}};
    QList<TEmailGroup> teams;
    TUnitOptions o;
    o.role = TUnitRole::AdHoc;
    o.report = false; // the list simply shows no teams
    RunUnitOfWork(db, o, [&](TUnit& u) {
        teams.clear();
        TDbStatement& q =
            u.execute(QStringLiteral("SELECT IDDICTIONARY, DESCRIPTION FROM DICTIONARY "
                                     "WHERE IDTYPE='USRGR' ORDER BY DESCRIPTION COLLATE PL_PL"));
        while (q.fetch())
            teams.append({q.value(0).toInt(), q.value(1).toString()});
    });
    return fixed + teams;
}

bool ReadRecipients(TmyDataBase& db, int group, int projectKey, QList<TEmailRecipient>* out)
{
    QString sql = QStringLiteral("SELECT E.IDEMPLOYEE AS ID,NAME,SURNAME,EMAIL ");
    QVariantMap params;
    if (group == kGroupAllEmployees) {
        sql += QStringLiteral("FROM EMPLOYEES AS E WHERE EMAIL<>'' ");
    } else if (group == kGroupProjectMembers) {
        sql += QStringLiteral("FROM EMPLOYEES AS E,PROJMEMBERS AS M WHERE EMAIL<>'' "
                              "AND E.IDEMPLOYEE=M.IDEMPLOYEE AND IDPROJECT=:IDPROJECT ");
        params.insert(QStringLiteral("IDPROJECT"), projectKey);
    } else {
        sql += QStringLiteral("FROM EMPLOYEES AS E,USERSGROUPS AS U WHERE EMAIL<>'' "
                              "AND E.IDEMPLOYEE=U.IDEMPLOYEE AND IDDICUSERGROUP=:IDDICUSERGROUP ");
        params.insert(QStringLiteral("IDDICUSERGROUP"), group);
    }
    sql += QStringLiteral("ORDER BY SURNAME COLLATE PL_PL,EMAIL");
    QList<TEmailRecipient> rows;
    const TWorkResult r = RunUnitOfWork(db, TUnitRole::AdHoc, EmailSites::Recipients, [&](TUnit& u) {
        rows.clear();
        TDbStatement& q = u.execute(sql, params);
        while (q.fetch())
            rows.append(
                {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    });
    if (!r)
        return false;
    *out = rows;
    return true;
}

QString TrimmedForCheck(const QString& text)
{
    auto blank = [](QChar c) { return c.isSpace() || c.unicode() < 32 || c.unicode() == 127; };
    qsizetype b = 0, e = text.size();
    // Both loops stop when b meets e, so a text made only of blanks gives an empty string. Blanks
    // inside stay: a tab, "Ala ma" and a line feed give "Ala ma".
    while (b < e && blank(text.at(b)))
        ++b;
    while (e > b && blank(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

TEmailCheck CheckEmail(int selectedRecipients, const QString& subject, const QString& body)
{
    if (selectedRecipients <= 0)
        return TEmailCheck::NoRecipients;
    if (TrimmedForCheck(subject).isEmpty())
        return TEmailCheck::NoSubject;
    if (TrimmedForCheck(body).isEmpty())
        return TEmailCheck::NoBody;
    return TEmailCheck::Ok;
}

QString EmailCheckText(TEmailCheck c)
{
    switch (c) {
    case TEmailCheck::NoRecipients:
        return QStringLiteral("Nie wskazano odbiorców.");
    case TEmailCheck::NoSubject:
        return QStringLiteral("Nie podano tytułu wiadomości.");
    case TEmailCheck::NoBody:
        return QStringLiteral("Nie podano treści wiadomości.");
    case TEmailCheck::Ok:
        break;
    }
    return QString();
}

void PrepareMessage(TMapiSendMail& mail, const QString& subject, const QStringList& addresses,
                    const QString& body, bool asSmtp)
{
    // Text, Too and Subject are replaced, so a reused component carries nothing over in them;
    // Attachments is left as the caller set it.
    mail.Text.clear();
    mail.Too.clear();
    mail.Subject = subject;
    const QString prefix = asSmtp ? QStringLiteral("SMTP:") : QString();
    for (const QString& a : addresses)
        mail.Too.append(prefix + a);
    QString lines = body;
    // Without this a body with CR LF would leave a CR at the end of each split line.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    mail.Text = lines.split(u'\n');
}

bool SaveEmailDefinition(TmyDataBase& db, int kindKey, const QString& body)
{
    const TWorkResult r = RunUnitOfWork(db, TUnitRole::Write, EmailSites::SaveDefinition, [&](TUnit& u) {
        // A longer body is cut before it is bound: of 1200 characters the first 1000 are stored.
        u.execute(QStringLiteral("UPDATE EMAILDEFINITIONS SET BODY=:BODY WHERE IDEMAIL=:IDEMAIL"),
                  {{QStringLiteral("BODY"), body.left(kMaxDefinitionLength)},
                   {QStringLiteral("IDEMAIL"), kindKey}});
    });
    return r.ok();
}

TSendOpening SendOpening(int level, int projectKey, const QString& taskEmployee)
{
    TSendOpening o;
    // For a task the group stays at its default, all employees, and without an assigned employee
    // the mode stays Nobody. A level outside 0 to 2 returns the defaults, where refill is false
    // and tells the window to keep its list.
    if (level == 2) {
        o.refill = true;
        if (!taskEmployee.isEmpty()) {
            o.mode = TRecipientMode::One;
            o.employee = taskEmployee;
        }
    } else if (level == 0 || level == 1) {
        o.refill = true;
        o.group = kGroupProjectMembers;
        o.projectKey = projectKey;
        o.mode = TRecipientMode::Everybody;
    }
    return o;
}

QString TaskEmployee(TmyDataBase& db, int taskKey)
{
    QString employee;
    TUnitOptions o;
    o.role = TUnitRole::AdHoc;
    o.report = false; // no preselection is all that is lost
    RunUnitOfWork(db, o, [&](TUnit& u) {
        employee.clear();
        TDbStatement& q = u.execute(QStringLiteral("SELECT IDEMPLOYEE FROM TASKS WHERE IDTASK=:IDTASK"),
                                    {{QStringLiteral("IDTASK"), taskKey}});
        // A task without a row leaves the key empty, the same answer as after a database error.
        if (q.fetch())
            employee = q.value(0).toString().trimmed();
    });
    return employee;
}
