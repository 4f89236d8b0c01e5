#include "MailPasswordCipher.h"
#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sodium.h>

namespace {
const QLatin1String kPrefix("sbx1:");
}

TMailPasswordCipher::TMailPasswordCipher(const QString& keyFile) : m_keyFile(keyFile) {}

QString TMailPasswordCipher::DefaultKeyFile()
{
    return GetDataFolder() + QStringLiteral("/mailkey.bin");
}

bool TMailPasswordCipher::IsEnciphered(const QString& stored)
{
    return stored.startsWith(kPrefix);
}

bool TMailPasswordCipher::loadKey(bool create)
{
    if (m_key.size() == crypto_secretbox_KEYBYTES)
        return true;
    if (sodium_init() < 0)
        return false;
    QFile f(m_keyFile);
    if (f.open(QIODevice::ReadOnly)) {
        m_key = f.read(crypto_secretbox_KEYBYTES + 1);
        if (m_key.size() == crypto_secretbox_KEYBYTES)
            return true;
        m_key.clear();
        return false; // a damaged key is never silently replaced: old values would be lost
    }
    if (!create)
        return false;
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    QDir().mkpath(QFileInfo(m_keyFile).absolutePath());
    QSaveFile out(m_keyFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(key);
    if (!out.commit())
        return false;
    QFile::setPermissions(m_keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_key = key;
    return true;
}

QString TMailPasswordCipher::Encipher(const QString& password)
{
    if (password.isEmpty())
        return QString();
    if (!loadKey(true))
        return QString();
    const QByteArray plain = password.toUtf8();
    QByteArray nonce(crypto_secretbox_NONCEBYTES, Qt::Uninitialized);
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    QByteArray box(plain.size() + crypto_secretbox_MACBYTES, Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(box.data()),
                          reinterpret_cast<const unsigned char*>(plain.constData()), (unsigned long long)plain.size(),
                          reinterpret_cast<const unsigned char*>(nonce.constData()),
                          reinterpret_cast<const unsigned char*>(m_key.constData()));
    return kPrefix + QString::fromLatin1((nonce + box).toBase64());
}

QString TMailPasswordCipher::Decipher(const QString& stored)
{
    if (!IsEnciphered(stored))
        return stored;
    if (!loadKey(false))
        return QString();
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    if (raw.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return QString();
    const QByteArray nonce = raw.left(crypto_secretbox_NONCEBYTES);
    const QByteArray box = raw.mid(crypto_secretbox_NONCEBYTES);
    QByteArray plain(box.size() - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   reinterpret_cast<const unsigned char*>(box.constData()),
                                   (unsigned long long)box.size(),
                                   reinterpret_cast<const unsigned char*>(nonce.constData()),
                                   reinterpret_cast<const unsigned char*>(m_key.constData())) != 0)
        return QString();
    return QString::fromUtf8(plain);
}
