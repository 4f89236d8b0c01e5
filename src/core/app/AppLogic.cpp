/*
 * Holds decisions the program needs at start, on closing and after an exception. Closing is the
 * one part that touches the database: it counts the employee's open work in one unit of work, asks
 * or logs between units, and ends that work in a second. The other functions compute from their
 * arguments alone.
 */
#include "AppLogic.h"
#include "Clock.h"
#include "DataBase.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "UserRightsFactory.h"

#include <algorithm>

void CloseOpenWorkOnExit(TmyDataBase& db, TUserRightsFactory& rights, bool unattended)
{
    // 0 leaves open work alone, 1 asks first, and other values end it without a question.
    const int mode = rights.GetGlobalParam(TGlobalSwitch::RcpOnClose);
    if (rights.IsBuiltInAdmin() || mode == 0 || !db.Connected())
        return;
    const QString employee = rights.EmployeeKey();
    int open = 0;
    const TWorkResult counted = RunUnitOfWork(db, TUnitRole::Write, 761716, [&](TUnit& u) {
        TDbStatement& q = u.execute(
            QStringLiteral("SELECT COUNT(*) FROM RCP AS R,TASKS AS T,PROJECTS AS P,MASTERTASKS AS M "
                           "WHERE T.IDTASK=R.IDTASK "
                           "AND P.IDPROJECT=T.IDPROJECT "
                           "AND COALESCE(P.ISARCHIVED,\"\")<>\"T\" "
                           "AND M.IDMASTERTASK=T.IDMASTERTASK "
                           "AND DATEEND=0 AND R.IDEMPLOYEE=:IDEMPLOYEE"),
            {{QStringLiteral("IDEMPLOYEE"), employee}});
        // Assigned and not added up, because a repeated run of this function must start afresh.
        // DATEEND=0 marks work not yet ended.
        open = q.fetch() ? q.value(0).toInt() : 0;
    });
    if (!counted || open <= 0)
        return;
    // asked with no transaction open, and once: a unit may run its function again
    if (mode == 1 && unattended)
        WriteErrorLog(
            QStringLiteral("Program zamykany bez udziału użytkownika: otwarty czas pracy pracownika "
                           "%1 zostaje zakończony bez pytania (RCPONCLOSE = 1).")
                .arg(employee));
    else if (mode == 1 &&
             !Ask(QStringLiteral("Obecnie pracujesz na jednym z zadań. Czy zakończyć pracę z tym zadaniem?"),
                  QStringLiteral("Pytanie")))
        return;
    const Clock::TStamp now = Clock::stampNow(); // one instant for the date and the time
    RunUnitOfWork(db, TUnitRole::Write, 761716, [&](TUnit& u) {
        u.execute(QStringLiteral("UPDATE RCP SET DATEEND=:DATEEND, TIMEEND=:TIMEEND "
                                 "WHERE DATEEND=0 AND IDEMPLOYEE=:IDEMPLOYEE"),
                  {{QStringLiteral("DATEEND"), now.dateCode},
                   {QStringLiteral("TIMEEND"), now.timeCode},
                   {QStringLiteral("IDEMPLOYEE"), employee}});
    });
}

// Each step may undo the one before. With both outer widths at 1000, a prawyWidth of 900 becomes
// 760, leaving 240 on the left; with both at 600, a prawyWidth of 300 is raised to 460, then cut
// to 360.
int ApplySplitterRules(const TSplitterState& s)
{
    int prawy = s.prawyWidth;
    if (prawy < 460)
        prawy = 460;
    if (s.zakladkiWidth - prawy < 240)
        prawy = s.zakladkiWidth - 240;
    if (s.windowWidth < 240 + prawy)
        prawy = 460;
    // With both outer widths at 100 the second rule gives -140 and the window test (100 < 100)
    // does not catch it, so the result is held at 0.
    return std::max(0, prawy);
}

QSize FirstStartSize(const QSize& available)
{
    // The outer min wins on a small screen: 1920 free and 793 designed give 1632, 800 free gives
    // 793, and 700 free gives 700.
    const auto share = [](int free, int designed) {
        return std::min(free, std::max(designed, free * 85 / 100));
    };
    return {share(available.width(), 793), share(available.height(), 567)};
}

int FirstSplitPosition(int zakladkiWidth, int windowWidth, int tabsWidth)
{
    // For a page of 1000 the share is 620, so tabs of 700 win and tabs of 500 do not.
    const int prawy = std::max(tabsWidth, zakladkiWidth * 62 / 100);
    return ApplySplitterRules({zakladkiWidth, windowWidth, prawy});
}

QString UncaughtExceptionText(const QString& message, const QString& senderClass, int osError)
{
    return message + QStringLiteral(" (") + senderClass + QStringLiteral("; ") + QString::number(osError) +
           QStringLiteral(")");
}

bool IsLostTransaction(const QString& message)
{
    return message.contains(QLatin1String("Transaction is not active")) ||
           message.contains(QLatin1String("Transakcja nie jest aktywna"));
}

bool IsLostConnection(const std::exception& e)
{
    const auto* db = dynamic_cast<const TDbError*>(&e);
    if (!db)
        return IsLostTransaction(QString::fromUtf8(e.what()));
    switch (db->gdsCode()) {
    case 335544324: // invalid database handle (no active connection)
    case 335544528: // database shutdown
    case 335544648: // connection lost to pipe server
    case 335544721: // unable to complete network request to host
    case 335544726: // error reading data from the connection
    case 335544727: // error writing data to the connection
    case 335544741: // connection lost to database
    case 335544856: // connection shutdown
        return true;
    default:
        // A code not listed can still come with a lost transaction, so the message text decides.
        return IsLostTransaction(db->message());
    }
}
