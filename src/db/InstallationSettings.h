#pragma once
#include <QString>

// Settings of the installation (build settings PLENMARK_ADMIN_INITIAL_PASSWORD and
// PLENMARK_SERVER_ADMIN_PASSWORD).
// The built-in administrator's password in a new database (the login hint names it).
QString InitialAdminPassword();
// The database server administrator's password offered by quick creation.
QString ServerAdminDefaultPassword();
