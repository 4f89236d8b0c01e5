/*
 * Wraps Firebird's C client API in connection, transaction and statement objects that report
 * failures as TDbError. A connection must be attached before a transaction starts, and a
 * transaction must be active before a statement is prepared or executed; rows then arrive through
 * fetch() in buffers the statement owns, from which the column readers copy or view them. A
 * connection keeps lists of its transactions and statements, so that detaching can release their
 * handles first. Attaching also arranges, through process-wide state, that the engine is shut down
 * once, from the main thread, before the library's own exit handlers run.
 */
#include "FbClient.h"
#include "FirebirdRoot.h"
#include "LongOperation.h"
#include "platform/TermSignals.h"

#include <ibase.h>

#include <QDateTime>
#include <QFile>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace
{

constexpr short kCharsetUtf8 = 4;

// fb_interpret writes one message per call, moves the pointer on through the status vector and
// returns 0 at its end, so the loop collects the whole chain of messages. The caller's vector
// itself is not changed.
QString statusText(const ISC_STATUS* status)
{
    QStringList parts;
    char buf[1024];
    const ISC_STATUS* p = status;
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        parts << QString::fromUtf8(buf).trimmed();
    return parts.join(u' ');
}

// A vector starting with 1 and then 0 means success, possibly followed by warnings, so only a
// nonzero code in the second place counts. Callers test this beside the return value of the API
// call.
bool failed(const ISC_STATUS* status)
{
    return status[0] == 1 && status[1] != 0;
}

// Writes the item code, one length byte and the value. The value must therefore not exceed 255
// bytes, which buildDpb checks before it passes a user name or password.
void appendItem(QByteArray& b, char item, const QByteArray& value)
{
    b.append(item);
    b.append(char(value.size()));
    b.append(value);
}

// The block comes from calloc, so its data and indicator pointers start out null and sqld starts
// at 0; it must be released with std::free. At least one slot is allocated, because the
// structure's size is defined for one or more variables.
XSQLDA* allocSqlda(int n)
{
    const int count = n < 1 ? 1 : n;
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(count)));
    da->version = SQLDA_VERSION1;
    da->sqln = short(count);
    return da;
}

} // namespace

namespace
{
// What the engine's end needs to know (see SetEngineExitWork).
std::function<void()> g_exitWork;
bool g_exitWorkSet = false;
std::thread::id g_mainThread;
bool g_engineStarted = false;
bool g_refusalRegistered = false;
int g_exitRegistrations = 0;
std::atomic<int> g_shutdowns{0};
// Long enough for the engine to close its files, short enough to leave within the
// time a session manager gives a program.
constexpr unsigned kShutdownMs = 3000;

// The client library's own handler of SIGTERM/SIGINT starts a shut-down of the engine
// from a thread of its own, underneath the program; a program that ends itself on the
// signal refuses it (FB_FAILURE) and shuts the engine down at the end of its own ending.
int RefuseSignalShutdown(const int reason, const int, void*)
{
    // A nonzero answer refuses the shutdown. Only one caused by a signal is refused, and only
    // while the program's own handlers are installed; otherwise a signal would have nobody left to
    // act on it.
    return reason == fb_shutrsn_signal && TTermSignals::Installed() ? 1 : 0;
}

// Runs inside exit(), possibly several times, because AfterEngineUse registers it repeatedly. The
// first run does the exit work and shuts the engine down; later runs stop at the counter.
void EngineAtExit()
{
    if (g_shutdowns.load() > 0)
        return;
    if (std::this_thread::get_id() != g_mainThread) {
        // exit() on another thread while the main thread goes on: neither the program's
        // ending nor the engine's can run here safely. The database is left as after a
        // power cut, which the engine is made to survive; nothing half-done runs after.
        std::fputs("plenmark: exit() outside the main thread, the database engine is left as it is\n",
                   stderr);
        // _exit skips the remaining exit handlers, including those of the library, which a plain
        // return would let run on this thread.
        _exit(EXIT_FAILURE);
    }
    // The work is moved into a local before it runs, so a call of ShutdownEngine from inside it,
    // which clears the global, does not destroy the function being executed.
    std::function<void()> work = std::move(g_exitWork);
    g_exitWork = nullptr;
    if (work) {
        // An exception leaving an exit handler would terminate the process, so it ends here and
        // the engine is still shut down.
        try {
            work();
        } catch (...) {
        }
    }
    ShutdownEngine();
}

// Before every use of the library that may start the engine.
void BeforeEngineUse()
{
    if (g_refusalRegistered)
        return;
    // Set before the call, so the callback is registered at most once in the process, whatever the
    // call returns.
    g_refusalRegistered = true;
    ISC_STATUS_ARRAY st;
    fb_shutdown_callback(st, RefuseSignalShutdown, fb_shut_confirmation, nullptr);
}

// After every attachment or creation, also a failed one (the library starts either way):
// our signal handlers back in place of the library's, and our exit handler after the
// exit handlers the library and its plugins registered, so that it runs before them.
void AfterEngineUse()
{
    g_engineStarted = true;
    TTermSignals::Reassert();
    // Exit handlers run in reverse order of registration. A later attachment may load plugins that
    // register handlers of their own, so ours is added again after each use, up to 64 times; the
    // surplus runs return at once.
    if (g_exitWorkSet && g_exitRegistrations < 64) {
        ++g_exitRegistrations;
        std::atexit(EngineAtExit);
    }
}

// Brackets one attach or create call. The callers put it in a block of its own, so the destructor
// has restored the signal handlers before an error is thrown, on the failing path as well as the
// successful one.
struct TEngineUse {
    TEngineUse() { BeforeEngineUse(); }
    ~TEngineUse() { AfterEngineUse(); }
};
} // namespace

