/*
 * Turns the entries of the backup window into decisions and script starts, with no window code of
 * its own. Connection data comes from the machine store or, failing that, from the user's
 * settings. The check functions then judge the typed entries, the target checks look at the
 * destination folder, and StartScript launches the shell script detached. Nothing here calls these
 * steps in sequence, so the caller has to run the checks before starting a script. The functions
 * keep no state between calls beyond constant tables and texts.
 */
#include "ArchiwizacjaLogic.h"

#include "ConnectionConfig.h"
#include "Crypt.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "Options.h"
#include "platform/MachineStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>

#include <unistd.h>

#ifndef DORVASK_QUORSY_KEY
#error "DORVASK_QUORSY_KEY must be set by the build"
#endif

// The order matters: ProductCodeAt looks rows up by position, so each entry's index has to equal
// its place in the list. The codes "QY" and "PK" are also compared literally in ProductStartKey
// and ReadUserConnectionParams.
const QList<TProduct>& Products()
{
    static const QList<TProduct> products = {
        {0, QStringLiteral("TV"), QStringLiteral("SOFTWARE\\Quillbyte\\Tarnvale\\DataBase"),
         QStringLiteral("Tarnvale")},
        {1, QStringLiteral("PK"), QStringLiteral("SOFTWARE\\Quillbyte\\Plenmark\\DataBase"),
         QStringLiteral("Plenmark")},
        {2, QStringLiteral("QY"), QStringLiteral("SOFTWARE\\Quillbyte\\Quorsy\\DataBase"),
         QStringLiteral("Quorsy")},
        {3, QStringLiteral("EB"), QStringLiteral("SOFTWARE\\Quillbyte\\Elbrin\\DataBase"),
         QStringLiteral("Elbrin")},
        {4, QStringLiteral("MG"), QStringLiteral("SOFTWARE\\Quillbyte\\Mossgar\\DataBase"),
         QStringLiteral("Mossgar")},
    };
    return products;
}

// For an unknown code the result has index -1 and an empty key, which ReadConnectionParams answers
// with empty parameters.
TProduct ProductByCode(const QString& code)
{
    for (const TProduct& p : Products())
        if (p.code == code)
            return p;
    return {};
}

QString ProductCodeAt(int index)
{
    return index >= 0 && index < Products().size() ? Products().at(index).code : QString();
}

uint16_t ProductStartKey(const QString& code)
{
    return code == QLatin1String("QY") ? uint16_t(DORVASK_QUORSY_KEY) : DefaultEncryptItKey();
}

// Writes to text only on success, so a caller's earlier value survives a failure.
// ReadConnectionParams relies on this to leave a field empty.
bool DecipherStoreValue(const QByteArray& bytes, uint16_t key, QString* text)
{
    const QByteArray clear = EncryptIt(bytes, key);
    // Stateless makes a sequence cut off at the end of the bytes count as an error at once,
    // instead of being held back for a next chunk.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = utf8.decode(clear);
    if (utf8.hasError())
        return false;
    // A value deciphered with the wrong key or cut short is garbage; a location or
    // a user name never holds control characters.
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    *text = s;
    return true;
}

namespace
{
// Each value is a pair in the store: "param1s" holds the length and "param1" the bytes. Surplus
// bytes are dropped: with a length of 5 and 8 bytes stored, only the first 5 are deciphered.
bool readValue(const MachineStore& store, const QString& name, uint16_t key, QString* text)
{
    int size = 0;
    QByteArray bytes;
    if (!store.readInteger(name + u's', &size) || size < 0 || !store.readBinary(name, &bytes))
        return false;
    // exactly `size` bytes are read; a value shorter than that is damaged
    if (bytes.size() < size)
        return false;
    return DecipherStoreValue(bytes.left(size), key, text);
}
} // namespace

TConnectionParams ReadConnectionParams(const TProduct& product)
{
    TConnectionParams params;
    if (product.key.isEmpty())
        return params;
    const MachineStore store(product.key);
    if (!store.exists())
        return params;
    const uint16_t key = ProductStartKey(product.code);
    // Without a location the user name is of no use, so param2 is not even read.
    if (!readValue(store, QStringLiteral("param1"), key, &params.location))
        return params;
    // The result is ignored on purpose: a location without a user name is still worth returning,
    // and user then stays empty.
    readValue(store, QStringLiteral("param2"), key, &params.user);
    return params;
}

