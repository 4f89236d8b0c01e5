#pragma once
#include <QString>

// The named system object that keeps a second copy of a program from starting:
// an flock on "<runtime dir>/<name>.lock". The kernel drops the lock when the
// process ends, however it ends, so a crashed copy never blocks the next start.
// The runtime folder is $XDG_RUNTIME_DIR when it is the user's private folder,
// otherwise <temp>/plenmark-<uid> created with mode 0700 (and taken only while it
// is the user's and closed to others); the lock file is opened without following
// a symbolic link.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // true when this process now holds the name; false when another holds it
    bool acquire();
    bool held() const { return m_fd >= 0; }
    QString lockPath() const { return m_path; }
    static QString runtimeDir(); // empty when there is no safe place

private:
    QString m_path;
    int m_fd = -1;
};

// Holds the name for the rest of the process; false when another copy runs.
bool AcquireProcessInstance(const QString& name);
