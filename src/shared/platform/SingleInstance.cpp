#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

QString SingleInstance::runtimeDir()
{
    QString d = qEnvironmentVariable("PLENMARK_RUNTIME_DIR");
    if (d.isEmpty())
        d = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (d.isEmpty())
        d = QDir::tempPath();
    return d;
}

SingleInstance::SingleInstance(const QString& name)
{
    m_path = runtimeDir() + u'/' + name + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing drops the lock
}

bool SingleInstance::acquire()
{
    if (m_fd >= 0)
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // no place for the lock: never refuse to start because of it
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool AcquireProcessInstance(const QString& name)
{
    static std::unique_ptr<SingleInstance> held; // lives as long as the process
    auto guard = std::make_unique<SingleInstance>(name);
    if (!guard->acquire())
        return false;
    held = std::move(guard);
    return true;
}