TConnectionParams ReadUserConnectionParams(const TProduct& product)
{
    if (product.code != QLatin1String("PK"))
        return {};
    const QString path = PlenmarkIniPath();
    // Tested first so that a user without the settings file gets empty parameters before any
    // IniFile is opened.
    if (!QFileInfo(path).isFile())
        return {};
    ConnectionSettings settings;
    if (!ReadIniConnection(IniFile(path), &settings))
        return {};
    return {settings.location, settings.user};
}

// Location and user come from the same source as a pair; a user from the store is not combined
// with a location from the settings file.
TConnectionParams ReadProductConnection(const TProduct& product)
{
    const TConnectionParams store = ReadConnectionParams(product);
    if (!store.location.isEmpty())
        return store;
    const TConnectionParams own = ReadUserConnectionParams(product);
    return own.location.isEmpty() ? store : own;
}

namespace
{
// The colon counts because of "host:name.fdb" and "C:name.fdb", where no slash stands before the
// file name.
bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\' || c == u':';
}

// Position of the first character of the file name part.
qsizetype fileNameStart(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSeparator(path.at(i)))
            return i + 1;
    return 0;
}

// Ignores the case of the path only, so "base.Fdb" matches ".FDB". The expected extension has to
// be passed in upper case with its dot.
bool hasExtension(const QString& path, QLatin1String upperExt)
{
    return FileExtension(path).toUpper() == upperExt;
}

const QString kNoLocation = QStringLiteral("Nie wprowadzono ścieżki do bazy danych. Popraw pole.");
const QString kBadDatabaseName =
    QStringLiteral("Niepoprawna nazwa bazy danych. Plik bazy musi posiadać rozszerzenie .fdb");
const QString kNoUser = QStringLiteral("Nie podano nazwy użytkownika bazy danych. Popraw pole.");
const QString kNoPassword = QStringLiteral("Nie podano hasła do bazy danych. Popraw pole.");
const QString kNoBackupFile = QStringLiteral("Nie wprowadzono ścieżki i nazwy archiwum. Popraw pole.");
const QString kBadBackupName =
    QStringLiteral("Niepoprawna nazwa pliku archiwum. Plik musi posiadać rozszerzenie .fbk");
} // namespace

QString FileExtension(const QString& path)
{
    const qsizetype start = fileNameStart(path);
    const qsizetype dot = path.lastIndexOf(u'.');
    // The dot must lie in the file name: in "/data.v2/base" the last dot comes before the name
    // starts, so the result is empty. With no dot at all, -1 is below any start.
    return dot >= start ? path.mid(dot) : QString();
}

QString BaseNameOf(const QString& path)
{
    const QString name = path.mid(fileNameStart(path));
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the last extension goes: "srv:base.old.fdb" gives "base.old".
    return dot >= 0 ? name.left(dot) : name;
}

QString PathInFolder(const QString& folder, const QString& path)
{
    return QDir(folder).filePath(path); // an absolute path stays as it is
}

// "C:\db\a.fdb" therefore counts as a server location too, as it has a colon and no leading slash.
bool IsLocalLocation(const QString& location)
{
    // "host:path" and "host/port:path" name a server; a path of our own begins with "/"
    return location.startsWith(u'/') || !location.contains(u':');
}

namespace
{
// Existence as well as access(W_OK): a folder that is not there cannot be written,
// whoever runs the script.
bool checkTargetFolder(const QString& file, const QString& notice, QString* error)
{
    const QString dir = QFileInfo(file).absolutePath();
    const QFileInfo info(dir);
    // Creating a file in a directory takes search permission (X_OK) as well as write permission.
    if (info.isDir() && ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0)
        return true;
    const QString text = notice.arg(QDir::toNativeSeparators(dir));
    WriteErrorLog(text);
    if (error)
        *error = text;
    return false;
}
} // namespace

