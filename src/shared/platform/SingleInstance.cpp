#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace
{
// A real folder (not a link) of this user that nobody else may enter.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}
} // namespace

QString SingleInstance::runtimeDir()
{
    const QString forced = qEnvironmentVariable("PLENMARK_RUNTIME_DIR");
    if (!forced.isEmpty())
        return forced;
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && isPrivateFolder(xdg))
        return QFile::decodeName(xdg);
    // No runtime folder of the user's own: a private one under the temporary folder.
    // One that exists already is taken only when it is ours and closed to others.
    const QByteArray own =
        QFile::encodeName(QDir::tempPath()) + "/plenmark-" + QByteArray::number(qulonglong(::getuid()));
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(own) ? QFile::decodeName(own) : QString();
}

SingleInstance::SingleInstance(const QString& name)
{
    const QString dir = runtimeDir();
    if (!dir.isEmpty())
        m_path = dir + u'/' + name + QStringLiteral(".lock");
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
    // no safe place for the lock: never refuse to start because of it
    if (m_path.isEmpty())
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // a link planted in the lock's place is not followed
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return true;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return true;
    }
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
