#include "ConnectFromConfig.h"
#include "DataBase.h"
#include "IniFile.h"

int ConnectFromConfig(TmyDataBase& db, IniFile& ini, ConnectionSettings* remembered)
{
    ConnectionSettings s;
    *remembered = ConnectionSettings();
    const int r = ReadConnectionConfig(ini, &s);
    if (r == ConfigNone)
        return ConnectNoSettings;
    if (r == ConfigUnreadable) {
        // Only location and user are known here; the password stays empty.
        remembered->location = s.location;
        remembered->user = s.user;
        return ConnectUnreadable;
    }
    *remembered = s;
    return db.OpenDatabase(s.location, s.user, s.password) ? ConnectOk : ConnectFailed;
}

int ReconnectDatabase(TmyDataBase& db, IniFile& ini, ConnectionSettings* remembered)
{
    // Closing drops every prepared statement and ends every transaction of the old
    // attachment, also when its server is gone: nothing of it is used again.
    db.CloseDatabase();
    db.FBTransaction.rollbackQuietly();
    return ConnectFromConfig(db, ini, remembered);
}
