#pragma once
#include <QString>
#include <QTemporaryDir>

// Gives a test its own data folder, machine store and runtime folder, all under one
// temporary folder that disappears with the object.
class TestEnv
{
public:
    TestEnv();
    ~TestEnv();
    QString root() const { return m_dir.path(); }
    QString dataFolder() const;                      // what GetDataFolder returns
    QString machineRoot() const;                     // $PLENMARK_MACHINE_ROOT
    QString runtimeDir() const;                      // $PLENMARK_RUNTIME_DIR
    static QString fixture(const QString& relative); // tests/fixtures/<relative>
    static QString sourceDir();
    static QString binDir(); // where the built programs are

private:
    QTemporaryDir m_dir;
};

QByteArray ReadAll(const QString& path);
bool WriteAll(const QString& path, const QByteArray& data);