// Must be called on the main thread, since the calling thread is recorded as such and
// ShutdownEngine then refuses all others. It also has to come before the first attachment, because
// AfterEngineUse registers the exit handler only once this has been set.
void SetEngineExitWork(std::function<void()> work)
{
    g_exitWorkSet = true;
    g_mainThread = std::this_thread::get_id();
    g_exitWork = std::move(work);
}

// Returns false only when called from a thread other than the recorded one. An engine that never
// started, or one whose shutdown was already begun, gives true without doing anything. The exit
// work is discarded unrun, so a caller that wants it done must do it beforehand.
bool ShutdownEngine()
{
    if (g_exitWorkSet && std::this_thread::get_id() != g_mainThread)
        return false;
    // what the work names is about to go away
    g_exitWork = nullptr;
    if (!g_engineStarted)
        return true;
    int expected = 0;
    // The exchange from 0 to 1 lets one caller through to fb_shutdown; the counter therefore never
    // goes above 1, and it is raised before the shutdown has finished.
    if (!g_shutdowns.compare_exchange_strong(expected, 1))
        return true;
    if (fb_shutdown(kShutdownMs, fb_shutrsn_app_stopped) != 0) {
        // the library's exit handlers would wait for what did not finish
        std::fputs("plenmark: the database engine did not shut down in time\n", stderr);
        // _exit does not flush stdio buffers, so they are written out first.
        std::fflush(nullptr);
        _exit(EXIT_FAILURE);
    }
    return true;
}

int EngineShutdowns()
{
    return g_shutdowns.load();
}

// The engine's lock folder is settled before its first start (see FirebirdRoot.h).
static void RequireLockFolder(const QString& location)
{
    // PrepareLockFolder reports a problem as text, and an empty text means the folder is ready.
    // Throwing here stops the caller before it reaches the engine.
    const QString problem = PrepareLockFolder(location);
    if (!problem.isEmpty())
        throw TDbError(problem);
}

// Turns a status vector into a TDbError and never returns. The context is used only when the
// engine supplied no text of its own; with neither, a general message is given. Callers must pass
// the vector of the failed call, untouched by any later API call.
[[noreturn]] void ThrowStatus(const intptr_t* status, const QString& context)
{
    const ISC_STATUS* st = reinterpret_cast<const ISC_STATUS*>(status);
    QString msg = statusText(st);
    if (!context.isEmpty())
        msg = msg.isEmpty() ? context : msg;
    const int sqlcode = int(isc_sqlcode(st));
    const qint64 gds = st[0] == 1 ? qint64(st[1]) : 0;
    throw TDbError(msg.isEmpty() ? QStringLiteral("Nieznany błąd bazy danych") : msg, sqlcode, gds);
}

// ---------------------------------------------------------------- TDecimal

bool TDecimal::parse(const QString& text, TDecimal* out)
{
    // Accepts a comma or a point as the decimal separator and keeps the digits exactly, as an
    // integer with a scale: "-12,50" becomes units -1250 and scale 2. Digits may be missing on one
    // side of the separator, so ".5" gives 5 with scale 1, but not on both. On failure *out is
    // left unchanged.
    QString t = text.trimmed();
    t.replace(u',', u'.');
    if (t.isEmpty())
        return false;
    bool neg = false;
    int i = 0;
    if (t[0] == u'-' || t[0] == u'+') {
        neg = t[0] == u'-';
        i = 1;
    }
    qint64 units = 0;
    int scale = 0;
    bool dot = false, digits = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // A second separator does not match here and fails the digit test below, so "1.234,5" is
        // rejected instead of being read as grouped thousands.
        if (c == u'.' && !dot) {
            dot = true;
            continue;
        }
        if (!c.isDigit())
            return false;
        // Checked before the multiplication: units up to this bound can take a factor of ten plus
        // the largest digit, 9, without overflowing 64 bits.
        if (units > (std::numeric_limits<qint64>::max() - 9) / 10)
            return false;
        units = units * 10 + c.digitValue();
        digits = true;
        if (dot)
            ++scale;
    }
    // Refuses input without a single digit, such as "-" or ".", and more than 18 decimal places.
    // Trailing zeros count as places, so they are kept in the scale.
    if (!digits || scale > 18)
        return false;
    out->units = neg ? -units : units;
    out->scale = scale;
    return true;
}

double TDecimal::toDouble() const
{
    return double(units) / std::pow(10.0, scale);
}

QString TDecimal::toString() const
{
    if (scale == 0)
        return QString::number(units);
    const bool neg = units < 0;
    // Padding to scale + 1 digits leaves at least one digit before the point: units -5 with scale
    // 2 become "005", then "0.05", and finally "-0.05". The sign is set aside first so that it
    // does not end up among the padding zeros.
    QString digits = QString::number(neg ? -units : units).rightJustified(scale + 1, u'0');
    digits.insert(digits.size() - scale, u'.');
    return neg ? u'-' + digits : digits;
}

// ---------------------------------------------------------------- Tpb

