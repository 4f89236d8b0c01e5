#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The mail server password is kept in the database only enciphered (secretbox). The
// key is one per office: the installation puts it into the machine-wide store
// (<machine root>/Quillbyte/Plenmark/mailkey.bin, readable by the office's group) and
// every workstation of the office gets a copy of that file. Where there is none, a
// key of the user's own (<data folder>/mailkey.bin, mode 0600) stands in. A stored
// value not in the enciphered form is plain text from an older version.
class TMailPasswordCipher
{
public:
    // The key files, the one new values are enciphered with first.
    explicit TMailPasswordCipher(const QStringList& keyFiles);
    explicit TMailPasswordCipher(const QString& keyFile) : TMailPasswordCipher(QStringList{keyFile}) {}
    static QString MachineKeyFile(); // <machine root>/Quillbyte/Plenmark/mailkey.bin
    static QString UserKeyFile();    // <data folder>/mailkey.bin
    // The machine-wide key where it exists, the user's own otherwise.
    static QStringList DefaultKeyFiles();
    static bool IsEnciphered(const QString& stored);
    // "sbx1:" + base64(nonce + box); empty on failure (no key can be read or made)
    QString Encipher(const QString& password);
    // The clear password; plain text passes through; empty when no key opens it.
    QString Decipher(const QString& stored);
    // Whether Decipher can open a stored value (plain text and empty always can).
    bool CanDecipher(const QString& stored);
    // Writes a new key file (mode 0640; the installation step), unless one exists.
    static bool CreateKeyFile(const QString& path, QString* error);

private:
    bool loadKeys(bool create);
    QStringList m_keyFiles;
    QList<QByteArray> m_keys; // in the order of the files that could be read
};
