#pragma once
// A thin wrapper over the Firebird client library (the ISC C API): one attachment,
// transactions with their parameter blocks, and statements with :NAME parameters.
// Every failure is raised as TDbError.
#include "DbError.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class TDbTransaction;
class TDbStatement;

// A decimal number as units and a count of decimal places (12.34 = {1234, 2}).
struct TDecimal {
    qint64 units = 0;
    int scale = 0;
    // Accepts "12", "-12.5", "12,50" (the Polish decimal comma); false on anything else.
    static bool parse(const QString& text, TDecimal* out);
    double toDouble() const;
    QString toString() const;
};
Q_DECLARE_METATYPE(TDecimal)
// Moved by memcpy when QVariant arrays grow (an integer and a count).
Q_DECLARE_TYPEINFO(TDecimal, Q_RELOCATABLE_TYPE);

// The SQL dialect every statement is written for (double quotes are string literals).
constexpr int kSqlDialect = 1;

class TDbConnection
{
public:
    // How long attaching to (or creating on) a server waits for the server to answer.
    // Without it the client library waits for its ConnectionTimeout (180 s by default)
    // on a host that accepts the connection and never answers, and the window freezes.
    static constexpr int kConnectTimeoutSeconds = 15;
    // The time-out of the connections made from now on (tests shorten it); 0: the
    // client library's own.
    static void setDefaultConnectTimeout(int seconds);
    static int defaultConnectTimeout();

    TDbConnection();
    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    // location: a local file (embedded engine) or host:/path on a server.
    void attach(const QString& location, const QString& user, const QString& password);
    // A second attachment of this workstation to the database `other` is attached to,
    // with its credentials (kept in memory only, never written): a long read on a
    // thread of its own uses one, as an attachment serves one thread at a time.
    void attachLike(const TDbConnection& other);
    // Asks the server to give up the statement running on this attachment (from another
    // thread than the one running it); the statement then fails. No-op when detached.
    void cancelOperation();
    // Attaches once as the owner to switch the synchronous writes of the database on or off.
    static void setForcedWrites(const QString& location, const QString& user, const QString& password,
                                bool on);
    // Creates the database file (dialect 1, DEFAULT CHARACTER SET UTF8) and stays attached.
    // forcedWrites false (tests' throw-away databases only) skips the disk sync per commit.
    void create(const QString& location, const QString& user, const QString& password, int pageSize = 8192,
                bool forcedWrites = true);
    // Rolls back what is still open, drops the prepared statements, detaches. Errors are
    // swallowed: the attachment counts as closed afterwards in any case.
    void detach();
    // Deletes the attached database (its file) and ends the attachment.
    void drop();
    bool isAttached() const { return m_handle != 0; }
    QString location() const { return m_location; }
    void setConnectTimeout(int seconds) { m_connectTimeout = qMax(0, seconds); }
    int connectTimeout() const { return m_connectTimeout; }

    // Runs one statement without parameters (DDL, script lines) in the transaction.
    void executeImmediate(TDbTransaction& tr, const QString& sql);

    unsigned int* handlePtr() { return &m_handle; }

    // Statements other than selects run on this attachment so far (inserts, updates,
    // deletes, procedures, DDL), failed ones included: what was read before the count
    // last moved may be out of date because of this workstation.
    quint64 writeCount() const { return m_writeCount; }

private:
    friend class TDbTransaction;
    friend class TDbStatement;
    QByteArray buildDpb(const QString& user, const QString& password, bool creating, int pageSize,
                        bool forcedWrites = true) const;

    unsigned int m_handle = 0;
    QString m_location;
    QString m_user;
    QString m_password;
    int m_connectTimeout;
    QList<TDbTransaction*> m_transactions;
    QList<TDbStatement*> m_statements;
    quint64 m_writeCount = 0;
};

// Transaction parameter blocks of the data module's roles. Every read committed
// block reads with record versions: a reader takes the last committed version of a
// row another workstation is changing instead of waiting for that change to end.
// Only writers wait, and at most their lock time-out.
namespace Tpb
{
QByteArray readCommittedRead(); // read, nowait, read committed, record versions: the lists
// A lock time-out of 0 seconds: nowait, a locked row fails the statement at once.
QByteArray serverDefaults(int lockTimeoutSeconds); // concurrency, write, wait + lock time-out
// write, wait, read committed, record versions + lock time-out
QByteArray readCommittedWrite(int lockTimeoutSeconds);
} // namespace Tpb

class TDbTransaction
{
public:
    TDbTransaction(TDbConnection* db, QByteArray tpb);
    ~TDbTransaction();
    TDbTransaction(const TDbTransaction&) = delete;
    TDbTransaction& operator=(const TDbTransaction&) = delete;

