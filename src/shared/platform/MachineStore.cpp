/*
 * Maps a registry-style key path to an INI file and reads or writes single values in it. Each call
 * opens its own IniFile, so a store object holds nothing but the path. Readers leave the caller's
 * variable untouched when they return false.
 */
#include "MachineStore.h"
#include "../IniFile.h"

#include <QFileInfo>
#include <cctype>

namespace
{
const QString kSection = QStringLiteral("Values");
// The values include the enciphered database password: the owner writes, the
// office's group reads, nobody else.
constexpr QFileDevice::Permissions kFileMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
} // namespace

QString MachineStore::root()
{
    QString r = qEnvironmentVariable("PLENMARK_MACHINE_ROOT");
    if (r.isEmpty())
        r = QStringLiteral("/etc/xdg");
    while (r.size() > 1 && r.endsWith(u'/'))
        r.chop(1);
    return r;
}

MachineStore::MachineStore(const QString& keyPath)
{
    QString p = keyPath;
    p.replace(u'\\', u'/');
    // The prefix is tested after the backslashes are turned, so "software\A\B" also matches; its 9
    // characters are dropped, leaving "A/B".
    if (p.startsWith(QStringLiteral("SOFTWARE/"), Qt::CaseInsensitive))
        p = p.mid(9);
    m_file = root() + u'/' + p + QStringLiteral(".ini");
}

bool MachineStore::exists() const
{
    return QFileInfo(m_file).isFile();
}

bool MachineStore::readInteger(const QString& name, int* value) const
{
    IniFile ini(m_file);
    if (!ini.valueExists(kSection, name))
        return false;
    bool ok = false;
    // Text that is no number, or does not fit an int, counts as a failed read.
    const int v = ini.readString(kSection, name).trimmed().toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

bool MachineStore::readBinary(const QString& name, QByteArray* value) const
{
    IniFile ini(m_file);
    if (!ini.valueExists(kSection, name))
        return false;
    const QByteArray hex = ini.readString(kSection, name).trimmed().toLatin1();
    // QByteArray::fromHex() skips characters that are not hex digits, so damaged text would decode
    // to wrong bytes without an error. An empty value passes and gives an empty array.
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    if (hex.size() % 2)
        return false;
    *value = QByteArray::fromHex(hex);
    return true;
}

bool MachineStore::writeInteger(const QString& name, int value)
{
    IniFile ini(m_file);
    ini.setFileMode(kFileMode);
    ini.writeInteger(kSection, name, value);
    return !ini.lastWriteFailed();
}

bool MachineStore::writeBinary(const QString& name, const QByteArray& value)
{
    IniFile ini(m_file);
    ini.setFileMode(kFileMode);
    ini.writeString(kSection, name, QString::fromLatin1(value.toHex()));
    return !ini.lastWriteFailed();
}
