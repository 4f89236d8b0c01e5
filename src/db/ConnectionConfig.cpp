/*
 * Reads and writes the connection settings in three places: the INI file holds location and user,
 * config.dat the enciphered password, and the machine store serves as fallback.
 * ReadConnectionConfig tries the INI location first and copies settings found in the machine store
 * to the local files.
 */
#include "ConnectionConfig.h"
#include "Crypt.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "platform/DataFolder.h"
#include "platform/MachineStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace
{
const QString DB = QStringLiteral("DATABASE");

// Cut to at most 255 bytes without splitting a character.
QByteArray clip255(const QString& password)
{
    QByteArray bytes = password.toUtf8();
    if (bytes.size() <= 255)
        return bytes;
    // With 254 one-byte letters followed by a two-byte "ł" there are 256 bytes. bytes[255] is the
    // second half of "ł", so n drops to 254 and the whole letter is left out.
    qsizetype n = 255;
    while (n > 0 && (uint8_t(bytes[n]) & 0xC0) == 0x80)
        --n; // bytes[n] is a continuation byte: step back to the start of its character
    return bytes.left(n);
}
} // namespace

QString PlenmarkMachineKey()
{
    return QStringLiteral("SOFTWARE\\Quillbyte\\Plenmark\\DataBase");
}

QString ConfigDatPath()
{
    return GetDataFolder() + QStringLiteral("/config.dat");
}

QByteArray BuildConfigRecord(const QString& password)
{
    TQBCrypt c;
    c.FKey = TQBCrypt::ConfigKey();
    c.FCryptogram = clip255(password);
    c.Encrypt();
    QByteArray rec(257, '\0');
    // The length is taken after Encrypt, since it describes the stored bytes. A cryptogram of 8
    // bytes fills 1 to 8, leaves 9 to 255 zero and puts 8 at both ends.
    const int n = int(c.FCryptogram.size());
    rec[0] = char(n);
    for (int i = 0; i < n; ++i)
        rec[1 + i] = c.FCryptogram[i];
    rec[256] = char(n);
    return rec;
}

bool WriteConfigDat(const QString& path, const QString& password, QString* error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // owner only: the file holds the database password
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The result needs no check here: QSaveFile remembers a write error and commit() then fails,
    // leaving the previous file in place.
    f.write(BuildConfigRecord(password));
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool ReadConfigDat(const QString& path, QString* password, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Nie można otworzyć pliku %1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray rec = f.read(257);
    if (rec.size() < 257) {
        if (error)
            *error = QStringLiteral("Plik %1 jest uszkodzony (za krótki)").arg(path);
        return false;
    }
    // The cast matters where char is signed: a stored length of 200 would otherwise be read as
    // -56.
    const int n = uint8_t(rec[256]);
    TQBCrypt c;
    c.FKey = TQBCrypt::ConfigKey();
    c.FCryptogram = rec.mid(1, n);
    c.Decrypt();
    *password = QString::fromUtf8(c.FCryptogram);
    return true;
}

bool ReadMachineStoreConnection(ConnectionSettings* out)
{
    MachineStore store(PlenmarkMachineKey());
    if (!store.exists())
        return false;
    QString* targets[3] = {&out->location, &out->user, &out->password};
    // param1 to param3 are location, user and password, each with its length in a second value
    // such as param1s. The first one that fails ends the loop: if param2 is unreadable, the
    // location is set and the other two fields keep what they held.
    for (int i = 0; i < 3; ++i) {
        const QString n = QStringLiteral("param%1").arg(i + 1);
        int len = 0;
        QByteArray raw;
        if (!store.readInteger(n + u's', &len) || !store.readBinary(n, &raw) || len < 0 || len > raw.size()) {
            WriteErrorLog(QStringLiteral("[0020180314]  ") +
                          QStringLiteral("Nie można odczytać wartości %1 z %2").arg(n, store.filePath()));
            return true; // go on with what was read
        }
        *targets[i] = QString::fromUtf8(EncryptIt(raw.left(len), DefaultEncryptItKey()));
    }
    return true;
}

bool ReadIniConnection(const IniFile& ini, ConnectionSettings* out)
{
    out->location = ini.readString(DB, QStringLiteral("lokalizacja"));
    out->user = ini.readString(DB, QStringLiteral("uzytkownik"));
    return !out->location.isEmpty();
}

int ReadConnectionConfig(IniFile& ini, ConnectionSettings* out)
{
    *out = ConnectionSettings();
    if (ReadIniConnection(ini, out)) {
        QString err;
        // Once the INI file names a location, an unreadable config.dat ends the reading with an
        // error. The machine store is not consulted, so a password from there is never paired with
        // this location.
        if (!ReadConfigDat(ConfigDatPath(), &out->password, &err)) {
            ReportError(err, 101749);
            return ConfigUnreadable;
        }
        return ConfigReady;
    }
    if (!ReadMachineStoreConnection(out))
        return ConfigNone;
    SaveConnectionConfig(ini, *out);
    return ConfigReady;
}

bool SaveConnectionConfig(IniFile& ini, const ConnectionSettings& s)
{
    ini.writeString(DB, QStringLiteral("lokalizacja"), s.location);
    ini.writeString(DB, QStringLiteral("uzytkownik"), s.user);
    QString err;
    if (!WriteConfigDat(ConfigDatPath(), s.password, &err)) {
        ReportError(err, 101756);
        return false;
    }
    return true;
}