namespace Tpb
{
// A read-only transaction that sees what others have committed by the time of each statement. With
// rec_version it reads the last committed version of a row that another transaction is changing,
// instead of reporting a conflict.
QByteArray readCommittedRead()
{
    return QByteArray() + char(isc_tpb_version3) + char(isc_tpb_read) + char(isc_tpb_nowait) +
           char(isc_tpb_read_committed) + char(isc_tpb_rec_version);
}

// Gives the timeout item as code, length 4 and the value with its lowest byte first, so 300
// seconds become the bytes 44, 1, 0, 0. Zero or less gives an empty array, which matches the
// nowait mode chosen by waitMode: a timeout makes sense only in a transaction that waits.
static QByteArray lockTimeout(int seconds)
{
    QByteArray b;
    if (seconds > 0) {
        b.append(char(isc_tpb_lock_timeout));
        b.append(char(4));
        for (int i = 0; i < 4; ++i)
            b.append(char((seconds >> (8 * i)) & 0xFF));
    }
    return b;
}

static char waitMode(int lockTimeoutSeconds)
{
    return char(lockTimeoutSeconds > 0 ? isc_tpb_wait : isc_tpb_nowait);
}

// A writing snapshot transaction: it sees the database as it stood at its start. It waits for
// locks up to the given number of seconds, or fails at once on a conflict when the number is not
// positive.
QByteArray serverDefaults(int lockTimeoutSeconds)
{
    return QByteArray() + char(isc_tpb_version3) + char(isc_tpb_concurrency) + char(isc_tpb_write) +
           waitMode(lockTimeoutSeconds) + lockTimeout(lockTimeoutSeconds);
}

QByteArray readCommittedWrite(int lockTimeoutSeconds)
{
    return QByteArray() + char(isc_tpb_version3) + char(isc_tpb_write) + waitMode(lockTimeoutSeconds) +
           char(isc_tpb_read_committed) + char(isc_tpb_rec_version) + lockTimeout(lockTimeoutSeconds);
}
} // namespace Tpb

// ---------------------------------------------------------------- TDbConnection

namespace
{
int g_connectTimeout = TDbConnection::kConnectTimeoutSeconds;
}

// Affects connections constructed afterwards; existing ones keep the value they copied. Negative
// values become 0, with which buildDpb leaves the timeout out of the parameter block.
void TDbConnection::setDefaultConnectTimeout(int seconds)
{
    g_connectTimeout = qMax(0, seconds);
}

int TDbConnection::defaultConnectTimeout()
{
    return g_connectTimeout;
}

TDbConnection::TDbConnection() : m_connectTimeout(g_connectTimeout) {}

// Transactions and statements may outlive their connection. Once detached they lose their back
// pointer, so their destructors do not reach into a destroyed object and their next start or
// prepare reports a missing connection.
TDbConnection::~TDbConnection()
{
    detach();
    for (TDbTransaction* t : m_transactions)
        t->m_db = nullptr;
    for (TDbStatement* s : m_statements)
        s->m_db = nullptr;
}

// Builds the parameter block for attaching or creating. The page size and the forced-writes choice
// take effect only when creating is true; for an existing database setForcedWrites appends its own
// item to the finished block.
QByteArray TDbConnection::buildDpb(const QString& user, const QString& password, bool creating, int pageSize,
                                   bool forcedWrites) const
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    // an item's length is one byte: a longer value would corrupt the whole block
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    if (userBytes.size() > 255)
        throw TDbError(
            QStringLiteral("Nazwa użytkownika bazy danych jest zbyt długa (najwyżej 255 bajtów)."));
    if (passwordBytes.size() > 255)
        throw TDbError(QStringLiteral("Hasło bazy danych jest zbyt długie (najwyżej 255 bajtów)."));
    appendItem(dpb, isc_dpb_user_name, userBytes);
    appendItem(dpb, isc_dpb_password, passwordBytes);
    appendItem(dpb, isc_dpb_lc_ctype, "UTF8");
    if (m_connectTimeout > 0) {
        // the embedded engine ignores it; a server location gets an answer or an error in time
        dpb.append(char(isc_dpb_connect_timeout));
        dpb.append(char(4));
        // Numbers go in with the lowest byte first, whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i)
            dpb.append(char((m_connectTimeout >> (8 * i)) & 0xFF));
    }
    if (creating) {
        dpb.append(char(isc_dpb_sql_dialect));
        dpb.append(char(4));
        dpb.append(char(kSqlDialect));
        // Fills up the four-byte number whose lowest byte, the dialect, was written just before.
        dpb.append(3, '\0');
        appendItem(dpb, isc_dpb_set_db_charset, "UTF8");
        dpb.append(char(isc_dpb_page_size));
        dpb.append(char(4));
        for (int i = 0; i < 4; ++i)
            dpb.append(char((pageSize >> (8 * i)) & 0xFF));
        if (!forcedWrites) {
            dpb.append(char(isc_dpb_force_write));
            dpb.append(char(1));
            dpb.append(char(0));
        }
    }
    return dpb;
}

// An open attachment is given up before the new one is tried, so a failed attempt leaves the
// object detached. A lock folder problem is raised earlier and leaves the old attachment in place.
// Location and credentials are stored only after success.
void TDbConnection::attach(const QString& location, const QString& user, const QString& password)
{
    EnsureFirebirdRoot();
    RequireLockFolder(location);
    detach();
    ISC_STATUS_ARRAY st;
    const QByteArray name = QFile::encodeName(location);
    const QByteArray dpb = buildDpb(user, password, false, 0);
    isc_db_handle h = 0;
    {
        TEngineUse use;
        if (isc_attach_database(st, 0, name.constData(), &h, short(dpb.size()), dpb.constData()))
            h = 0;
    }
    if (!h || failed(st))
        ThrowStatus(st);
    m_handle = h;
    m_location = location;
    m_user = user;
    m_password = password;
}

// Opens a separate attachment with the stored location and credentials of the other object. That
// object must have been attached or created once, but need not be attached now, because detach()
// keeps those values.
void TDbConnection::attachLike(const TDbConnection& other)
{
    attach(other.m_location, other.m_user, other.m_password);
}

// Asks the engine to break off what is running on this attachment; the interrupted call then
// returns with an error, which its own caller handles. The status of the request itself is
// ignored.
void TDbConnection::cancelOperation()
{
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY st;
    isc_db_handle h = m_handle;
    fb_cancel_operation(st, &h, fb_cancel_raise);
}

