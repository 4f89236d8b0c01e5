#pragma once
// TmyDataBase: the organizer's one data module. It owns the attachment, the four
// transactions with fixed roles, the catalogue of list datasets with their slots for
// filters and sort, the statement templates, key allocation and the shared reminder
// notes. Writes run as units of work (UnitOfWork.h) with statements of their own.
#include "DataSet.h"
#include "Domain.h"
#include "FbClient.h"
#include "UnitOfWork.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

// The insert, update and delete statements of one table (named parameters).
struct TStatementTemplate {
    QString InsertSQL;
    QString UpdateSQL;
    QString DeleteSQL;
};

// One list whose query has slot lines for filters and the sort.
struct TSlottedList {
    TDataSet* dataSet = nullptr;
    QList<int> filterLines;         // line numbers of the filter slots
    int sortLine = -1;              // the sort column list (-1: none)
    int directionLine = -1;         // "ASC" / "DESC" (-1: none)
    bool orderByInSortLine = false; // the tree: the sort line is a whole ORDER BY clause
    QString orderBySuffix;          // the tree: ",P.IDPROJECT"
    QString defaultSort;            // empty: no sort by default
    // The sort columns that hold text (upper case): they sort with the Polish collation.
    // Learnt from the query's result columns when a sort is first written, unless given.
    QStringList textColumns;
    bool textColumnsKnown = false;
    // sort state
    QStringList filters; // one per filter line, each empty or "AND ..."
    QString sortColumns;
    bool ascending = true;
};

struct TGlobalNote {
    QString date;     // up to 10 characters
    QString note;     // up to 255
    QString reserved; // up to 10
};

class TmyDataBase
{
public:
    // The longest a unit of work waits for another workstation in all (its retry
    // policy's total time), and the lock time-out of a transaction outside the units.
    static constexpr int kLockTimeoutSeconds = 30;
    // The lock time-out of the units' two transactions: a statement waits this long
    // for another transaction's lock (and goes on as soon as that one ends), then
    // fails; its unit of work rolls back, pauses with the window answering and the
    // user able to stop (TLockWaitHook), and runs again. The server ends a one-second
    // wait after half a second to two seconds, so the runs before the hook wants to hear
    // of a wait do not wait at all (TLockWaitHook::hearWithinMs).
    static constexpr int kLockWaitStepSeconds = 1;
    static constexpr int kGlobalNoteCount = 30;

    TmyDataBase();
    ~TmyDataBase();
    TmyDataBase(const TmyDataBase&) = delete;
    TmyDataBase& operator=(const TmyDataBase&) = delete;

    // --- connection
    bool OpenDatabase(const QString& location, const QString& user, const QString& password);
    void CloseDatabase();
    bool Connected() const { return DataBase.isAttached(); }
    QString Location() const { return DataBase.location(); }

    TDbConnection DataBase;
    // The lists' transaction stays open; each of the others lasts one unit of work or one key.
    TDbTransaction FBTransaction;        // read, nowait, read committed, record versions
    TDbTransaction DBFTransaction;       // concurrency, write, wait: units of role Write
    TDbTransaction DBFMySqlTransaction;  // write, wait, read committed, record versions: role AdHoc
    TDbTransaction DBFGetKeyTransaction; // write, wait, read committed, record versions: keys
    // Statements on the transactions for a caller that runs its own transaction (tests,
    // tools); the organizer's writes make theirs in their unit of work.
    TDbStatement mySQL;               // on DBFMySqlTransaction
    TDbStatement DBFWorkingSQL;       // on DBFTransaction
    TDbStatement DBFWorkingSelectSQL; // on DBFTransaction, read only
    TDataSet DBFGetKey;               // SELECT NEWKEY FROM GET_KEY(:GENTYPE);

    // --- units of work
    // The lock time-out of the three writing transactions, kLockWaitStepSeconds unless
    // set; refused while one of them is active.
    void SetLockTimeout(int seconds);
    int LockTimeout() const { return m_lockTimeout; }
    TRetryPolicy UnitRetry;                            // how a unit meets a lock conflict
    bool UnitRunning() const { return m_unitRunning; } // a unit of work is running now

