// The files of the news folder as a news server may serve them: the news text, the
// update information (upgradeinfo.ini) and a configuration update, applied to a data
// folder. Whatever the update holds, only the listed switches of plenmark.ini change.
// FUZZ_LIBRARIES: plk_shared plk_comm_files
#include "FuzzSupport.h"
#include "IniFile.h"
#include "NewsFiles.h"

namespace
{
const QByteArray kLocal = "[DATABASE]\nlokalizacja=/srv/plenmark.fdb\nuzytkownik=jan\n\n"
                          "[VERSION]\nmain=2.1\ntips=4\n\n"
                          "[TOOLS]\nname0=Waluty\ndir0=#\nname7=\ndir7=\n\n"
                          "[OPTIONS]\nnewsURL=http://127.0.0.1/news/\nURLMain=http://127.0.0.1/\n"
                          "Email=pomoc@example.com\npytajPrzedZamknieciem=1\n\n"
                          "[CHOICE]\nprojStatus=1\n\n"
                          "[INI]\nfile=stara.txt\n\n";

bool listed(const QString& section, const QString& key)
{
    for (const ConfigUpdateKey& k : ConfigUpdateKeys())
        if (section == QLatin1String(k.section) && key == QLatin1String(k.key))
            return true;
    return false;
}

void checkVersions(const QString& a, const QString& b)
{
    const std::optional<int> ab = CompareVersions(a, b);
    const std::optional<int> ba = CompareVersions(b, a);
    if (ab.has_value() != ba.has_value() || (ab && *ab != -*ba))
        __builtin_trap();
    if (ab && *CompareVersions(a, a) != 0)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    for (const QString& line : DecodeLines(bytes)) // the news window's text
        if (line.contains(u'\n'))
            __builtin_trap();

    // upgradeinfo.ini: every version it publishes compared with the installed ones
    const IniFile info(FuzzFile(data, size, QStringLiteral("download/upgradeinfo.ini")));
    const QString installed = QStringLiteral("2.1");
    checkVersions(info.readString(QStringLiteral("VERSION"), QStringLiteral("main")), installed);
    for (int i = 0; i < 16; ++i)
        checkVersions(info.readString(QStringLiteral("TOOLS"), QStringLiteral("ver%1").arg(i)),
                      info.readString(QStringLiteral("VERSION"), QStringLiteral("tips")));

    // the configuration update, applied to a fresh data folder
    const QString folder = FuzzFolder() + QStringLiteral("/data");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/plenmark.ini");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(kLocal) != kLocal.size())
            return 0;
    }
    const QList<ConfigChange> changes = ParseConfigUpdate(bytes);
    for (const ConfigChange& c : changes) {
        const CheckedConfigChange checked = CheckConfigChange(c);
        if (checked.allowed &&
            (!listed(checked.section, checked.key) || !IniFile::WritableValue(checked.value)))
            __builtin_trap();
    }
    const ConfigUpdateResult r = ApplyConfigChanges(folder, changes);
    if (r.applied + r.failed + r.refusals.size() != changes.size())
        __builtin_trap();
    const IniFile before(FuzzFile(reinterpret_cast<const uint8_t*>(kLocal.constData()), size_t(kLocal.size()),
                                  QStringLiteral("before.ini")));
    const IniFile after(path);
    if (after.sections() != before.sections())
        __builtin_trap();
    for (const QString& section : after.sections()) {
        for (const QString& key : after.readSection(section)) {
            const bool mayChange = listed(section, key);
            if (!mayChange && (!before.valueExists(section, key) ||
                               after.readString(section, key) != before.readString(section, key)))
                __builtin_trap(); // a setting off the list was added or changed
        }
        for (const QString& key : before.readSection(section))
            if (!after.valueExists(section, key))
                __builtin_trap();
    }
    if (QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) !=
        QStringList{QStringLiteral("plenmark.ini")})
        __builtin_trap(); // no other file was written
    return 0;
}
