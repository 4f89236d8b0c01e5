#pragma once
// Brings an older database to the level the program needs, right after login.
// The level is IVALUE of the SYSTEMPARAMS row "DBUPDATEDTO" (missing = 0). Only the
// built-in administrator may upgrade; for anyone else a database below the level
// ends the program. Each check returns true when the database is at its level or was
// upgraded, false when the program must end.
class TmyDataBase;

bool CheckUpgrade102(TmyDataBase& db, bool builtInAdministrator); // level <= 1: data/fb_update102.dat
bool CheckUpgrade104(TmyDataBase& db, bool builtInAdministrator); // level <= 3: the four VAT rates
bool CheckUpgrade105(TmyDataBase& db, bool builtInAdministrator); // level <= 4: data/fb_update105.dat
// level <= 5: data/fb_update106.dat, the Polish collations of the lists' ORDER BY
bool CheckUpgrade106(TmyDataBase& db, bool builtInAdministrator);
// The four in order; stops at the first false.
bool CheckUpgrades(TmyDataBase& db, bool builtInAdministrator);

// The level the program needs.
constexpr int kCurrentDbLevel = 6;
