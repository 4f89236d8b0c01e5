/*
 * Raises an older database step by step to the level the program needs, then adds indexes that
 * only speed up reading. One routine, runCheck, carries out each step from a small description: it
 * reads the stored level, compares it with the step's threshold, asks the administrator, runs a
 * script file or the built-in VAT step, and reports the outcome to the user and the log. The
 * thresholds rise from step to step, so CheckUpgrades calls the steps in order and stops at the
 * first one that fails. Reading the level, the VAT step and the index creation go through
 * RunUnitOfWork, which retries lock conflicts, while the scripts go through
 * TmyDataBase::RunScript.
 */
#include "Upgrade.h"
#include "DataBase.h"
#include "ErrorLog.h"
#include "Messenger.h"
#include "SqlScript.h"

namespace
{

struct Check {
    const char* version;    // "1.0.2"
    // A database at level 4 passes the steps with thresholds 1 and 3 and is upgraded by those with
    // 4 and 5. A missing row reads as -1, below every threshold used here, so such a database
    // begins with the first step.
    int threshold;          // upgrade needed when the level is at most this
    int prefix;             // first digit of the log codes
    // Serves both readings of a step, the one before the upgrade and the one that checks a
    // script's result.
    qint64 readErrorCode;   // the level could not be read
    const char* scriptFile; // null: the built-in VAT step
};

// Level read in the ad-hoc transaction: -1 when the row is missing; false on an error.
bool readLevel(TmyDataBase& db, int* level, qint64 errorCode)
{
    // Each call opens a new read-committed transaction, so the reading after a script sees what
    // has been committed by then. The function assigns *level on every run, so a retry leaves no
    // value of an earlier run behind. After a failure *level means nothing: callers test the
    // return value first.
    const TWorkResult done = RunUnitOfWork(db, TUnitRole::AdHoc, errorCode, [&](TUnit& u) {
        // The double quotes delimit a string in Firebird's SQL dialect 1; in dialect 3 the same
        // text would name a column.
        TDbStatement& q =
            u.execute(QStringLiteral("SELECT IVALUE FROM SYSTEMPARAMS WHERE ID=\"DBUPDATEDTO\""));
        *level = q.fetch() ? q.value(0).toInt() : -1;
    });
    return done.ok();
}

// The rest is padded to nine digits behind the step's prefix: code(2, 1090) gives "[2000001090]"
// and two spaces.
QString code(int prefix, int rest)
{
    return u'[' + QString::number(prefix) + QString::number(rest).rightJustified(9, u'0') +
           QStringLiteral("]  ");
}

// The 1.0.4 step: VAT rates 0, 5, 8, 23 and level 4, one transaction.
bool addVatRates(TmyDataBase& db)
{
    const TStatementTemplate* t = db.statementTemplate(QStringLiteral("DBFUDictionary"));
    // The rates and the new level stand or fall together. If any insert fails, the level is rolled
    // back with the rates, and the step can run again later without doubling them.
    const TWorkResult done = RunUnitOfWork(db, TUnitRole::Write, 211804, [&](TUnit& u) {
        // One statement serves all four inserts, so every parameter is set again before each
        // execute. The unit owns it and frees it when the run ends.
        TDbStatement& q = u.statement(t->InsertSQL);
        for (int rate : {0, 5, 8, 23}) {
            const int key = db.GetKey(TKeyFamily::DictionaryEntries);
            // Throwing is what makes the unit roll back; a plain return here would commit the
            // rates inserted so far.
            if (key == -1)
                throw TDbError(QStringLiteral("Nie udało się pobrać nowego klucza dla słowników"));
            q.setInteger(QStringLiteral("IDDICTIONARY"), key);
            q.setString(QStringLiteral("IDTYPE"), QStringLiteral("VATST"));
            q.setString(QStringLiteral("DESCRIPTION"), QString::number(rate));
            q.setString(QStringLiteral("ADDITIONAL1"), QString());
            q.setString(QStringLiteral("ADDITIONAL2"), QString());
            q.execute();
        }
        u.execute(QStringLiteral("UPDATE SYSTEMPARAMS SET IVALUE=4 WHERE ID=\"DBUPDATEDTO\""));
    });
    return done.ok();
}

bool runCheck(TmyDataBase& db, bool admin, const Check& c)
{
    const QString version = QLatin1String(c.version);
    int level = -1;
    if (!readLevel(db, &level, c.readErrorCode))
        return false;
    // The level is tested before the user's rights, so once the database is up to date nobody is
    // stopped or asked.
    if (level > c.threshold)
        return true;
    if (!admin) {
        ShowInfo(QStringLiteral("Uwaga"),
                 QStringLiteral(
                     "Baza danych na której pracuje program nie została jeszcze zaktualizowana do wersji ") +
                     version +
                     QStringLiteral(". Operację tą może wykonać tylko administrator logując się do programu "
                                    "(użytkownik: \"admin\"). Program zostanie zamknięty."));
        WriteErrorLog(code(c.prefix, 1090) +
                      QStringLiteral("Baza moze byc zaktualizowana tylko przez administratora."));
        return false;
    }
    if (!Ask(QStringLiteral(
                 "Baza danych na której pracuje program nie została jeszcze zaktualizowana do wersji ") +
                 version +
                 QStringLiteral(
                     ". Czy zaktualizować ją teraz? Podczas aktualizacji bazy upewnij się, że żaden z "
                     "użytkowników nie pracuje z programe Plenmark. Czy kontynuować aktualizację?"),
             QStringLiteral("Uwaga"))) {
        ShowInfo(
            QStringLiteral("Informacja"),
            QStringLiteral("Baza danych nie została zaktualizowana. Ta wersja programu nie może pracować z "
                           "niezaktualizowaną bazą. Program zostanie zamknięty."));
        WriteErrorLog(code(c.prefix, 1091) +
                      QStringLiteral("Administrator nie wyrazil zgody na zaktualizowanie bazy."));
        return false;
    }
    WriteErrorLog(code(c.prefix, 1935) + QStringLiteral("Start aktualizacji do wersji ") + version + u'.');
    bool ok;
    if (c.scriptFile) {
        QStringList lines;
        // A script that cannot be loaded ends the step before anything in the database is changed,
        // with its own report in place of the general failure message below.
        if (!LoadScriptLines(ScriptFilePath(QLatin1String(c.scriptFile)), &lines)) {
            ReportError(QStringLiteral("Wystąpił błąd podczas wczytywania skryptów SQL."), 142053);
            return false;
        }
        ok = db.RunScript(lines);
        // the script sets the level itself; one that ran without reaching it (a
        // damaged file deciphers to text without statements) did not upgrade
        int after = -1;
        // Passing this step's threshold is enough: for 1.0.5, with threshold 4, a level of 5 or
        // more counts as done. A level that cannot be read again counts as a failed upgrade.
        if (ok && (!readLevel(db, &after, c.readErrorCode) || after <= c.threshold))
            ok = false;
    } else {
        ok = addVatRates(db);
    }
    if (ok) {
        ShowInfo(QStringLiteral("Informacja"),
                 QStringLiteral("Baza danych została zaktualizowana poprawnie do wersji ") + version + u'.');
        WriteErrorLog(code(c.prefix, 1941) + QStringLiteral("Aktualizacja zakonczona sukcesem."));
        return true;
    }
    ShowInfo(QStringLiteral("Błąd"),
             QStringLiteral("Aktualizacja bazy zakończyła się niepowodzeniem. Program zostanie zamknięty."));
    WriteErrorLog(code(c.prefix, 1936) + QStringLiteral("Aktualizacja nie powiodla sie."));
    return false;
}

// Indexes that only make reading faster. Every database gets them at log-in, with no
// question and no level of their own: a database without one works the same, only
// slower. One that cannot be made now (another workstation holds the table) is logged
// and tried again at the next log-in.
struct TuningIndex {
    // Written in capitals because Firebird stores unquoted names that way and the look-up in
    // RDB$INDICES compares exactly; a lower-case entry would never be found and would be created
    // again at each log-in.
    const char* name;
    const char* definition;
};
constexpr TuningIndex kTuningIndexes[] = {
    {"IX_RESERVATIONS_STUFF_TO", "RESERVATIONS (IDDICSTUFF, DATETO)"},
};

void addTuningIndexes(TmyDataBase& db)
{
    for (const TuningIndex& index : kTuningIndexes) {
        TUnitOptions options;
        options.role = TUnitRole::AdHoc;
        options.report = false;
        // Each index has a unit of its own, so one that fails does not undo another. When the
        // index exists, the early return simply commits a transaction that changed nothing.
        const TWorkResult done = RunUnitOfWork(db, options, [&](TUnit& u) {
            TDbStatement& q =
                u.statement(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :NAME"));
            q.setString(QStringLiteral("NAME"), QLatin1String(index.name));
            q.execute();
            if (q.fetch() && q.value(0).toInt() > 0)
                return;
            // Names and column lists cannot be passed as SQL parameters, so they are joined into
            // the text; they come only from the constant table above.
            u.execute(QStringLiteral("CREATE INDEX ") + QLatin1String(index.name) + QStringLiteral(" ON ") +
                      QLatin1String(index.definition));
        });
        if (!done)
            WriteErrorLog(QStringLiteral("[0000272061]  Nie utworzono indeksu ") + QLatin1String(index.name) +
                          QStringLiteral(": ") + done.error.message());
    }
}

} // namespace

bool CheckUpgrade102(TmyDataBase& db, bool admin)
{
    return runCheck(db, admin, {"1.0.2", 1, 2, 131904, "fb_update102.dat"});
}

bool CheckUpgrade104(TmyDataBase& db, bool admin)
{
    // The null script file is what sends runCheck to addVatRates.
    return runCheck(db, admin, {"1.0.4", 3, 4, 131904, nullptr});
}

bool CheckUpgrade105(TmyDataBase& db, bool admin)
{
    return runCheck(db, admin, {"1.0.5", 4, 5, 272051, "fb_update105.dat"});
}

bool CheckUpgrade106(TmyDataBase& db, bool admin)
{
    return runCheck(db, admin, {"1.0.6", 5, 6, 272052, "fb_update106.dat"});
}

bool CheckUpgrades(TmyDataBase& db, bool admin)
{
    // The && chain keeps the order: a later step is not even looked at until the earlier ones
    // returned true.
    if (!(CheckUpgrade102(db, admin) && CheckUpgrade104(db, admin) && CheckUpgrade105(db, admin) &&
          CheckUpgrade106(db, admin)))
        return false;
    // Reached only at the full level. Its outcome does not affect the result, so a missing index
    // never keeps anyone from logging in.
    addTuningIndexes(db);
    return true;
}