    // --- the dataset catalogue
    // Every list dataset by name (DBFEmployees, DBFNotes, ...); null for an unknown name.
    TDataSet* dataSet(const QString& name) const;
    // Gives a list its query text (the subsystem that shows the list supplies it) and returns it.
    TDataSet* RegisterListQuery(const QString& name, const QString& sqlText);
    QStringList DataSetNames() const;
    // The list of one dictionary kind (DBFUnits for "UNITN", ...); null for other kinds.
    TDataSet* dictionaryList(const QString& kind) const;
    // Opens DBFDictionary for one kind (all columns, ordered by DESCRIPTION). Code 36.
    bool OpenDictionary(const QString& kind);
    // Opens a list dataset; errors reported with the given code. False on failure.
    bool OpenList(TDataSet* ds, qint64 errorCode);

    // --- slotted lists and the sort state
    TSlottedList* slottedList(const QString& name);
    void SetFilterLine(const QString& list, int index, const QString& condition); // index 0.. in its slots
    void ClearFilters(const QString& list);
    void SetSort(const QString& list, const QString& columns, bool ascending);
    // Closes the list, writes the slot lines from the sort state and opens it; the
    // caller set its parameters before. Errors reported with the list's code.
    bool OpenSlottedList(const QString& list, qint64 errorCode);
    // The same query streamed: every row goes to fn as it is fetched and none is kept.
    // False (reported with the code) when the query failed.
    bool ReadSlottedList(const QString& list, qint64 errorCode,
                         const std::function<void(const TDbStatement&)>& fn);
    // Writes the slot lines only (what OpenSlottedList does before opening).
    void WriteSlots(TSlottedList& list);
    void ResetSortDefaults();

    // --- statement templates
    const TStatementTemplate* statementTemplate(const QString& name) const; // DBFUProjects, ...
    void RegisterTemplate(const QString& name, const TStatementTemplate& t);

    // --- operations
    int GetKey(TKeyFamily family); // -1 on failure (reported, code 79001)
    // Whether a row with the key exists; no value when the database could not say
    // (reported with the caller's site code).
    std::optional<bool> RecordExists(const QString& table, const QString& keyColumn, const QVariant& key,
                                     qint64 siteCode);
    bool ReopenDataset(TDataSet* ds);
    bool LocateByNumber(TDataSet* ds, const QString& column, qint64 value);
    bool LocateByText(TDataSet* ds, const QString& column, const QString& text);
    bool LoadGlobalNotes();
    bool SaveGlobalNotes();
    QString GetEmailDefinition(int kindKey);
    void FillOrderNumbers(QStringList* list);
    void FillVatRates(QStringList* list);
    // Runs an upgrade script's lines, each statement in DBFMySqlTransaction.
    bool RunScript(const QStringList& lines);

    std::array<TGlobalNote, kGlobalNoteCount> GlobalNotes; // slots 1..30 at indexes 0..29

    // The display conversions by column name that every list gets when it opens.
    static void AttachDisplayConversions(TDataSet& ds);

private:
    friend class TUnitRun;
    void buildCatalogue();
    QString collatedSortColumns(TSlottedList& list);
    TDataSet* addDataSet(const QString& name, const QString& sql = QString());
    void addSlotted(const QString& name, QList<int> filters, int sortLine, int dirLine,
                    const QString& defaultSort);
    std::vector<std::unique_ptr<TDataSet>> m_owned;
    QHash<QString, TDataSet*> m_dataSets;
    QHash<QString, QString> m_dictionaryLists; // kind -> list name
    QHash<QString, TSlottedList> m_slotted;
    QHash<QString, TStatementTemplate> m_templates;
    int m_lockTimeout = kLockWaitStepSeconds;
    bool m_unitRunning = false;
};

// Starts a transaction and rolls it back unless commit() was called: for a caller
// that runs its own transaction (tests, tools). The organizer's writes use
// RunUnitOfWork, which also retries lock conflicts.
class TTransactionGuard
{
public:
    // A transaction that is already active belongs to someone else's work: starting
    // over it is refused with TDbError and that work is left untouched.
    explicit TTransactionGuard(TDbTransaction& tr) : m_tr(tr)
    {
        if (m_tr.isActive())
            throw TDbError(QStringLiteral("Transakcja jest już w użyciu przez inną operację"), 0, 0);
        m_tr.start();
    }
    ~TTransactionGuard() { m_tr.rollbackQuietly(); }
    void commit() { m_tr.commit(); }

private:
    TDbTransaction& m_tr;
};
