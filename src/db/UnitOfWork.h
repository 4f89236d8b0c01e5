#pragma once
// One unit of work: a function run in one of the data module's writing transactions
// with statements of its own, committed when it returns and rolled back when it
// throws TDbError. A lock conflict with another workstation (TDbError::isLockConflict)
// rolls back and runs the whole function again after a short, growing pause
// (TRetryPolicy); any other failure, and a conflict that outlasts the retries, is
// reported with the caller's site code (ReportUnitFailure) and returned.
//
//   const TWorkResult r = RunUnitOfWork(db, TUnitRole::Write, SITE_CODE, [&](TUnit& u) {
//       TDbStatement& q = u.statement(db.statementTemplate(QStringLiteral("DBFUNotes"))->InsertSQL);
//       q.setInteger(QStringLiteral("IDNOTE"), key);
//       ...
//       q.execute();
//   });
//   if (!r)
//       return false; // rolled back and reported
//
// The function may run more than once, so it sets its outputs anew on every run and
// asks the user nothing: questions come before the unit, messages after it.
// A unit started while another one of the same data module is running is refused:
// it does not run, the running one is left as it is, and the refusal is reported.
#include "FbClient.h"

#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class TmyDataBase;

// The transaction a unit runs in: one of the data module's writing roles.
enum class TUnitRole {
    Write, // DBFTransaction: concurrency (one snapshot), write, wait with the lock time-out
    AdHoc, // DBFMySqlTransaction: read committed, write, wait with the lock time-out
};

// How a data module retries a unit after a lock conflict. The one place that decides
// how long a user waits for another workstation.
//
// A run loses only to a commit of another workstation that changed (or locked) a row
// this run needed while it ran; its next run starts after that commit. So of N
// workstations that all need one hot row (a resource being booked, one project's
// status), each one loses at most N - 1 times: the default number of runs lets an
// office of ten through, and the random pauses keep the losers of one commit from all
// coming back at the same moment.
struct TRetryPolicy {
    // Runs of the function in all, the first one included. A row held for long costs
    // one run per pause, so the total time below is what ends such a wait.
    int attempts = 100;
    int firstPauseMs = 50;   // the pause step before the second run; it doubles before each further one
    int maxPauseMs = 800;    // the step grows no further
    bool randomPause = true; // each pause drawn between half its step and the whole step
    // No further run starts once this much has passed since the first one began (the
    // runs' own lock waits included): the user waits a bounded time.
    int maxTotalMs = 30000;
    // Called after a conflicting run was rolled back, before the pause (attempt: the run
    // that conflicted, 1 for the first).
    std::function<void(int attempt, const TDbError& conflict)> beforeRetry;

    // The pause before the run after `attempt` (1 for the first run), in milliseconds.
    int pauseAfter(int attempt) const;
};

// The window's side of a unit that waits for another workstation's row. The unit
// calls it on the thread it runs on, between its runs, after the conflicting run was
// rolled back (nothing of the unit is held meanwhile). The programs install a small
// window ("Czekam na zwolnienie danych przez inne stanowisko…" with "Przerwij");
// without one the unit just sleeps the pause.
class TLockWaitHook
{
public:
    virtual ~TLockWaitHook() = default;
    // Pauses pauseMs (0: only lets pending events through) while the window keeps
    // answering; waitedMs is the time since the unit's first run began. False: the
    // user asked to stop waiting, the unit gives up with nothing written.
    virtual bool pause(qint64 waitedMs, int pauseMs) = 0;
    // The unit waits no more: it committed, gave up or was stopped.
    virtual void waitOver() = 0;
    // How soon after a unit's first run began the window wants to hear of a wait. The
    // server ends a lock time-out step only on its whole-second clock (a one-second
    // step after 0.6 to 1.9 s), so the runs that begin sooner than this do not wait
    // for locks: a conflict comes back at once and the hook hears of it within its
    // pause. The runs after it wait in lock time-out steps, going on as soon as the
    // other workstation's transaction ends.
    virtual int hearWithinMs() const { return 0; }
};
// The process-wide hook (not owned; nullptr: none).
void SetLockWaitHook(TLockWaitHook* hook);
TLockWaitHook* LockWaitHook();

struct TUnitOptions {
    TUnitRole role = TUnitRole::Write;
    qint64 siteCode = 0; // what ReportError logs the failure under
    bool report = true;  // false: the caller decides on result.error (e.g. -803) and reports itself
};

enum class TWorkStatus {
    Committed,
    Failed,  // rolled back (after the retries when it was a lock conflict, or stopped by the user)
    Refused, // not run: another unit of the data module was running
};

struct TWorkResult {
    TWorkStatus status = TWorkStatus::Failed;
    TDbError error{QString()}; // why it did not commit
    int attempts = 0;          // runs of the function
    bool started = false;      // the last run got its transaction started
    bool stopped = false;      // the user stopped the wait for another workstation (not reported)
    bool ok() const { return status == TWorkStatus::Committed; }
    explicit operator bool() const { return ok(); }
};

// What the function of a unit works with.
class TUnit
{
public:
    TUnit(const TUnit&) = delete;
    TUnit& operator=(const TUnit&) = delete;
    ~TUnit();

    TmyDataBase& db() const { return m_db; }
    TDbTransaction& transaction() const { return m_tr; }
    int attempt() const { return m_attempt; } // 1 for the first run

    // A new statement on the unit's transaction; it lives until the unit's run ends.
    TDbStatement& statement(const QString& sql = QString());
    // One statement with its parameters, executed; returned for rowsAffected or a cursor.
    TDbStatement& execute(const QString& sql, const QVariantMap& params = {});

private:
    friend class TUnitRun;
    TUnit(TmyDataBase& db, TDbTransaction& tr, int attempt);
    void closeStatements();

    TmyDataBase& m_db;
    TDbTransaction& m_tr;
    int m_attempt;
    std::vector<std::unique_ptr<TDbStatement>> m_statements;
};

// Tells the user about a unit that did not commit and logs it under siteCode: a lock
// conflict that outlasted the retries says that another workstation was changing the
// same data and nothing was saved (the server's text goes to the log); any other
// failure shows the server's text.
void ReportUnitFailure(const TWorkResult& r, qint64 siteCode);
// The text that report shows the user.
QString UnitFailureText(const TWorkResult& r);
// The text of a result the user stopped while it waited for another workstation.
QString UnitStoppedText();
// Whether r gave up on another workstation's change (retries used up).
bool GaveUpOnConflict(const TWorkResult& r);

TWorkResult RunUnitOfWork(TmyDataBase& db, const TUnitOptions& options,
                          const std::function<void(TUnit&)>& work);
TWorkResult RunUnitOfWork(TmyDataBase& db, TUnitRole role, qint64 siteCode,
                          const std::function<void(TUnit&)>& work);
