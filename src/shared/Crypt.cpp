#include "Crypt.h"

#ifndef PLENMARK_CONFIG_KEY
#error "PLENMARK_CONFIG_KEY must be set by the build"
#endif
#ifndef PLENMARK_SCRIPT_KEY
#error "PLENMARK_SCRIPT_KEY must be set by the build"
#endif

void TQBCrypt::Encrypt()
{
    if (FKey.isEmpty())
        return;
    qsizetype k = 0;
    for (qsizetype i = 0; i < FCryptogram.size(); ++i) {
        FCryptogram[i] = char(uint8_t(uint8_t(FCryptogram[i]) + uint8_t(FKey[k])));
        if (++k >= FKey.size())
            k = 0;
    }
}

void TQBCrypt::Decrypt()
{
    if (FKey.isEmpty())
        return;
    qsizetype k = 0;
    for (qsizetype i = 0; i < FCryptogram.size(); ++i) {
        FCryptogram[i] = char(uint8_t(uint8_t(FCryptogram[i]) - uint8_t(FKey[k])));
        if (++k >= FKey.size())
            k = 0;
    }
}

QByteArray TQBCrypt::ConfigKey()
{
    return QByteArray(PLENMARK_CONFIG_KEY);
}

uint16_t DefaultEncryptItKey()
{
    return uint16_t(PLENMARK_SCRIPT_KEY);
}

QByteArray EncryptIt(const QByteArray& input, uint16_t key)
{
    QByteArray out(input.size(), Qt::Uninitialized);
    uint16_t s = key;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const uint8_t c = uint8_t(input[i]);
        out[i] = char(c ^ uint8_t(s >> 8));
        s = uint16_t(uint16_t(s + c) * kEncryptItMultiplier + kEncryptItAddend);
    }
    return out;
}

QByteArray EncipherIt(const QByteArray& input, uint16_t key)
{
    QByteArray out(input.size(), Qt::Uninitialized);
    uint16_t s = key;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const uint8_t p = uint8_t(uint8_t(input[i]) ^ uint8_t(s >> 8));
        out[i] = char(p);
        s = uint16_t(uint16_t(s + p) * kEncryptItMultiplier + kEncryptItAddend);
    }
    return out;
}