// The setting is stored in the database by attaching with the item in the block, so a short
// attachment is enough. The local connection only lends its buildDpb; the handle is kept apart
// from it and detached here by hand.
void TDbConnection::setForcedWrites(const QString& location, const QString& user, const QString& password,
                                    bool on)
{
    EnsureFirebirdRoot();
    RequireLockFolder(location);
    TDbConnection c;
    QByteArray dpb = c.buildDpb(user, password, false, 0);
    dpb.append(char(isc_dpb_force_write));
    dpb.append(char(1));
    dpb.append(char(on ? 1 : 0));
    ISC_STATUS_ARRAY st;
    const QByteArray name = QFile::encodeName(location);
    isc_db_handle h = 0;
    {
        TEngineUse use;
        if (isc_attach_database(st, 0, name.constData(), &h, short(dpb.size()), dpb.constData()))
            h = 0;
    }
    if (!h || failed(st))
        ThrowStatus(st);
    isc_detach_database(st, &h);
}

void TDbConnection::create(const QString& location, const QString& user, const QString& password,
                           int pageSize, bool forcedWrites)
{
    EnsureFirebirdRoot();
    RequireLockFolder(location);
    detach();
    ISC_STATUS_ARRAY st;
    const QByteArray name = QFile::encodeName(location);
    const QByteArray dpb = buildDpb(user, password, true, pageSize, forcedWrites);
    isc_db_handle h = 0;
    {
        TEngineUse use;
        if (isc_create_database(st, 0, name.constData(), &h, short(dpb.size()), dpb.constData(), 0))
            h = 0;
    }
    if (!h || failed(st))
        ThrowStatus(st);
    m_handle = h;
    m_location = location;
    m_user = user;
    m_password = password;
}

void TDbConnection::detach()
{
    if (!m_handle)
        return;
    // Order matters: the engine refuses to detach while transactions are active, so statements are
    // dropped first, then transactions rolled back, and only then is the attachment closed.
    // Uncommitted work is lost. Neither loop alters the list it walks, since only the destructors
    // remove entries.
    for (TDbStatement* s : m_statements)
        s->dropHandle();
    for (TDbTransaction* t : m_transactions)
        t->rollbackQuietly();
    ISC_STATUS_ARRAY st;
    isc_db_handle h = m_handle;
    isc_detach_database(st, &h);
    // even a failed detach (a lost server) leaves nothing we could use
    m_handle = 0;
}

// Deletes the database itself, not just the attachment. Statements and transactions are gone even
// if this fails, but the attachment handle is kept in that case, so the connection can still be
// used or detached.
void TDbConnection::drop()
{
    if (!m_handle)
        return;
    for (TDbStatement* s : m_statements)
        s->dropHandle();
    for (TDbTransaction* t : m_transactions)
        t->rollbackQuietly();
    ISC_STATUS_ARRAY st;
    isc_db_handle h = m_handle;
    if (isc_drop_database(st, &h) || failed(st))
        ThrowStatus(st);
    m_handle = 0;
}

// Runs one statement without parameters or results; names with a colon are not translated here.
// The transaction must already be started.
void TDbConnection::executeImmediate(TDbTransaction& tr, const QString& sql)
{
    QString text = sql.trimmed();
    // The semicolon separates statements in scripts and is not part of the SQL the engine accepts.
    // The loop also removes several with blanks between them, as in "; ;".
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    if (text.isEmpty())
        return;
    ISC_STATUS_ARRAY st;
    const QByteArray bytes = text.toUtf8();
    isc_db_handle db = m_handle;
    isc_tr_handle t = tr.m_handle;
    // Counted before the call, so a failed statement raises the count as well.
    ++m_writeCount;
    if (isc_dsql_execute_immediate(st, &db, &t, 0, bytes.constData(), kSqlDialect, nullptr) || failed(st))
        ThrowStatus(st);
}

// ---------------------------------------------------------------- TDbTransaction

TDbTransaction::TDbTransaction(TDbConnection* db, QByteArray tpb) : m_db(db), m_tpb(std::move(tpb))
{
    if (m_db)
        m_db->m_transactions.append(this);
}

TDbTransaction::~TDbTransaction()
{
    rollbackQuietly();
    if (m_db)
        m_db->m_transactions.removeOne(this);
}

void TDbTransaction::setTpb(QByteArray tpb)
{
    // The parameters are read only in start(), so changing them during a transaction would have no
    // effect on it; that is refused instead.
    if (m_handle)
        throw TDbError(QStringLiteral("Transakcja jest aktywna"), 0, 0);
    m_tpb = std::move(tpb);
}

void TDbTransaction::start()
{
    if (!m_db || !m_db->isAttached())
        throw TDbError(QStringLiteral("Brak połączenia z bazą danych"), -904, 0);
    if (m_handle)
        throw TDbError(QStringLiteral("Transakcja jest już aktywna"), 0, 0);
    ISC_STATUS_ARRAY st;
    isc_db_handle db = m_db->m_handle;
    isc_tr_handle h = 0;
    if (isc_start_transaction(st, &h, 1, &db, (unsigned short)m_tpb.size(), m_tpb.constData()) || failed(st))
        ThrowStatus(st);
    m_handle = h;
}

// Does nothing when no transaction is active. On an error the handle is kept, so the caller can
// still roll back; the destructor does so otherwise.
void TDbTransaction::commit()
{
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY st;
    isc_tr_handle h = m_handle;
    if (isc_commit_transaction(st, &h) || failed(st))
        ThrowStatus(st);
    m_handle = 0;
}

void TDbTransaction::rollback()
{
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY st;
    isc_tr_handle h = m_handle;
    if (isc_rollback_transaction(st, &h) || failed(st))
        ThrowStatus(st);
    m_handle = 0;
}

