#include "FirebirdRoot.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace
{
bool g_done = false;

QString ownProgramDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe.symLinkTarget()).absolutePath();
}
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
    g_done = true;
    PrepareFirebirdRoot(ownProgramDir());
    // test programs live apart from the programs; they use the programs' root
    PrepareFirebirdRoot(qEnvironmentVariable("PLENMARK_BIN_DIR"));
}

QString FirebirdRootInUse()
{
    return qEnvironmentVariable("FIREBIRD");
}
