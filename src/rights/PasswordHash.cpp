/*
 * Turns passwords into argon2id strings through libsodium and checks them again. A stored value is
 * told apart by its prefix alone: with an argon2 prefix the library verifies it, otherwise it is
 * compared as plain text and the caller is told through wasPlain.
 */
#include "PasswordHash.h"

#include <sodium.h>

namespace
{
bool sodiumReady()
{
    // sodium_init returns 1 when it was already done and -1 on failure, so 0 and 1 both count as
    // ready; the static runs it once.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

bool IsHashedPassword(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

QString HashPassword(const QString& password)
{
    if (!sodiumReady())
        return QString();
    const QByteArray p = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, p.constData(), (unsigned long long)p.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& stored, const QString& password, bool* wasPlain)
{
    if (wasPlain)
        *wasPlain = false;
    if (!IsHashedPassword(stored)) {
        if (wasPlain)
            *wasPlain = true;
        // a plain value from an older version; an empty stored value never matches
        return !stored.isEmpty() && stored == password;
    }
    if (!sodiumReady())
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray p = password.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), p.constData(), (unsigned long long)p.size()) == 0;
}
