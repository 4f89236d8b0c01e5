// config.dat: a 257-byte record, the password's length in its last byte and the
// enciphered password from its second byte; deciphered as the connection reads it.
#include "Crypt.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray rec = FuzzBytes(data, size).left(257);
    if (rec.size() < 257)
        return 0;
    const int n = uint8_t(rec[256]);
    TQBCrypt c;
    c.FKey = TQBCrypt::ConfigKey();
    c.FCryptogram = rec.mid(1, n);
    c.Decrypt();
    (void)QString::fromUtf8(c.FCryptogram);
    return 0;
}
