/*
 * Holds two reversible byte ciphers. The class adds or subtracts a repeating text key, changing
 * its buffer in place. The free functions XOR each byte with the high half of a 16-bit state,
 * which then advances with the enciphered byte, so both directions run through the same states.
 */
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
        // The sum wraps at 256: byte 250 with key byte 10 gives 4, and Decrypt's 4 - 10 wraps back
        // to 250.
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

namespace
{
// The feedback step. In uint16_t the product would be done in (signed) int and
// overflow; 32-bit unsigned arithmetic wraps, and the low 16 bits are the result.
uint16_t nextState(uint16_t s, uint8_t feedback)
{
    return uint16_t((uint32_t(s) + feedback) * kEncryptItMultiplier + kEncryptItAddend);
}
} // namespace

QByteArray EncryptIt(const QByteArray& input, uint16_t key)
{
    QByteArray out(input.size(), Qt::Uninitialized);
    uint16_t s = key;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const uint8_t c = uint8_t(input[i]);
        out[i] = char(c ^ uint8_t(s >> 8));
        // The input byte is the enciphered one here, so it feeds the state before any deciphering
        // result is needed.
        s = nextState(s, c);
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
        // Feeds the output, not the input: EncryptIt sees only enciphered bytes and must reach the
        // same state.
        s = nextState(s, p);
    }
    return out;
}
