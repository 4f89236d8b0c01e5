// Build helper: prepares the creation script for shipping.
//   plk_dbscript IN PASSWORDFILE OUT
// Replaces @ADMIN_PASSWORD_HASH@ in IN by the argon2id string of the installation's
// initial administrator password (first line of PASSWORDFILE, so the password never
// appears on a command line) and writes OUT enciphered with EncryptIt.
#include "Crypt.h"

#include <QFile>
#include <QSaveFile>

#include <sodium.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: plk_dbscript IN PASSWORDFILE OUT\n");
        return 2;
    }
    if (sodium_init() < 0)
        return 1;
    QFile in(QString::fromLocal8Bit(argv[1]));
    QFile pw(QString::fromLocal8Bit(argv[2]));
    if (!in.open(QIODevice::ReadOnly) || !pw.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the input files\n");
        return 1;
    }
    QByteArray text = in.readAll();
    const QByteArray password = pw.readLine().trimmed();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.constData(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        std::fprintf(stderr, "out of memory while hashing\n");
        return 1;
    }
    text.replace("@ADMIN_PASSWORD_HASH@", QByteArray(hash));
    QSaveFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(EncipherIt(text, DefaultEncryptItKey()));
    return out.commit() ? 0 : 1;
}
