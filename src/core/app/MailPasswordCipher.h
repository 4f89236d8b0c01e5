#pragma once
#include <QString>

// The mail server password is kept in the database only enciphered (secretbox) with
// a key that lives in a file readable only by its owner in the data folder; a stored
// value not in that form is plain text from an older version.
class TMailPasswordCipher {
public:
    explicit TMailPasswordCipher(const QString& keyFile);
    static QString DefaultKeyFile(); // <data folder>/mailkey.bin
    static bool IsEnciphered(const QString& stored);
    // "sbx1:" + base64(nonce + box); empty on failure
    QString Encipher(const QString& password);
    // The clear password; plain text passes through; empty when it cannot be deciphered.
    QString Decipher(const QString& stored);

private:
    bool loadKey(bool create);
    QString m_keyFile;
    QByteArray m_key;
};
