#pragma once
// The logic of the database configuration dialog: creating a database from the
// creation script with a connection of its own, and pointing the program at an
// existing database. Messages go through the Messenger; the window only reads its
// fields, calls these and focuses the field named in the result.
#include "ConnectionConfig.h"
#include "FbClient.h"

#include <QStringList>

class IniFile;
class TmyDataBase;

enum class TManageField { None, Location, User, Password };

class TDatabaseCreator
{
public:
    TDatabaseCreator();
    ~TDatabaseCreator();

    // Creates the database at location and runs the script lines in the creator's own
    // transaction. A failure is logged "[0000972118]  log:<step> <message>".
    bool CreateDatabase(const QString& location, const QString& user, const QString& password,
                        const QStringList& scriptLines);

    // The field checks of both groups: shows the message and names the field to
    // focus; None when the values are acceptable.
    static TManageField CheckFields(const QString& location, const QString& user, const QString& password);

    // "Stwórz bazę danych" of the advanced tab. True when the database was created, the
    // settings saved into ini/config.dat and *remembered, and the data module opened.
    bool AdvancedCreate(TmyDataBase& db, IniFile& ini, ConnectionSettings* remembered,
                        const QString& location, const QString& user, const QString& password,
                        TManageField* focus);
    // "Stwórz bazę danych" of the first tab: a new file under <data folder>/database.
    bool QuickCreate(TmyDataBase& db, IniFile& ini, ConnectionSettings* remembered, QString* location);
    // "Otwórz istniejącą".
    bool OpenExisting(TmyDataBase& db, IniFile& ini, ConnectionSettings* remembered, const QString& location,
                      const QString& user, const QString& password, TManageField* focus);

    // <data folder>/database/plenmark_fb07.fdb, the preset of the creation field.
    static QString DefaultCreateLocation();
    // <data folder>/database/db<hhnnss>_plenmark_fb07.fdb for the current time.
    static QString QuickCreateLocation();
    // The local file a location names ("host:/path" -> "/path"), for the existence test.
    static QString LocalPathOf(const QString& location);
    static bool IsServerLocation(const QString& location);
    // The advanced creation's note for a location on a server: the database belongs
    // to the office's own user, not SYSDBA. Empty for a file on this computer.
    static QString ServerUserNote(const QString& location);
    // What the advanced creation offers as user and password: those of a server
    // configuration with a user of its own (the office's); none otherwise.
    static ConnectionSettings OfferedCreationUser(const ConnectionSettings& remembered);

private:
    TDbConnection m_db;
    TDbTransaction m_tr;
};
