/*
 * Creates a Firebird database from script lines, or opens an existing one, and stores the
 * connection settings once that has worked. AdvancedCreate and OpenExisting share one path: check
 * the fields, try the database, explain a failure in a message, and only then replace the
 * remembered settings. QuickCreate is AdvancedCreate with a generated file name and a fixed login.
 * Whether a location names a server or a local file is decided in IsServerLocation, which the
 * folder creation, the existence test and the user hints all rely on.
 */
#include "DatabaseCreator.h"
#include "Clock.h"
#include "DataBase.h"
#include "ErrorLog.h"
#include "FirebirdRoot.h"
#include "InstallationSettings.h"
#include "Messenger.h"
#include "SqlScript.h"
#include "platform/DataFolder.h"

#include <QDir>
#include <QFileInfo>

namespace
{
const QString kInfo = QStringLiteral("Informacja");
const QString kError = QStringLiteral("Błąd");
const QString kLocationHelp = QStringLiteral(
    "Sprawdź czy podana lokalizacja, użytkownik i hasło są poprawne. Sprawdź też czy zainstalowano "
    "i uruchomiono serwer baz danych Firebird. Format lokalizacji, np. IP_SERWERA:C:\\katalog\\baza.fdb");
} // namespace

// The transaction is bound to m_db, which is declared before it in the class and is therefore
// constructed first and destroyed last.
TDatabaseCreator::TDatabaseCreator() : m_tr(&m_db, Tpb::readCommittedWrite(TmyDataBase::kLockTimeoutSeconds))
{
}

TDatabaseCreator::~TDatabaseCreator() = default;

// "host:path" or "host/port:path" (a server on a port of its own); a plain path
// may hold a colon only after its first slash.
bool TDatabaseCreator::IsServerLocation(const QString& location)
{
    const int colon = int(location.indexOf(u':'));
    // A leading colon leaves no host name, so ":x" counts as a local path.
    if (colon <= 0)
        return false;
    const QStringView host = QStringView(location).left(colon);
    const int slash = int(host.indexOf(u'/'));
    if (slash < 0)
        return true;
    const QStringView port = host.mid(slash + 1);
    // "/home/a:b.fdb" has its slash at position 0 and is a plain path; "dir/:x" has an empty port
    // and is one too.
    if (slash == 0 || port.isEmpty())
        return false;
    // The port may also be a service name such as gds_db. A further slash fails here, so "a/b/c:x"
    // is a local path, while "srv/3051:/data/a.fdb" passes.
    for (const QChar c : port)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-')
            return false;
    return true;
}

QString TDatabaseCreator::LocalPathOf(const QString& location)
{
    if (!IsServerLocation(location))
        return location;
    // Cuts at the first colon only, so a colon inside the path survives: "srv:C:\a.fdb" gives
    // "C:\a.fdb".
    return location.mid(location.indexOf(u':') + 1);
}

QString TDatabaseCreator::ServerUserNote(const QString& location)
{
    if (!IsServerLocation(location.trimmed()))
        return QString();
    return QStringLiteral(
        "Baza na serwerze: podaj użytkownika bazy danych biura (np. PLENMARK, założonego przez "
        "office-server.sh) i jego hasło, nie SYSDBA. Hasło SYSDBA otwiera wszystkie bazy serwera, a "
        "każde stanowisko przechowuje hasło, którym się łączy.");
}

ConnectionSettings TDatabaseCreator::OfferedCreationUser(const ConnectionSettings& remembered)
{
    // A local file, an empty user and SYSDBA in any letter case all offer nothing.
    if (!IsServerLocation(remembered.location) || remembered.user.isEmpty() ||
        remembered.user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0)
        return {};
    // The location stays empty because only the login carries over to a new database.
    return {QString(), remembered.user, remembered.password};
}

QString TDatabaseCreator::DefaultCreateLocation()
{
    return GetDataFolder() + QStringLiteral("/database/plenmark_fb07.fdb");
}

QString TDatabaseCreator::QuickCreateLocation()
{
    // At 14:05:09 the name starts with db140509. It holds the time without a date, so the same
    // second on another day gives the same name.
    return GetDataFolder() + QStringLiteral("/database/db") +
           Clock::now().toString(QStringLiteral("HHmmss")) + QStringLiteral("_plenmark_fb07.fdb");
}

bool TDatabaseCreator::CreateDatabase(const QString& location, const QString& user, const QString& password,
                                      const QStringList& scriptLines)
{
    // The step goes into the error log to show how far creation came: 1 detaching, 2 the folder
    // and the file, 9 the final check and forced writes. In between, the script reports its own
    // step.
    int step = 1;
    QString message;
    try {
        m_db.detach();
        step = 2;
        // Folders are made only for a local file; the path of a server location belongs to the
        // other machine.
        if (!IsServerLocation(location))
            QDir().mkpath(QFileInfo(location).absolutePath()); // the engine makes no folders
        // the script commits once per statement: without a disk sync each, creation
        // takes a fraction of a second; synchronous writes go on once it is complete
        m_db.create(location, user, password, 8192, false);
        step = 3;
        int scriptStep = 0;
        // A script failure comes back as a false result with its step and message, not as an
        // exception, so it is logged and detached here.
        if (!ExecuteScriptLines(m_db, m_tr, scriptLines, &scriptStep, &message)) {
            step = scriptStep;
            m_db.detach();
            WriteErrorLog(QStringLiteral("[0000972118]  log:") + QString::number(step) + u' ' + message);
            return false;
        }
        // A damaged script file can decipher to text without a single statement;
        // the database only counts as created when the script made its rows.
        step = 9;
        m_tr.start();
        TDbStatement check(&m_db, &m_tr);
        check.setSQL(
            QStringLiteral("SELECT COUNT(*) FROM SYSTEMPARAMS WHERE ID='admin' OR ID='DBUPDATEDTO'"));
        check.execute();
        const int rows = check.fetch() ? check.value(0).toInt() : 0;
        check.close();
        m_tr.commit();
        // Both rows must exist; one of them alone means the script did not complete its work.
        if (rows != 2)
            throw TDbError(QStringLiteral("Skrypt nie utworzył wymaganych wierszy SYSTEMPARAMS"));
        // The creator's own connection is closed before the write mode is switched, and
        // setForcedWrites gets the location and login again. An error there also ends in the catch
        // block and returns false.
        m_db.detach();
        TDbConnection::setForcedWrites(location, user, password, true);
        return true;
    } catch (const TDbError& e) {
        // The rollback comes before the detach because the transaction runs on that connection.
        m_tr.rollbackQuietly();
        m_db.detach();
        WriteErrorLog(QStringLiteral("[0000972118]  log:") + QString::number(step) + u' ' + e.message());
        return false;
    }
}