    // A new parameter block takes effect at the next start(); refused while active.
    void setTpb(QByteArray tpb);
    QByteArray tpb() const { return m_tpb; }

    void start();
    void commit();
    void rollback();
    // Rolls back when active and ignores errors (cleanup after a failure).
    void rollbackQuietly();
    bool isActive() const { return m_handle != 0; }
    TDbConnection* connection() const { return m_db; }
    unsigned int* handlePtr() { return &m_handle; }

private:
    friend class TDbConnection;
    friend class TDbStatement;
    TDbConnection* m_db;
    QByteArray m_tpb;
    unsigned int m_handle = 0;
};

// A statement with named parameters. ":NAME" (outside string literals and comments)
// becomes a positional parameter when the statement is prepared; one name may occur
// several times. Values are kept by name and bound with their own type.
// What kind of value a result column holds.
enum class TColumnKind {
    Unknown = 0,
    Integer = 1, // integer types of scale 0
    Decimal = 2, // scaled integers and floating point
    Text = 3,
    DateTime = 4,
    Blob = 5,
};

class TDbStatement
{
public:
    TDbStatement(TDbConnection* db, TDbTransaction* tr);
    ~TDbStatement();
    TDbStatement(const TDbStatement&) = delete;
    TDbStatement& operator=(const TDbStatement&) = delete;

    void setTransaction(TDbTransaction* tr) { m_tr = tr; }
    TDbTransaction* transaction() const { return m_tr; }

    // Replaces the text (and forgets the preparation and the values).
    void setSQL(const QString& sql);
    QString sql() const { return m_sql; }
    QStringList paramNames() const; // in order of first occurrence, upper case

    void setInteger(const QString& name, int value);
    void setInt64(const QString& name, qint64 value);
    void setString(const QString& name, const QString& value);
    void setDecimal(const QString& name, const TDecimal& value);
    void setDouble(const QString& name, double value);
    void setNull(const QString& name);
    // int, qlonglong, double, QString, TDecimal or a null/invalid variant
    void setParam(const QString& name, const QVariant& value);
    void clearParams();

    void prepare();
    // Executes; a select leaves an open cursor that fetch() walks.
    void execute();
    bool fetch(); // false at the end of the rows
    void close(); // closes the cursor, keeps the preparation
    bool isOpen() const { return m_open; }
    bool isSelect() const;

    int columnCount() const;
    QString columnName(int i) const;            // the alias when one is given
    int columnIndex(const QString& name) const; // -1 when unknown
    TColumnKind columnKind(int i) const;
    QVariant value(int i) const;
    QVariant value(const QString& name) const;
    // Typed reads of the current row for callers that convert many rows: no variant in
    // between. A null reads as 0 or as the empty text.
    int integer(int i) const;
    QString text(int i) const;
    // The UTF-8 bytes of a text column as fetched (CHAR without its padding blanks),
    // valid until the next fetch; empty for a null or another kind of column.
    QByteArrayView textBytes(int i) const;
    int rowsAffected() const;

    // Translation of :NAME to ? (exposed for tests)
    static QString translate(const QString& sql, QStringList* names);

private:
    struct Impl;
    void ensurePrepared();
    void bindParams();
    void dropHandle();
    friend class TDbConnection;
    TDbConnection* m_db;
    TDbTransaction* m_tr;
    QString m_sql;
    QHash<QString, QVariant> m_values;
    bool m_open = false;
    std::unique_ptr<Impl> d;
};

// The end of the embedded engine. The client library starts it at the first attachment
// and would shut it down by itself: on SIGTERM/SIGINT from a thread of its own, and at
// exit() from an exit handler. A program that ends itself on these signals
// (TTermSignals) keeps them: its handlers are put back after every attachment and a
// shut-down the library starts for a signal is refused. The engine is then shut down
// once, from the main thread: by ShutdownEngine() after the event loop, or, when
// exit() is called elsewhere (Qt does when the display goes away), by an exit handler
// that runs before the library's own, after `work` (the program's own ending).
// Called from the main thread before the first attachment; an empty work clears it.
void SetEngineExitWork(std::function<void()> work);
// Shuts the engine down (at most once, only from the thread that set the exit work,
// or from any thread when none was set); true when it is down, or was never started.
// When it cannot finish in time the process ends at once with status 1: nothing
// of the library may run after a half-done shut-down.
bool ShutdownEngine();
// How many times the engine was shut down in this process (0 or 1).
int EngineShutdowns();

// Raises a TDbError built from a status vector (the ISC_STATUS array).
[[noreturn]] void ThrowStatus(const intptr_t* status, const QString& context = QString());