// Applies to server databases as well, since the backup file is checked as a local path wherever
// the database lies.
bool CheckBackupTarget(const TBackupEntries& e, const QString& folder, QString* error)
{
    return checkTargetFolder(
        PathInFolder(folder, e.backupFile),
        QStringLiteral("Nie można utworzyć archiwum: folder %1 nie istnieje lub nie można "
                       "w nim zapisywać. Kopia bazy danych nie została utworzona."),
        error);
}

bool CheckRestoreTarget(const TRestoreEntries& e, const QString& folder, QString* error)
{
    if (!IsLocalLocation(e.location))
        return true;
    return checkTargetFolder(PathInFolder(folder, e.location),
                             QStringLiteral("Nie można odtworzyć bazy danych: folder %1 nie istnieje lub nie "
                                            "można w nim zapisywać. Nowa baza danych nie została utworzona."),
                             error);
}

// Each test assumes the ones before it passed; the existence test comes last, when the file name
// is known to be filled in and well formed.
TRefusal CheckBackup(const TBackupEntries& e, const QString& folder)
{
    if (e.location.isEmpty())
        return {TField::DBUrl1, kNoLocation};
    if (!hasExtension(e.location, QLatin1String(".FDB")))
        return {TField::DBUrl1, kBadDatabaseName};
    if (e.user.isEmpty())
        return {TField::DBUser1, kNoUser};
    if (e.password.isEmpty())
        return {TField::DBPwd1, kNoPassword};
    if (e.backupFile.isEmpty())
        return {TField::DBBakDir1, kNoBackupFile};
    if (!hasExtension(e.backupFile, QLatin1String(".FBK")))
        return {TField::DBBakDir1, kBadBackupName};
    // Refuses anything already bearing that name, even a folder, so a backup is not aimed at an
    // existing file.
    if (QFileInfo::exists(PathInFolder(folder, e.backupFile)))
        return {TField::DBBakDir1,
                QStringLiteral("Archiwum o podanej nazwie już isnieje. Wprowadź inną nazwę pliku archiwum.")};
    return {};
}

// Starts with the backup file and ends with the location. TBackupCheck::Check calls this too, with
// a fixed database name that passes the last two tests.
TRefusal CheckRestore(const TRestoreEntries& e, const QString& folder)
{
    if (e.backupFile.isEmpty())
        return {TField::DBBakDir2, kNoBackupFile};
    if (!hasExtension(e.backupFile, QLatin1String(".FBK")))
        return {TField::DBBakDir2, kBadBackupName};
    if (!QFileInfo(PathInFolder(folder, e.backupFile)).isFile())
        return {TField::DBBakDir2,
                QStringLiteral("Wskazane archiwum nie istnieje. Wprowadź poprawną nazwę archiwum.")};
    if (e.user.isEmpty())
        return {TField::DBUser2, kNoUser};
    if (e.password.isEmpty())
        return {TField::DBPwd2, kNoPassword};
    if (e.location.isEmpty())
        return {TField::DBUrl2, kNoLocation};
    if (!hasExtension(e.location, QLatin1String(".FDB")))
        return {TField::DBUrl2, kBadDatabaseName};
    return {};
}

// The new database goes beside the current one, or beside the backup if url1 is empty. With url1
// "/db/base.fdb" and bakDir2 "/bak/archiwum_base.fbk" the proposal is "/db/odtworzone_base.fdb".
QString ProposeRestoreTarget(const QString& url1, const QString& bakDir2, const QString& url2)
{
    if (!url2.isEmpty() || bakDir2.isEmpty())
        return url2;
    const QString source = url1.isEmpty() ? bakDir2 : url1;
    // A separator in the very last position does not count.
    const QString searched = source.left(source.size() - 1);
    const qsizetype slash = std::max(searched.lastIndexOf(u'/'), searched.lastIndexOf(u'\\'));
    QString name = BaseNameOf(bakDir2);
    // 9 is the length of "archiwum_", the prefix ProposeBackupFileName adds; both places have to
    // change together.
    if (name.startsWith(QLatin1String("archiwum_")))
        name = QStringLiteral("odtworzone_") + name.mid(9);
    if (slash >= 0)
        // keep the separator the location uses (a Windows server's path keeps "\")
        return source.left(slash) + source.at(slash) + name + QStringLiteral(".fdb");
    // No folder: stay where the source is (a relative file, or "server:" and the
    // server's own relative name).
    const qsizetype colon = searched.lastIndexOf(u':');
    // "srv:base.fdb" keeps "srv:"; with no colon, lastIndexOf gives -1 and nothing is kept before
    // the name.
    return source.left(colon + 1) + name + QStringLiteral(".fdb");
}

