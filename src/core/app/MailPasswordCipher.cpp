/*
 * Turns the mail password into a prefixed text for storage and back, using libsodium's secretbox.
 * Encipher and Decipher both go through loadKeys, which reads the key files once and keeps them in
 * m_keys, in the order of m_keyFiles. The first key enciphers; Decipher tries each key in turn, so
 * values made with a later file's key still open. Only Encipher lets loadKeys create a missing
 * first file. The prefix alone decides whether a stored value is treated as enciphered or passed
 * through as plain text.
 */
#include "MailPasswordCipher.h"
#include "platform/DataFolder.h"
#include "platform/MachineStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sodium.h>

namespace
{
// Changing this marker would make values already stored pass for plain text, and Decipher would
// hand them back unopened.
const QLatin1String kPrefix("sbx1:");
}

TMailPasswordCipher::TMailPasswordCipher(const QStringList& keyFiles) : m_keyFiles(keyFiles) {}

QString TMailPasswordCipher::MachineKeyFile()
{
    return MachineStore::root() + QStringLiteral("/Quillbyte/Plenmark/mailkey.bin");
}

QString TMailPasswordCipher::UserKeyFile()
{
    return GetDataFolder() + QStringLiteral("/mailkey.bin");
}

QStringList TMailPasswordCipher::DefaultKeyFiles()
{
    // With a machine key present the user's file stays second in the list: new values use the
    // machine key, older ones can still open with the user's.
    if (QFile::exists(MachineKeyFile()))
        return {MachineKeyFile(), UserKeyFile()};
    return {UserKeyFile()};
}

bool TMailPasswordCipher::IsEnciphered(const QString& stored)
{
    return stored.startsWith(kPrefix);
}

namespace
{
QByteArray readKey(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One byte more than a key is requested so that a file that is too long shows itself: with
    // 32-byte keys, a 33-byte file yields 33 bytes and is refused, just like a short one.
    QByteArray key = f.read(crypto_secretbox_KEYBYTES + 1);
    return key.size() == int(crypto_secretbox_KEYBYTES) ? key : QByteArray();
}

bool writeKey(const QString& path, QFileDevice::Permissions mode, QString* error)
{
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves no half-written key under the real name.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    // The mode is set before the key bytes are written, so they do not sit in the temporary file
    // under wider permissions.
    out.setPermissions(mode);
    out.write(key);
    // A failed write above also surfaces here, because commit refuses after a write error.
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    QFile::setPermissions(path, mode);
    return true;
}
} // namespace

bool TMailPasswordCipher::CreateKeyFile(const QString& path, QString* error)
{
    if (sodium_init() < 0)
        return false;
    if (QFile::exists(path))
        return true; // an existing key is never replaced: stored values would be lost
    return writeKey(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup, error);
}

// m_keys[0] is the key new values are enciphered with: the first file's, which is
// created only where it does not exist at all (the user's own). A damaged or
// unreadable key is never silently replaced: values stored with it would be lost.
bool TMailPasswordCipher::loadKeys(bool create)
{
    // Keys are reused once the first one is usable. While it is missing, each call reads the files
    // again, so a key installed later is picked up.
    if (!m_keys.isEmpty() && !m_keys.first().isEmpty())
        return true;
    if (sodium_init() < 0 || m_keyFiles.isEmpty())
        return false;
    m_keys.clear();
    // A file that gives no key still adds an empty entry, which keeps m_keys[i] in step with
    // m_keyFiles[i] and entry 0 tied to the first file.
    for (const QString& file : m_keyFiles)
        m_keys.append(readKey(file));
    if (m_keys.first().isEmpty() && create && !QFile::exists(m_keyFiles.first())) {
        // The key is read back from the file, so nothing is enciphered with a key that was not
        // stored.
        if (writeKey(m_keyFiles.first(), QFileDevice::ReadOwner | QFileDevice::WriteOwner, nullptr))
            m_keys.first() = readKey(m_keyFiles.first());
    }
    return !m_keys.first().isEmpty();
}

QString TMailPasswordCipher::Encipher(const QString& password)
{
    // For a password that is not empty, an empty result therefore means failure.
    if (password.isEmpty())
        return QString();
    if (!loadKeys(true))
        return QString();
    const QByteArray plain = password.toUtf8();
    // A fresh random nonce for each call makes equal passwords give different texts. It is stored
    // in front of the box because opening needs the same one.
    QByteArray nonce(crypto_secretbox_NONCEBYTES, Qt::Uninitialized);
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    // The box is longer than the text by the authentication tag: "abc" gives 3 + 16 = 19 bytes,
    // with the 24-byte nonce 43, and so 60 base64 characters after the prefix.
    QByteArray box(plain.size() + crypto_secretbox_MACBYTES, Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(box.data()),
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          (unsigned long long)plain.size(),
                          reinterpret_cast<const unsigned char*>(nonce.constData()),
                          reinterpret_cast<const unsigned char*>(m_keys.first().constData()));
    return kPrefix + QString::fromLatin1((nonce + box).toBase64());
}

QString TMailPasswordCipher::Decipher(const QString& stored)
{
    if (!IsEnciphered(stored))
        return stored;
    // The result is ignored on purpose: without a first key a later one may still open the value.
    // No key is created here, since a new one could not open anything already stored.
    loadKeys(false);
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // Anything shorter than nonce and tag together (24 + 16 = 40 bytes) cannot be a box, and the
    // size computed for plain below would turn negative.
    if (raw.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return QString();
    const QByteArray nonce = raw.left(crypto_secretbox_NONCEBYTES);
    const QByteArray box = raw.mid(crypto_secretbox_NONCEBYTES);
    QByteArray plain(box.size() - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    // a value stored before the office key was installed opens with the user's own
    for (const QByteArray& key : std::as_const(m_keys)) {
        // The call below reads a full key's length from the pointer, so an empty entry must not
        // reach it.
        if (key.isEmpty())
            continue;
        // The tag is checked against the key, so a wrong key is reported as a failure instead of
        // yielding garbage, and the loop can go on to the next.
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                       reinterpret_cast<const unsigned char*>(box.constData()),
                                       (unsigned long long)box.size(),
                                       reinterpret_cast<const unsigned char*>(nonce.constData()),
                                       reinterpret_cast<const unsigned char*>(key.constData())) == 0)
            return QString::fromUtf8(plain);
    }
    return QString();
}

bool TMailPasswordCipher::CanDecipher(const QString& stored)
{
    if (!IsEnciphered(stored))
        return true;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // an enciphered empty password does not exist: Encipher keeps "" as ""
    return !Decipher(stored).isEmpty() ||
           raw.size() == int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
}