// For destructors and detaching, where nothing may be thrown. It always ends with the handle at 0,
// even if the server could not be told.
void TDbTransaction::rollbackQuietly()
{
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY st;
    isc_tr_handle h = m_handle;
    if (isc_rollback_transaction(st, &h) || failed(st)) {
        // the attachment is gone or the transaction already ended on the server
        isc_tr_handle h2 = m_handle;
        ISC_STATUS_ARRAY st2;
        // Releases the client's side of the transaction without asking the server to end it.
        fb_disconnect_transaction(st2, &h2);
    }
    m_handle = 0;
}

// ---------------------------------------------------------------- TDbStatement

struct TDbStatement::Impl {
    isc_stmt_handle stmt = 0;
    XSQLDA* in = nullptr;
    XSQLDA* out = nullptr;
    QStringList paramOrder; // parameter name of each ?
    QStringList names;      // column names
    QVector<QByteArray> outBuf;
    QVector<short> outInd;
    QVector<QByteArray> inBuf;
    QVector<short> inInd;
    int type = 0;
    // Set when execute() has already placed the single row of a procedure in the output buffers
    // and fetch() has yet to hand it out.
    bool singletonPending = false;
    bool prepared = false;

    ~Impl()
    {
        std::free(in);
        std::free(out);
    }
};

TDbStatement::TDbStatement(TDbConnection* db, TDbTransaction* tr) : m_db(db), m_tr(tr), d(new Impl)
{
    if (m_db)
        m_db->m_statements.append(this);
}

TDbStatement::~TDbStatement()
{
    dropHandle();
    if (m_db)
        m_db->m_statements.removeOne(this);
}

// Releases the statement on the engine and returns to the unprepared state, while SQL and
// parameter values stay. The next execute() therefore prepares again by itself. It uses a status
// vector of its own, so an error the caller is about to throw survives.
void TDbStatement::dropHandle()
{
    if (d->stmt) {
        ISC_STATUS_ARRAY st;
        isc_stmt_handle h = d->stmt;
        isc_dsql_free_statement(st, &h, DSQL_drop);
    }
    d->stmt = 0;
    d->prepared = false;
    d->singletonPending = false;
    m_open = false;
}

void TDbStatement::setSQL(const QString& sql)
{
    dropHandle();
    m_sql = sql;
    m_values.clear();
}

// Replaces each :NAME by ? and records the names in the order of the marks: "A = :id OR B = :id"
// becomes "A = ? OR B = ?" with ID listed twice, because every mark needs its own value. Quoted
// text and comments are copied unchanged, so a colon inside them is not taken for a parameter.
QString TDbStatement::translate(const QString& sql, QStringList* names)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // a literal runs to the matching quote; a doubled quote stays inside it
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing quote j equals n, and the rest of the text is copied as it stands.
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int j = int(sql.indexOf(u'\n', i));
            if (j < 0)
                j = n - 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int j = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            // indexOf finds the asterisk, so one is added to include the slash; an unclosed
            // comment runs to the end of the text.
            j = j < 0 ? n - 1 : j + 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$'))
                ++j;
            if (names)
                names->append(sql.mid(i + 1, j - i - 1).toUpper());
            out += u'?';
            // Steps back by one because the loop's own increment follows; otherwise the character
            // after the name would be lost.
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

QStringList TDbStatement::paramNames() const
{
    QStringList names;
    translate(m_sql, &names);
    names.removeDuplicates();
    return names;
}

// Names are stored in upper case, as translate() lists them, so case does not matter to callers.
// Values stay for later executions until replaced, cleared, or dropped by setSQL().
void TDbStatement::setParam(const QString& name, const QVariant& value)
{
    m_values.insert(name.toUpper(), value);
}
void TDbStatement::setInteger(const QString& name, int value)
{
    setParam(name, QVariant(value));
}
void TDbStatement::setInt64(const QString& name, qint64 value)
{
    setParam(name, QVariant(qlonglong(value)));
}
void TDbStatement::setString(const QString& name, const QString& value)
{
    setParam(name, QVariant(value));
}
void TDbStatement::setDecimal(const QString& name, const TDecimal& value)
{
    setParam(name, QVariant::fromValue(value));
}
void TDbStatement::setDouble(const QString& name, double value)
{
    setParam(name, QVariant(value));
}
void TDbStatement::setNull(const QString& name)
{
    // An invalid QVariant is stored, which binds as NULL. This differs from never setting the
    // parameter, which makes bindParams throw.
    setParam(name, QVariant());
}
void TDbStatement::clearParams()
{
    m_values.clear();
}

void TDbStatement::ensurePrepared()
{
    if (!d->prepared)
        prepare();
}

