/*
 * Points the program's folders into a temporary folder through environment variables, and offers
 * whole-file reading and writing to tests.
 */
#include "TestEnv.h"
#include "Clock.h"
#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestEnv::TestEnv()
{
    qputenv("PLENMARK_DATA_ROOT", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
    qputenv("PLENMARK_MACHINE_ROOT", QFile::encodeName(machineRoot()));
    qputenv("PLENMARK_RUNTIME_DIR", QFile::encodeName(runtimeDir()));
    QDir().mkpath(runtimeDir());
    // Together with the data root set above this must give the path that `dataFolder` builds. The
    // cache is dropped last, so a folder found earlier is not used again.
    SetDataFolderSuffix(QStringLiteral("/Quillbyte/Plenmark"));
    ResetDataFolderCache();
}

TestEnv::~TestEnv()
{
    // The next test must not get a path inside the folder about to be removed.
    ResetDataFolderCache();
    Clock::reset();
}

QString TestEnv::dataFolder() const
{
    return m_dir.path() + QStringLiteral("/data/Quillbyte/Plenmark");
}

QString TestEnv::machineRoot() const
{
    return m_dir.path() + QStringLiteral("/machine");
}

QString TestEnv::runtimeDir() const
{
    return m_dir.path() + QStringLiteral("/run");
}

QString TestEnv::sourceDir()
{
    return qEnvironmentVariable("PLENMARK_SOURCE_DIR");
}

QString TestEnv::fixture(const QString& relative)
{
    return sourceDir() + QStringLiteral("/tests/fixtures/") + relative;
}

QString TestEnv::binDir()
{
    return qEnvironmentVariable("PLENMARK_BIN_DIR");
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // An unreadable file looks the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool WriteAll(const QString& path, const QByteArray& data)
{
    // Missing parent folders are made first; a short write returns false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}
