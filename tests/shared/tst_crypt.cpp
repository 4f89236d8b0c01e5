/*
 * Checks two reversible byte ciphers. The first is an object that changes its text buffer in place
 * by adding the bytes of its key; the second is a pair of free functions that take data and a
 * 16-bit key and return the result. In that pair EncipherIt goes from plain to cipher and
 * EncryptIt goes back, so the two must not be swapped. Besides round trips, fixed vectors pin the
 * exact bytes.
 */
#include "Crypt.h"

#include <QtTest>

class TestCrypt : public QObject
{
    Q_OBJECT
private slots:
    void qbCryptAddsKeyBytesInTurn()
    {
        // The key is one byte shorter than the text, so it starts over at the fourth byte: 'Z' is
        // paired with 'a' again, giving 90 + 97 = 187.
        TQBCrypt c;
        c.FKey = "abc";
        c.FCryptogram = "WXYZ";
        c.Encrypt();
        QByteArray expected;
        for (const auto& [p, k] : {std::pair{'W', 'a'}, {'X', 'b'}, {'Y', 'c'}, {'Z', 'a'}})
            expected.append(char(uint8_t(p) + uint8_t(k)));
        QCOMPARE(c.FCryptogram, expected);
        c.Decrypt();
        QCOMPARE(c.FCryptogram, QByteArray("WXYZ"));
    }
    void qbCryptWraps()
    {
        TQBCrypt c;
        // Sums are taken modulo 256: 250 + 10 = 260 is stored as 4, and 4 - 10 = -6 comes back as
        // 250.
        c.FKey = QByteArray(1, char(10));
        c.FCryptogram = QByteArray(1, char(250));
        c.Encrypt();
        QCOMPARE(uint8_t(c.FCryptogram[0]), uint8_t(4));
        c.Decrypt();
        QCOMPARE(uint8_t(c.FCryptogram[0]), uint8_t(250));
    }
    void qbCryptEmptyKeyOrText()
    {
        TQBCrypt c;
        // No key is set yet, and encrypting must then leave the text as it is.
        c.FCryptogram = "secret";
        c.Encrypt();
        QCOMPARE(c.FCryptogram, QByteArray("secret"));
        c.FKey = TQBCrypt::ConfigKey();
        QCOMPARE(c.FKey, QByteArray("Tq8!vR2m$Lp7=Wz4eN0x"));
        c.FCryptogram.clear();
        c.Encrypt();
        QVERIFY(c.FCryptogram.isEmpty());
    }

    void encryptItRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("localhost:/var/lib/firebird/plenmark.fdb");
        QByteArray all;
        // Takes in each byte value once, so zero bytes and values above 127 have to survive too.
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        QTest::newRow("all bytes") << all;
    }
    void encryptItRoundTrip()
    {
        QFETCH(QByteArray, plain);
        const QByteArray enc = EncipherIt(plain, DefaultEncryptItKey());
        QCOMPARE(enc.size(), plain.size());
        QCOMPARE(EncryptIt(enc, DefaultEncryptItKey()), plain);
        // An empty text equals its own cipher, so the checks for a difference would fail on it.
        if (!plain.isEmpty()) {
            QVERIFY(enc != plain);
            // A wrong key raises no error: the result has the right size but other bytes.
            const QByteArray other = EncryptIt(enc, 12345);
            QCOMPARE(other.size(), plain.size());
            QVERIFY(other != plain);
        }
    }
    void encryptItFeedbackFromCipherByte()
    {
        // The first byte only depends on the key's high byte; the second on the feedback.
        QCOMPARE(DefaultEncryptItKey(), uint16_t(40263));
        const QByteArray enc = EncipherIt("AA", 40263);
        QCOMPARE(uint8_t(enc[0]), uint8_t('A' ^ (40263 >> 8)));
        // Worked through: 40263 is 0x9D47, so the first byte is 0x41 XOR 0x9D = 0xDC. Adding that
        // cipher byte, multiplying and adding leaves s = 55206, or 0xD7A6, and the second byte is
        // 0x41 XOR 0xD7 = 0x96.
        const uint16_t s =
            uint16_t((uint32_t(40263) + uint8_t(enc[0])) * kEncryptItMultiplier + kEncryptItAddend);
        QCOMPARE(uint8_t(enc[1]), uint8_t('A' ^ (s >> 8)));
    }

    // Bytes worked out apart from this code, from the routine's definition: output =
    // byte XOR high byte of s, then s := (s + cipher byte) * 52845 + 22719 modulo 65536.
    // The key 65535 with bytes 0xFF takes the product far beyond the range of int.
    void encryptItKnownVectors_data()
    {
        // QFETCH needs the very type given here, so the key is fetched as int and narrowed to 16
        // bits at the call.
        QTest::addColumn<int>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        auto hex = [](const char* digits) { return QByteArray::fromHex(digits); };
        QTest::newRow("two letters") << 40263 << QByteArray("AA") << hex("dc96");
        QTest::newRow("location") << 40263 << QByteArray("localhost:/var/lib/firebird/plenmark.fdb")
                                  << hex("f1a9cd3b5534db81b4d23261c3f906dc47fe24758e06870d"
                                         "61892ee2e649f6f45ec17f67ca2600a4");
        QTest::newRow("Polish letters, Windows-1250") << 40263 << hex("5a61bff3b3e6") << hex("c7893319cf1f");
        // 0xFF XOR 0xFF gives 0x00. Then s = 65535 * 52845 + 22719 modulo 65536 = 35410, or
        // 0x8A52, and 0xFF XOR 0x8A gives 0x75.
        QTest::newRow("largest key and bytes") << 65535 << hex("ffffffff") << hex("00756ed7");
        // The first byte passes unchanged as 0x00, and s becomes the bare addend 22719, or 0x58BF,
        // hence 0x58 next.
        QTest::newRow("zero key, zero bytes") << 0 << hex("00000000") << hex("0058c948");
        // deciphering bytes that no enciphering produced on purpose
        QTest::newRow("deciphered 0xFF run") << 40263 << hex("62ef86223ad8") << hex("ffffffffffff");
    }
    void encryptItKnownVectors()
    {
        QFETCH(int, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        // Each direction is held against fixed bytes, since an error made alike in both functions
        // would cancel out in a round trip.
        QCOMPARE(EncipherIt(plain, uint16_t(key)), cipher);
        QCOMPARE(EncryptIt(cipher, uint16_t(key)), plain);
    }
};

QTEST_GUILESS_MAIN(TestCrypt)
#include "tst_crypt.moc"
