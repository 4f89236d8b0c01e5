// An INI write of any section, key and value, then a read: what the writer accepts
// reads back unchanged and leaves the other entries as they were; what it refuses
// leaves the file untouched.
// FUZZ_LIBRARIES: plk_shared
#include "FuzzSupport.h"
#include "IniFile.h"

namespace
{
// The three texts: the first byte chooses UTF-8 or raw UTF-16 (lone surrogates and
// all), the next two the lengths of the section and the key.
QStringList texts(const QByteArray& in)
{
    if (in.size() < 3)
        return {};
    const bool utf16 = (uint8_t(in[0]) & 1) != 0;
    const qsizetype lens[2] = {uint8_t(in[1]), uint8_t(in[2])};
    QByteArray rest = in.mid(3);
    QStringList out;
    for (int i = 0; i < 3; ++i) {
        const qsizetype n = i < 2 ? std::min(lens[i] * (utf16 ? 2 : 1), rest.size()) : rest.size();
        const QByteArray part = rest.left(n);
        rest = rest.mid(n);
        out << (utf16 ? QString(reinterpret_cast<const QChar*>(part.constData()), part.size() / 2)
                      : QString::fromUtf8(part));
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList t = texts(FuzzBytes(data, size));
    if (t.size() != 3)
        return 0;
    const QString &section = t[0], &key = t[1], &value = t[2];
    const QString path = FuzzFolder() + QStringLiteral("/roundtrip.ini");
    QFile::remove(path);
    {
        IniFile seed(path);
        seed.writeString(QStringLiteral("OPTIONS"), QStringLiteral("keep"), QStringLiteral("1"));
        seed.writeString(QStringLiteral("TOOLS"), QStringLiteral("dir7"), QString());
        if (seed.lastWriteFailed())
            return 0;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray before = f.readAll();
    f.close();

    IniFile ini(path);
    ini.writeString(section, key, value);
    const bool accepted =
        IniFile::WritableName(section) && IniFile::WritableName(key) && IniFile::WritableValue(value);
    if (ini.lastWriteFailed()) {
        if (accepted)
            __builtin_trap(); // a write the writer accepts does not fail on a writable folder
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != before)
            __builtin_trap(); // a refused write changed the file
        return 0;
    }
    if (!accepted)
        __builtin_trap();
    const IniFile again(path);
    if (again.readString(section, key, QStringLiteral("\x01missing")) != value)
        __builtin_trap();
    auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    // the section is there under its own name unless it is one of the two written before
    const QStringList sections = again.sections();
    if (!same(section, QStringLiteral("OPTIONS")) && !same(section, QStringLiteral("TOOLS")) &&
        sections != QStringList({QStringLiteral("OPTIONS"), QStringLiteral("TOOLS"), section}))
        __builtin_trap();
    if (!same(section, QStringLiteral("OPTIONS")) && !again.readSection(section).contains(key))
        __builtin_trap();
    // the entries written before are unchanged unless this write replaced one of them
    if (!(same(section, QStringLiteral("OPTIONS")) && same(key, QStringLiteral("keep"))) &&
        again.readString(QStringLiteral("OPTIONS"), QStringLiteral("keep")) != QStringLiteral("1"))
        __builtin_trap();
    if (!(same(section, QStringLiteral("TOOLS")) && same(key, QStringLiteral("dir7"))) &&
        again.readString(QStringLiteral("TOOLS"), QStringLiteral("dir7"), QStringLiteral("x")) != QString())
        __builtin_trap();
    return 0;
}