// Translates and prepares the SQL, then sets up descriptors and row buffers for its columns and
// parameters. Any earlier handle is dropped first. The prepared flag is set last, so after a
// failure on the way the statement still counts as unprepared.
void TDbStatement::prepare()
{
    if (!m_db || !m_db->isAttached())
        throw TDbError(QStringLiteral("Brak połączenia z bazą danych"), -904, 0);
    if (!m_tr || !m_tr->isActive())
        throw TDbError(QStringLiteral("Transakcja nie jest aktywna"), 0, 0);
    dropHandle();
    QStringList order;
    QString text = translate(m_sql, &order).trimmed();
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    d->paramOrder = order;

    ISC_STATUS_ARRAY st;
    isc_db_handle db = m_db->m_handle;
    isc_stmt_handle h = 0;
    if (isc_dsql_allocate_statement(st, &db, &h) || failed(st))
        ThrowStatus(st);
    d->stmt = h;
    std::free(d->out);
    d->out = allocSqlda(20);
    const QByteArray bytes = text.toUtf8();
    isc_tr_handle tr = m_tr->m_handle;
    if (isc_dsql_prepare(st, &tr, &h, 0, bytes.constData(), kSqlDialect, d->out) || failed(st)) {
        dropHandle();
        ThrowStatus(st);
    }
    // The first descriptor has room for 20 columns. For a wider result the engine reports the real
    // number in sqld, and the description is repeated into a descriptor of that size.
    if (d->out->sqld > d->out->sqln) {
        const int n = d->out->sqld;
        std::free(d->out);
        d->out = allocSqlda(n);
        if (isc_dsql_describe(st, &h, 1, d->out) || failed(st)) {
            dropHandle();
            ThrowStatus(st);
        }
    }
    // statement type
    const char item = isc_info_sql_stmt_type;
    char info[16];
    d->type = 0;
    if (!isc_dsql_sql_info(st, &h, 1, &item, sizeof info, info) && info[0] == isc_info_sql_stmt_type) {
        // The answer consists of the item code, a two-byte length and then the value, hence the
        // offsets 1 and 3.
        const short len = short(isc_vax_integer(info + 1, 2));
        d->type = int(isc_vax_integer(info + 3, len));
    }
    // output buffers
    const int nOut = d->out->sqld;
    // Both arrays get their final size before the loop takes addresses inside them; growing them
    // later would leave the descriptor pointing at freed memory.
    d->outBuf.resize(nOut);
    d->outInd.resize(nOut);
    d->names.clear();
    for (int i = 0; i < nOut; ++i) {
        XSQLVAR& v = d->out->sqlvar[i];
        const int t = v.sqltype & ~1;
        int size = v.sqllen;
        if (t == SQL_VARYING)
            size += 2;
        d->outBuf[i] = QByteArray(size + 1, '\0');
        v.sqldata = d->outBuf[i].data();
        v.sqlind = &d->outInd[i];
        // The lowest bit of the type asks the engine to report NULL through the indicator. It is
        // set for every column, so the readers can rely on sqlind.
        v.sqltype = short(t | 1);
        const QString alias = QString::fromUtf8(v.aliasname, v.aliasname_length);
        d->names << (alias.isEmpty() ? QString::fromUtf8(v.sqlname, v.sqlname_length) : alias);
    }
    // input description
    std::free(d->in);
    d->in = allocSqlda(int(order.size()));
    if (!order.isEmpty()) {
        if (isc_dsql_describe_bind(st, &h, 1, d->in) || failed(st)) {
            dropHandle();
            ThrowStatus(st);
        }
        if (d->in->sqld > d->in->sqln) {
            const int n = d->in->sqld;
            std::free(d->in);
            d->in = allocSqlda(n);
            isc_dsql_describe_bind(st, &h, 1, d->in);
        }
    }
    d->prepared = true;
}

// Fills one input slot per mark. The type sent follows the QVariant and replaces the one the
// engine described; the engine converts it to the column's type. The buffers are members because
// the descriptor points into them until the statement has run.
void TDbStatement::bindParams()
{
    const int n = d->in ? d->in->sqld : 0;
    d->inBuf.resize(n);
    d->inInd.resize(n);
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = d->in->sqlvar[i];
        const QString name = i < d->paramOrder.size() ? d->paramOrder.at(i) : QString();
        auto it = m_values.constFind(name);
        if (it == m_values.constEnd())
            throw TDbError(QStringLiteral("Nie podano wartości parametru %1").arg(name), 0, 0);
        const QVariant& val = *it;
        v.sqlind = &d->inInd[i];
        d->inInd[i] = 0;
        QByteArray& buf = d->inBuf[i];
        const int typeId = val.metaType().id();
        if (!val.isValid() || val.isNull()) {
            d->inInd[i] = -1;
            buf = QByteArray(qMax<int>(8, v.sqllen + 2), '\0');
            v.sqltype = short((v.sqltype & ~1) | 1);
        } else if (typeId == QMetaType::Int || typeId == QMetaType::Short || typeId == QMetaType::Bool) {
            const ISC_LONG x = val.toInt();
            buf = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
            v.sqltype = SQL_LONG | 1;
            v.sqllen = sizeof x;
            v.sqlscale = 0;
        } else if (typeId == QMetaType::LongLong || typeId == QMetaType::UInt || typeId == QMetaType::Long) {
            const ISC_INT64 x = val.toLongLong();
            buf = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
            v.sqltype = SQL_INT64 | 1;
            v.sqllen = sizeof x;
            v.sqlscale = 0;
        } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
            const double x = val.toDouble();
            buf = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
            v.sqltype = SQL_DOUBLE | 1;
            v.sqllen = sizeof x;
            v.sqlscale = 0;
        } else if (typeId == qMetaTypeId<TDecimal>()) {
            const TDecimal dec = val.value<TDecimal>();
            const ISC_INT64 x = dec.units;
            buf = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
            v.sqltype = SQL_INT64 | 1;
            v.sqllen = sizeof x;
            // The engine's scale is a negative power of ten: 12.50, held as units 1250 with scale
            // 2, is sent as the integer 1250 with scale -2, without passing through floating
            // point.
            v.sqlscale = short(-dec.scale);
        } else {
            buf = val.toString().toUtf8();
            // The limit applies to UTF-8 bytes, not characters, and keeps the length within the
            // signed 16-bit sqllen.
            if (buf.size() > 32765)
                throw TDbError(QStringLiteral("Wartość parametru %1 jest za długa").arg(name), -303, 0);
            v.sqltype = SQL_TEXT | 1;
            v.sqllen = short(buf.size());
            // For text this field carries the character set, so the engine reads the bytes as
            // UTF-8 before converting them to the column's own set.
            v.sqlsubtype = kCharsetUtf8;
            v.sqlscale = 0;
            buf.append('\0');
        }
        // Taken last, because assigning or appending to the buffer can move its memory.
        v.sqldata = buf.data();
    }
}

