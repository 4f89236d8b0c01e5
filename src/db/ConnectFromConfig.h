#pragma once
#include "ConnectionConfig.h"

class IniFile;
class TmyDataBase;

enum ConnectFromConfigResult {
    ConnectOk = 0,
    ConnectNoSettings = 1,
    ConnectFailed = 2,
    ConnectUnreadable = 3
};

// Connects the data module with the stored settings: [DATABASE] of plenmark.ini and
// config.dat, or (when no location is stored) the machine store key, which is then
// saved locally. *remembered receives what was read (cleared first).
// 0 connected, 1 no settings, 2 connection failed, 3 settings unreadable (reported, 101749).
int ConnectFromConfig(TmyDataBase& db, IniFile& ini, ConnectionSettings* remembered);

// The main window's "Odnów połączenie z bazą danych": drops the attachment (one to a
// server that went away included) and connects again with the stored settings; the
// result as ConnectFromConfig's. Every list is closed afterwards: the caller re-reads
// what it shows.
int ReconnectDatabase(TmyDataBase& db, IniFile& ini, ConnectionSettings* remembered);
