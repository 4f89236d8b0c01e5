/*
 * Points the client library at an engine folder through the process environment; the first folder
 * that qualifies wins, because once FIREBIRD is set later calls return at once.
 */
#include "FirebirdRoot.h"
#include "platform/OwnFolder.h"

#include <QFile>
#include <QFileInfo>

namespace
{
bool g_done = false;
} // namespace

void PrepareFirebirdRoot(const QString& programDir)
{
    if (qEnvironmentVariableIsSet("FIREBIRD") || programDir.isEmpty())
        return;
    const QString root = programDir + QStringLiteral("/firebird");
    if (QFileInfo::exists(root + QStringLiteral("/firebird.conf")))
        qputenv("FIREBIRD", QFile::encodeName(root));
}

void EnsureFirebirdRoot()
{
    if (g_done)
        return;
    // Set before the work, so folders that do not qualify are not tried again.
    g_done = true;
    PrepareFirebirdRoot(OwnProgramFolder());
    // test programs live apart from the programs; they use the programs' root
    PrepareFirebirdRoot(qEnvironmentVariable("PLENMARK_BIN_DIR"));
}

QString FirebirdRootInUse()
{
    return qEnvironmentVariable("FIREBIRD");
}
