#include "UnitOfWork.h"
#include "DataBase.h"
#include "ErrorLog.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

TUnit::TUnit(TmyDataBase& db, TDbTransaction& tr, int attempt) : m_db(db), m_tr(tr), m_attempt(attempt) {}

TUnit::~TUnit() = default;

TDbStatement& TUnit::statement(const QString& sql)
{
    m_statements.push_back(std::make_unique<TDbStatement>(&m_db.DataBase, &m_tr));
    TDbStatement& q = *m_statements.back();
    if (!sql.isEmpty())
        q.setSQL(sql);
    return q;
}

TDbStatement& TUnit::execute(const QString& sql, const QVariantMap& params)
{
    TDbStatement& q = statement(sql);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        q.setParam(it.key(), it.value());
    q.execute();
    return q;
}

void TUnit::closeStatements()
{
    for (auto& q : m_statements)
        q->close();
}

// One run of a unit's function: marks the data module busy, starts the transaction
// and, whatever way the run ends short of commit, rolls back and drops the
// statements before the mark is cleared.
class TUnitRun
{
public:
    TUnitRun(TmyDataBase& db, TDbTransaction& tr, int attempt) : m_db(db), m_tr(tr), m_unit(db, tr, attempt)
    {
        m_db.m_unitRunning = true;
    }
    ~TUnitRun()
    {
        m_unit.m_statements.clear();
        m_tr.rollbackQuietly();
        m_db.m_unitRunning = false;
    }
    TUnit& unit() { return m_unit; }
    void commit()
    {
        m_unit.closeStatements();
        m_tr.commit();
    }

    static bool busy(const TmyDataBase& db, const TDbTransaction& tr)
    {
        return db.m_unitRunning || tr.isActive();
    }

private:
    TmyDataBase& m_db;
    TDbTransaction& m_tr;
    TUnit m_unit;
};

int TRetryPolicy::pauseAfter(int attempt) const
{
    if (firstPauseMs <= 0)
        return 0;
    const qint64 step =
        qMin<qint64>(qint64(firstPauseMs) << qMin(attempt - 1, 20), qMax(firstPauseMs, maxPauseMs));
    if (!randomPause || step < 2)
        return int(step);
    return int(step / 2 + QRandomGenerator::global()->bounded(step - step / 2 + 1));
}

namespace
{
TLockWaitHook* g_lockWaitHook = nullptr;
} // namespace

void SetLockWaitHook(TLockWaitHook* hook)
{
    g_lockWaitHook = hook;
}

TLockWaitHook* LockWaitHook()
{
    return g_lockWaitHook;
}

QString UnitStoppedText()
{
    return QStringLiteral("Przerwano oczekiwanie na zwolnienie danych przez inne stanowisko. Zmiana nie "
                          "została zapisana.");
}

bool GaveUpOnConflict(const TWorkResult& r)
{
    return r.status == TWorkStatus::Failed && !r.stopped && r.error.isLockConflict();
}

QString UnitFailureText(const TWorkResult& r)
{
    if (r.stopped)
        return UnitStoppedText();
    return GaveUpOnConflict(r) ? ConflictMessage() : UnexpectedErrorText(r.error.message());
}

void ReportUnitFailure(const TWorkResult& r, qint64 siteCode)
{
    if (GaveUpOnConflict(r))
        ReportConflict(r.error.message(), siteCode);
    else
        ReportError(r.error.message(), siteCode);
}

namespace
{

TDbTransaction& transactionOf(TmyDataBase& db, TUnitRole role)
{
    return role == TUnitRole::AdHoc ? db.DBFMySqlTransaction : db.DBFTransaction;
}

TWorkResult failed(TWorkResult r, const TUnitOptions& options)
{
    // the run has ended before the error box opens its event loop; a wait the user
    // stopped needs no box
    if (options.report && !r.stopped)
        ReportUnitFailure(r, options.siteCode);
    return r;
}

} // namespace

TWorkResult RunUnitOfWork(TmyDataBase& db, const TUnitOptions& options,
                          const std::function<void(TUnit&)>& work)
{
    TDbTransaction& tr = transactionOf(db, options.role);
    TWorkResult r;
    if (TUnitRun::busy(db, tr)) {
        // Starting over would throw the running work away; running beside it in the
        // same attachment could wait on its locks for ever.
        r.status = TWorkStatus::Refused;
        r.error =
            TDbError(QStringLiteral("Operacja na bazie danych nie została wykonana: rozpoczęto ją w trakcie "
                                    "innej, jeszcze niezakończonej operacji"));
        qWarning("unit of work %lld refused: another one is running",
                 static_cast<long long>(options.siteCode));
        return failed(r, options);
    }
    const TRetryPolicy policy = db.UnitRetry;
    const int attempts = qMax(1, policy.attempts);
    QElapsedTimer since;
    since.start();
    TLockWaitHook* const hook = g_lockWaitHook;
    bool waited = false; // the hook has been called: it hears when the wait is over
    struct WaitOver {
        TLockWaitHook* hook;
        const bool& waited;
        ~WaitOver()
        {
            if (hook && waited)
                hook->waitOver();
        }
    } waitOver{hook, waited};
    // The lock time-out of each run: none (nowait) while the hook waits to hear of a
    // conflict, the data module's step after that; the step again once the unit is done.
    const int quickMs = hook ? hook->hearWithinMs() : 0;
    const auto tpbOf = [&](int seconds) {
        return options.role == TUnitRole::AdHoc ? Tpb::readCommittedWrite(seconds)
                                                : Tpb::serverDefaults(seconds);
    };
    struct StepTpb {
        TDbTransaction& tr;
        QByteArray step;
        bool changed = false;
        ~StepTpb()
        {
            if (changed)
                tr.setTpb(step);
        }
    } stepTpb{tr, tr.tpb()};
    for (int attempt = 1;; ++attempt) {
        r.attempts = attempt;
        r.started = false;
        if (quickMs > 0 && db.LockTimeout() > 0) {
            const bool quick = since.elapsed() < quickMs;
            if (quick != stepTpb.changed) {
                tr.setTpb(quick ? tpbOf(0) : stepTpb.step);
                stepTpb.changed = quick;
            }
        }
        try {
            TUnitRun run(db, tr, attempt);
            tr.start();
            r.started = true;
            work(run.unit());
            run.commit();
            r.status = TWorkStatus::Committed;
            return r;
        } catch (const TDbError& e) {
            r.error = e; // the run has rolled back
        }
        if (!r.error.isLockConflict() || attempt >= attempts)
            break;
        const int pause = policy.pauseAfter(attempt);
        if (since.elapsed() + pause >= policy.maxTotalMs)
            break;
        if (policy.beforeRetry)
            policy.beforeRetry(attempt, r.error);
        if (hook) {
            waited = true;
            if (!hook->pause(since.elapsed(), pause)) {
                r.stopped = true;
                break;
            }
        } else if (pause > 0) {
            QThread::msleep(static_cast<unsigned long>(pause));
        }
    }
    r.status = TWorkStatus::Failed;
    return failed(r, options);
}

TWorkResult RunUnitOfWork(TmyDataBase& db, TUnitRole role, qint64 siteCode,
                          const std::function<void(TUnit&)>& work)
{
    TUnitOptions options;
    options.role = role;
    options.siteCode = siteCode;
    return RunUnitOfWork(db, options, work);
}