TManageField TDatabaseCreator::CheckFields(const QString& location, const QString& user,
                                           const QString& password)
{
    // Fields are checked in order and the first bad one ends the check, so the user sees one
    // message at a time. Only the location is trimmed; a user or password of blanks passes.
    if (location.trimmed().size() < 3) {
        ShowInfo(kInfo, QStringLiteral("Nie wprowadzono nazwy i lokalizacji bazy. Popraw pole."));
        return TManageField::Location;
    }
    if (user.isEmpty()) {
        ShowInfo(kInfo, QStringLiteral("Nie podano nazwy użytkownika (domyślnie SYSDBA). Popraw pole."));
        return TManageField::User;
    }
    if (password.isEmpty()) {
        ShowInfo(kInfo,
                 QStringLiteral("Nie podano hasła do bazy danych (domyślnie quernpike). Popraw pole."));
        return TManageField::Password;
    }
    return TManageField::None;
}

bool TDatabaseCreator::AdvancedCreate(TmyDataBase& db, IniFile& ini, ConnectionSettings* remembered,
                                      const QString& location, const QString& user, const QString& password,
                                      TManageField* focus)
{
    *focus = CheckFields(location, user, password);
    if (*focus != TManageField::None)
        return false;
    QStringList lines;
    // The script is loaded before anything is created, so an unreadable file leaves no empty
    // database behind.
    if (!LoadScriptLines(ScriptFilePath(QStringLiteral("fb_crtdb.dat")), &lines)) {
        ReportError(QStringLiteral("Wystąpił błąd podczas wczytywania skryptów SQL."), 142053);
        return false;
    }
    const QString target = location.trimmed();
    if (!CreateDatabase(target, user, password, lines)) {
        // The causes are tried from the most specific to the most general: a lock folder problem,
        // then a file already at that path, then the general advice on location and login.
        if (const QString lock = LockFolderProblem(target); !lock.isEmpty())
            ShowInfo(kError, QStringLiteral("Nie udało się utworzyć bazy danych. ") + lock);
        else if (QFileInfo::exists(LocalPathOf(target)))
            ShowInfo(kError,
                     QStringLiteral("Nie udało się utworzyć bazy danych. Baza prawdopodobnie już istnieje. "
                                    "Sprawdź również czy nazwa użytkownika i hasło zostały wprowadzone "
                                    "poprawnie. Sprawdź też czy na pewno zainstalowano serwer Firebird i "
                                    "czy został on uruchomiony."));
        else
            ShowInfo(kError, QStringLiteral("Nie udało się utworzyć bazy danych. ") + kLocationHelp);
        return false;
    }
    *remembered = {target, user, password};
    // Reached only after a successful creation, so a failed attempt leaves the previous settings
    // as they were.
    SaveConnectionConfig(ini, *remembered);
    db.OpenDatabase(target, user, password);
    ShowInfo(kInfo, QStringLiteral("Baza danych została utworzona. Możesz rozpocząć już pracę z programem."));
    return true;
}

bool TDatabaseCreator::QuickCreate(TmyDataBase& db, IniFile& ini, ConnectionSettings* remembered,
                                   QString* location)
{
    *location = QuickCreateLocation();
    // The login is fixed here, so the field to focus is of no use to the caller and is dropped.
    // The location was handed out before the attempt and is set even when creation fails.
    TManageField focus;
    return AdvancedCreate(db, ini, remembered, *location, QStringLiteral("SYSDBA"),
                          ServerAdminDefaultPassword(), &focus);
}

bool TDatabaseCreator::OpenExisting(TmyDataBase& db, IniFile& ini, ConnectionSettings* remembered,
                                    const QString& location, const QString& user, const QString& password,
                                    TManageField* focus)
{
    *focus = CheckFields(location, user, password);
    if (*focus != TManageField::None)
        return false;
    // The settings are replaced and saved only once the database has opened, so a mistyped
    // location cannot overwrite a working configuration.
    if (!db.OpenDatabase(location.trimmed(), user, password)) {
        const QString lock = LockFolderProblem(location.trimmed());
        ShowInfo(kError, QStringLiteral("Nie udało się połączyć z bazą danych. ") +
                             (lock.isEmpty() ? kLocationHelp : lock));
        return false;
    }
    *remembered = {location.trimmed(), user, password};
    SaveConnectionConfig(ini, *remembered);
    return true;
}