void TDbStatement::execute()
{
    // a long operation's window answers between statements and rows; stopped, the
    // caller's transaction or unit of work rolls back what it holds
    JobCheckpoint();
    ensurePrepared();
    // Checked again here, since a statement prepared earlier skips the check in prepare() and its
    // transaction may have ended meanwhile.
    if (!m_tr || !m_tr->isActive())
        throw TDbError(QStringLiteral("Transakcja nie jest aktywna"), 0, 0);
    // A cursor still open from the previous run must be closed before the statement can be
    // executed again.
    close();
    bindParams();
    ISC_STATUS_ARRAY st;
    isc_tr_handle tr = m_tr->m_handle;
    isc_stmt_handle h = d->stmt;
    XSQLDA* in = d->in && d->in->sqld > 0 ? d->in : nullptr;
    if (!isSelect() && m_db)
        ++m_db->m_writeCount;
    // A statement of this type, which includes INSERT with RETURNING, delivers its one row during
    // execution and opens no cursor. The row is written straight to the output buffers, and
    // fetch() then presents it as if it had been read.
    if (d->type == isc_info_sql_stmt_exec_procedure && d->out->sqld > 0) {
        if (isc_dsql_execute2(st, &tr, &h, 1, in, d->out) || failed(st))
            ThrowStatus(st);
        d->singletonPending = true;
        m_open = true;
        return;
    }
    if (isc_dsql_execute(st, &tr, &h, 1, in) || failed(st))
        ThrowStatus(st);
    m_open = isSelect();
}

bool TDbStatement::isSelect() const
{
    return d->type == isc_info_sql_stmt_select || d->type == isc_info_sql_stmt_select_for_upd;
}

// Returns true while a row is in the buffers and false at the end, on repeated calls after the
// end, and for statements without a result. Each row overwrites the one before.
bool TDbStatement::fetch()
{
    if (!m_open)
        return false;
    JobCheckpoint();
    if (d->singletonPending) {
        d->singletonPending = false;
        return true;
    }
    // The single row was handed out by the previous call, and there is no cursor to ask for
    // another.
    if (d->type == isc_info_sql_stmt_exec_procedure) {
        m_open = false;
        return false;
    }
    ISC_STATUS_ARRAY st;
    isc_stmt_handle h = d->stmt;
    const ISC_STATUS rc = isc_dsql_fetch(st, &h, 1, d->out);
    // 100 is the code for no more rows, not an error.
    if (rc == 100) {
        close();
        return false;
    }
    if (rc || failed(st)) {
        const ISC_STATUS_ARRAY& copy = st;
        // close() works with a status vector of its own, so the one describing the fetch error
        // still holds when it is thrown.
        close();
        ThrowStatus(copy);
    }
    return true;
}

// Closes only the cursor; the statement stays prepared and can be executed again.
void TDbStatement::close()
{
    if (m_open && d->stmt && isSelect()) {
        ISC_STATUS_ARRAY st;
        isc_stmt_handle h = d->stmt;
        isc_dsql_free_statement(st, &h, DSQL_close); // an already closed cursor is fine
    }
    m_open = false;
    d->singletonPending = false;
}

int TDbStatement::columnCount() const
{
    return d->prepared && d->out ? d->out->sqld : 0;
}

QString TDbStatement::columnName(int i) const
{
    return d->names.value(i);
}

// Compares without regard to case and returns the first match, so of two columns with the same
// name the later one can be reached only by index.
int TDbStatement::columnIndex(const QString& name) const
{
    for (int i = 0; i < d->names.size(); ++i)
        if (d->names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TColumnKind TDbStatement::columnKind(int i) const
{
    if (!d->out || i < 0 || i >= d->out->sqld)
        return TColumnKind::Unknown;
    const XSQLVAR& v = d->out->sqlvar[i];
    switch (v.sqltype & ~1) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // NUMERIC and DECIMAL columns arrive as integers with a negative scale, so the scale
        // decides: a scale of -2 is Decimal, 0 is Integer.
        return v.sqlscale < 0 ? TColumnKind::Decimal : TColumnKind::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return TColumnKind::Decimal;
    case SQL_TEXT:
    case SQL_VARYING:
        return TColumnKind::Text;
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return TColumnKind::DateTime;
    case SQL_BLOB:
        return TColumnKind::Blob;
    default:
        return TColumnKind::Unknown;
    }
}

// Reads a text blob segment by segment. The row holds only the blob's identifier, so the
// transaction that fetched it must still be active here.
static QVariant readBlob(TDbConnection* db, TDbTransaction* tr, ISC_QUAD id)
{
    ISC_STATUS_ARRAY st;
    isc_db_handle dbh = *db->handlePtr();
    isc_tr_handle trh = *tr->handlePtr();
    isc_blob_handle bh = 0;
    if (isc_open_blob2(st, &dbh, &trh, &bh, &id, 0, nullptr) || failed(st))
        ThrowStatus(st);
    QByteArray data;
    char seg[8192];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS rc = isc_get_segment(st, &bh, &got, sizeof seg, seg);
        // isc_segment says that the buffer was too small for the segment and the rest follows with
        // the next call, so reading goes on.
        if (rc && rc != isc_segment)
            break;
        data.append(seg, got);
    }
    isc_close_blob(st, &bh);
    // Decoded only when complete, since a character of several bytes may be split between two
    // reads.
    return QString::fromUtf8(data);
}

