#pragma once
#include <QByteArray>
#include <QString>

class IniFile;

struct ConnectionSettings {
    QString location; // local path, or host:/path on a server
    QString user;
    QString password;
};

// The machine store key the installer writes (the organizer's and the backup tool's fallback).
QString PlenmarkMachineKey();

QString ConfigDatPath(); // <data folder>/config.dat

// One 257-byte record: byte 0 = n, bytes 1..n the TQBCrypt-enciphered password,
// zeros up to byte 255, byte 256 = n again. The password is cut to 255 bytes.
QByteArray BuildConfigRecord(const QString& password);
bool WriteConfigDat(const QString& path, const QString& password, QString* error);
bool ReadConfigDat(const QString& path, QString* password, QString* error);

// Reads the machine store key: false when the key does not exist. A value that
// cannot be read is logged with [0020180314] and the rest is used as read.
bool ReadMachineStoreConnection(ConnectionSettings* out);

// The location and user of [DATABASE] alone (no password, no fallback, nothing
// written): false when no location is there. The backup tool reads them too.
bool ReadIniConnection(const IniFile& ini, ConnectionSettings* out);

enum ConnectionConfigResult { ConfigReady = 0, ConfigNone = 1, ConfigUnreadable = 3 };
// The reading half of ConnectFromConfig: [DATABASE] + config.dat, or the machine
// store (which is then saved to the INI file and config.dat).
int ReadConnectionConfig(IniFile& ini, ConnectionSettings* out);

// Writes lokalizacja and uzytkownik, then config.dat afresh (mode 0600).
// A file error is reported with code 101756; the INI values stay written.
bool SaveConnectionConfig(IniFile& ini, const ConnectionSettings& s);