// Gives a bare name without a folder: "/db/base.fdb" becomes "archiwum_base.fbk".
QString ProposeBackupFileName(const QString& url1)
{
    if (url1.isEmpty())
        return {};
    return QStringLiteral("archiwum_") + BaseNameOf(url1) + QStringLiteral(".fbk");
}

// Unlike the backup proposal it keeps the folder: "/bak/a.fbk" becomes "/bak/a.fdb". A name
// without an extension just gets ".fdb" appended.
QString ProposeDatabaseFileName(const QString& bakDir2)
{
    if (bakDir2.isEmpty())
        return {};
    const QString ext = FileExtension(bakDir2);
    return bakDir2.left(bakDir2.size() - ext.size()) + QStringLiteral(".fdb");
}

bool StartScript(const TScriptFolders& folders, const QString& script, const QStringList& arguments,
                 const QString& password, QString* error)
{
    QProcess process;
    process.setProgram(folders.scripts + u'/' + script);
    process.setArguments(arguments);
    process.setWorkingDirectory(folders.work);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added to a copy of the environment, so this program's own environment stays unchanged.
    env.insert(QStringLiteral("ISC_PASSWORD"), password);
    process.setProcessEnvironment(env);
    // A script that tries to read input meets end of file instead of waiting for an answer nobody
    // can give.
    process.setStandardInputFile(QProcess::nullDevice());
    const QString shown = QDir::toNativeSeparators(process.program());
    // Told apart before the start: the start itself only says that it failed.
    const QFileInfo file(process.program());
    // Stays empty as long as nothing speaks against starting.
    QString notice;
    if (!file.exists())
        notice = QStringLiteral("Nie można uruchomić skryptu %1: plik nie istnieje.").arg(shown);
    else if (!file.isFile() || !file.isExecutable())
        notice = QStringLiteral("Nie można uruchomić skryptu %1: plik nie jest wykonywalny.").arg(shown);
    if (notice.isEmpty()) {
        qint64 pid = 0;
        // The detached script outlives this program and its exit code does not come back, so true
        // means started, not completed.
        if (process.startDetached(&pid))
            return true;
        notice = QStringLiteral("Nie można uruchomić skryptu %1.").arg(shown);
        // The system's reason goes to the log only; the user's notice stays short.
        WriteErrorLog(notice + u' ' + process.errorString());
    } else {
        WriteErrorLog(notice);
    }
    if (error)
        *error = notice;
    return false;
}

// Source before target: the database, then the backup file. The empty second argument keeps the
// later ones in their positions.
bool StartBackupScript(const TScriptFolders& folders, const TBackupEntries& e, QString* error)
{
    return StartScript(folders, BackupScriptName(), {e.user, QString(), e.location, e.backupFile}, e.password,
                       error);
}

// The last two arguments are swapped against the backup, because here the backup file is the
// source.
bool StartRestoreScript(const TScriptFolders& folders, const TRestoreEntries& e, QString* error)
{
    return StartScript(folders, RestoreScriptName(), {e.user, QString(), e.backupFile, e.location},
                       e.password, error);
}

QString BackupScriptName()
{
    return QStringLiteral("doBackup.sh");
}

QString RestoreScriptName()
{
    return QStringLiteral("doRestore.sh");
}

// Worded for the future, since StartScript returns while the script may still be running.
QString BackupStartedText(const QString& backupFile)
{
    return QStringLiteral("Po zakończeniu kopia bazy zostanie zapisana w pliku: ") + backupFile;
}

QString RestoreStartedText(const QString& location)
{
    return QStringLiteral("Po zakończeniu wskaż w programie nową bazę danych: ") + location;
}