// Gives an invalid QVariant for NULL and for an index out of range alike. Scaled numbers come back
// as double, so 1250 with scale -2 gives 12.5.
QVariant TDbStatement::value(int i) const
{
    if (!d->out || i < 0 || i >= d->out->sqld)
        return QVariant();
    const XSQLVAR& v = d->out->sqlvar[i];
    if (*v.sqlind < 0)
        return QVariant();
    const char* p = v.sqldata;
    auto scaled = [&](qint64 x) -> QVariant {
        if (v.sqlscale >= 0)
            return v.sqlscale == 0 ? QVariant(x) : QVariant(double(x) * std::pow(10.0, v.sqlscale));
        return QVariant(double(x) / std::pow(10.0, -v.sqlscale));
    };
    switch (v.sqltype & ~1) {
    case SQL_SHORT: {
        short x;
        // The bytes are copied out because the character buffer gives no promise of alignment for
        // the number's type.
        std::memcpy(&x, p, sizeof x);
        return v.sqlscale == 0 ? QVariant(int(x)) : scaled(x);
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, p, sizeof x);
        return v.sqlscale == 0 ? QVariant(int(x)) : scaled(x);
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, p, sizeof x);
        return v.sqlscale == 0 ? QVariant(qlonglong(x)) : scaled(x);
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, p, sizeof x);
        return double(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    case SQL_TEXT: {
        int len = v.sqllen;
        while (len > 0 && p[len - 1] == ' ')
            --len; // CHAR columns come padded with blanks
        return QString::fromUtf8(p, len);
    }
    case SQL_VARYING: {
        unsigned short len;
        std::memcpy(&len, p, 2);
        return QString::fromUtf8(p + 2, len);
    }
    case SQL_TYPE_DATE: {
        struct tm t {
        };
        isc_decode_sql_date(reinterpret_cast<const ISC_DATE*>(p), &t);
        // struct tm counts years from 1900 and months from 0, whereas QDate expects the full year
        // and months from 1.
        return QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    }
    case SQL_TIMESTAMP: {
        struct tm t {
        };
        isc_decode_timestamp(reinterpret_cast<const ISC_TIMESTAMP*>(p), &t);
        // struct tm holds whole seconds, so fractions of a second are not returned.
        return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                         QTime(t.tm_hour, t.tm_min, t.tm_sec));
    }
    case SQL_TYPE_TIME: {
        struct tm t {
        };
        isc_decode_sql_time(reinterpret_cast<const ISC_TIME*>(p), &t);
        return QTime(t.tm_hour, t.tm_min, t.tm_sec);
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        return readBlob(m_db, m_tr, id);
    }
    default:
        return QVariant();
    }
}

// Reads a plain 16-bit or 32-bit column directly, without building a QVariant; other types go
// through value(). NULL and an index out of range both give 0, so a caller that must tell them
// from a stored 0 has to use value().
int TDbStatement::integer(int i) const
{
    if (!d->out || i < 0 || i >= d->out->sqld)
        return 0;
    const XSQLVAR& v = d->out->sqlvar[i];
    if (*v.sqlind < 0)
        return 0;
    if (v.sqlscale == 0) {
        switch (v.sqltype & ~1) {
        case SQL_SHORT: {
            short x;
            std::memcpy(&x, v.sqldata, sizeof x);
            return x;
        }
        case SQL_LONG: {
            ISC_LONG x;
            std::memcpy(&x, v.sqldata, sizeof x);
            return int(x);
        }
        default:
            break;
        }
    }
    return value(i).toInt();
}

// Returns a view into the row buffer without copying. It holds only until the next fetch,
// execution or preparation overwrites or frees that buffer. Columns that are not CHAR or VARCHAR
// give an empty view, as NULL does.
QByteArrayView TDbStatement::textBytes(int i) const
{
    if (!d->out || i < 0 || i >= d->out->sqld)
        return {};
    const XSQLVAR& v = d->out->sqlvar[i];
    if (*v.sqlind < 0)
        return {};
    const char* p = v.sqldata;
    switch (v.sqltype & ~1) {
    case SQL_VARYING: {
        unsigned short len;
        std::memcpy(&len, p, 2);
        return QByteArrayView(p + 2, len);
    }
    case SQL_TEXT: {
        qsizetype len = v.sqllen;
        while (len > 0 && p[len - 1] == ' ')
            --len; // CHAR columns come padded with blanks
        return QByteArrayView(p, len);
    }
    default:
        return {};
    }
}

// Text is decoded straight from the row buffer, other types are converted through value(). NULL
// gives an empty string.
QString TDbStatement::text(int i) const
{
    if (columnKind(i) == TColumnKind::Text)
        return QString::fromUtf8(textBytes(i));
    return value(i).toString();
}

QVariant TDbStatement::value(const QString& name) const
{
    const int i = columnIndex(name);
    // Unlike the overload by index, which answers a bad index with an invalid value, an unknown
    // name throws, so it cannot be mistaken for NULL.
    if (i < 0)
        throw TDbError(QStringLiteral("Nieznana kolumna %1").arg(name), 0, 0);
    return value(i);
}

// Asks the engine for the counts of the last execution and adds the updated, deleted and inserted
// rows; the count of rows read is left out. An update that changes three rows gives 3. Without a
// statement handle, or when the request fails, the result is 0.
int TDbStatement::rowsAffected() const
{
    if (!d->stmt)
        return 0;
    ISC_STATUS_ARRAY st;
    isc_stmt_handle h = d->stmt;
    const char item = isc_info_sql_records;
    char buf[64];
    if (isc_dsql_sql_info(st, &h, 1, &item, sizeof buf, buf) || buf[0] != isc_info_sql_records)
        return 0;
    int total = 0;
    // Skips the item code and the two-byte total length. What follows are entries of a code byte,
    // a two-byte length and a count, closed by isc_info_end.
    const char* p = buf + 3;
    while (*p != isc_info_end && p < buf + sizeof buf - 3) {
        const char code = *p++;
        const short len = short(isc_vax_integer(p, 2));
        p += 2;
        const int count = int(isc_vax_integer(p, len));
        p += len;
        if (code == isc_info_req_update_count || code == isc_info_req_delete_count ||
            code == isc_info_req_insert_count)
            total += count;
    }
    return total;
}
