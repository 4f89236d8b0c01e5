#pragma once
#include <QByteArray>
#include <QString>

// Stands in for a registry key under the local machine root: one INI file per key
// under $PLENMARK_MACHINE_ROOT (default /etc/xdg), e.g. the key
// "SOFTWARE\Quillbyte\Plenmark\DataBase" is <root>/Quillbyte/Plenmark/DataBase.ini.
// Integers are written as numbers, binary values hex-encoded, all in section [Values].
// The file is written with mode 0640 (it holds the enciphered database password):
// give it the group of the office's users.
class MachineStore
{
public:
    explicit MachineStore(const QString& keyPath);
    static QString root();
    QString filePath() const { return m_file; }

    bool exists() const;
    bool readInteger(const QString& name, int* value) const;
    bool readBinary(const QString& name, QByteArray* value) const;
    // The installer's side (plk_encipher store ...) and tests.
    bool writeInteger(const QString& name, int value);
    bool writeBinary(const QString& name, const QByteArray& value);

private:
    QString m_file;
};
