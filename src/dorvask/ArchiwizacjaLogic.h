#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// What the backup tool decides without a window: which product it serves, what the
// product's machine-store key holds, whether the typed entries may go to a script,
// and how a script is started.

struct TProduct {
    int index = -1; // row of the selection list
    QString code;   // "PK", compared exactly
    QString key;    // machine-store key path
    QString title;  // list text and title name
};

const QList<TProduct>& Products();
// The product of that code; an unknown (or differently cased) code gives an empty product.
TProduct ProductByCode(const QString& code);
// The code of a selection-list row; empty outside 0..4.
QString ProductCodeAt(int index);
// Start key of the product's machine-store cipher: Quorsy has its own (a build
// setting), every other product uses the organizer's.
uint16_t ProductStartKey(const QString& code);

struct TConnectionParams {
    QString location; // database location as stored (file path or host:path)
    QString user;
};

// Reads param1s/param1 then param2s/param2 of the product's key and deciphers them.
// The first value that is missing, of the wrong length or not readable text ends
// the reading: the values read before it stay, the rest stay empty.
TConnectionParams ReadConnectionParams(const TProduct& product);
// Where the product's machine-store key gives no location: the organizer's own
// settings of the user (the location and user in plenmark.ini of the data folder,
// as the organizer reads them), for a single workstation that has no machine-wide
// entry. Empty for the other products, whose settings are their own.
TConnectionParams ReadUserConnectionParams(const TProduct& product);
// The machine store first, then the user's own settings.
TConnectionParams ReadProductConnection(const TProduct& product);
// The deciphering step alone; false when the bytes do not give readable text.
bool DecipherStoreValue(const QByteArray& bytes, uint16_t key, QString* text);

// The fields a refusal can put the focus into.
enum class TField { None, DBUrl1, DBUser1, DBPwd1, DBBakDir1, DBBakDir2, DBUser2, DBPwd2, DBUrl2 };

struct TRefusal {
    TField field = TField::None;
    QString message;
    bool accepted() const { return field == TField::None; }
};

struct TBackupEntries {
    QString location;   // editDBUrl1
    QString user;       // editDBUser1
    QString password;   // editDBPwd1
    QString backupFile; // editDBBakDir1
};

struct TRestoreEntries {
    QString backupFile; // editDBBakDir2
    QString user;       // editDBUser2
    QString password;   // editDBPwd2
    QString location;   // editDBUrl2
};

// The checks of the two commands, in their order; the first that fails is returned.
// folder: where the script runs; a relative file name is looked up there, as the
// script will use it.
TRefusal CheckBackup(const TBackupEntries& e, const QString& folder);
TRefusal CheckRestore(const TRestoreEntries& e, const QString& folder);
// A local file name as a script running in `folder` sees it.
QString PathInFolder(const QString& folder, const QString& path);
// A database location the local engine opens (a file), not host:path on a server.
bool IsLocalLocation(const QString& location);

// The folder the new backup file (the new local database) goes into, as the script
// running in `folder` sees it, must exist and be writable; false otherwise, with a
// line in the error log and, in `error`, the notice for the user. A database on a
// server is the server's to create.
bool CheckBackupTarget(const TBackupEntries& e, const QString& folder, QString* error = nullptr);
bool CheckRestoreTarget(const TRestoreEntries& e, const QString& folder, QString* error = nullptr);

// The text from the last "." that follows the last path separator ("/", "\") or ":";
// empty when there is none.
QString FileExtension(const QString& path);
// The file name (after the last "/", "\" or ":") without its extension.
QString BaseNameOf(const QString& path);

// The database to create from a backup, proposed while editDBUrl2 is empty and
// editDBBakDir2 is not; otherwise url2 is returned unchanged.
QString ProposeRestoreTarget(const QString& url1, const QString& bakDir2, const QString& url2);
// Proposals of the two save dialogs (empty when there is nothing to propose from).
QString ProposeBackupFileName(const QString& url1);
QString ProposeDatabaseFileName(const QString& bakDir2);

// Where the scripts lie (the program's folder) and where they run: relative file names
// of the fields mean files in the working folder. The two differ when the program
// folder is read-only, as for an installed program (see WritableProgramFolder).
struct TScriptFolders {
    // one folder for both, as in the build folder
    TScriptFolders(const QString& folder)
        : scripts(folder), work(folder) {} // NOLINT(google-explicit-constructor)
    TScriptFolders(const QString& scriptFolder, const QString& workFolder)
        : scripts(scriptFolder), work(workFolder)
    {
    }
    QString scripts;
    QString work;
};

// Starts `script` from `folders.scripts`, in `folders.work`, without waiting.
// The arguments go as a list, never through a shell, so no typed value can change
// the command. The password travels in ISC_PASSWORD; its place in the list stays
// empty, so it shows on no process's command line. A script that is missing, not
// executable or does not start gives false, a line in the error log (without the
// password) and, in `error`, the notice for the user.
bool StartScript(const TScriptFolders& folders, const QString& script, const QStringList& arguments,
                 const QString& password, QString* error = nullptr);

// The two commands' scripts with their four arguments (user, "", a, b).
bool StartBackupScript(const TScriptFolders& folders, const TBackupEntries& e, QString* error = nullptr);
bool StartRestoreScript(const TScriptFolders& folders, const TRestoreEntries& e, QString* error = nullptr);

QString BackupScriptName();  // "doBackup.sh"
QString RestoreScriptName(); // "doRestore.sh"

// The messages after a started command.
QString BackupStartedText(const QString& backupFile);
QString RestoreStartedText(const QString& location);
