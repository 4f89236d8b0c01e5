/*
 * Both passwords are string literals fixed when the program is compiled.
 */
#include "InstallationSettings.h"

QString InitialAdminPassword()
{
    return QStringLiteral(PLENMARK_ADMIN_INITIAL_PASSWORD);
}

QString ServerAdminDefaultPassword()
{
    return QStringLiteral(PLENMARK_SERVER_ADMIN_PASSWORD);
}
