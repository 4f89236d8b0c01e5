#pragma once
#include <QString>
#include <QStringList>

// Batch copy or move of files and folders (the add-on installer's shell file operation).
class TQBFileOperations
{
public:
    enum Operation { Copy, Move };
    void SetOperation(Operation op) { m_op = op; }
    void Clear();
    void AddSource(const QString& path);
    void AddDestination(const QString& path);
    // Runs the sources in order; stops at the first failure and returns its code
    // (1 missing source, 2 copy failed, 3 removing the moved source failed), 0 when all succeed.
    int Run();

private:
    int runOne(const QString& source, const QString& destination);
    Operation m_op = Copy;
    QStringList m_sources;
    QStringList m_destinations;
};
