#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

// Additive byte cipher with a text key (the password in config.dat).
class TQBCrypt
{
public:
    QByteArray FKey;
    QByteArray FCryptogram;

    void Encrypt();
    void Decrypt();
    // The key every program that reads config.dat uses (a build setting).
    static QByteArray ConfigKey();
};

// Stream cipher with a 16-bit key and feedback (machine store values, SQL scripts).
constexpr uint16_t kEncryptItMultiplier = 52845;
constexpr uint16_t kEncryptItAddend = 22719;
uint16_t DefaultEncryptItKey(); // the organizer's key (a build setting)

QByteArray EncryptIt(const QByteArray& input, uint16_t key);  // deciphers
QByteArray EncipherIt(const QByteArray& input, uint16_t key); // the matching enciphering routine
