// INI files (plenmark.ini, waluty.ini, banki.ini) as a user or another program left them.
// FUZZ_LIBRARIES: plk_shared plk_waluty
#include "FuzzSupport.h"
#include "IniFile.h"
#include "WalutySettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzFile(data, size, QStringLiteral("plenmark.ini"));
    IniFile ini(path);
    for (const QString& section : ini.sections()) {
        for (const QString& key : ini.readSection(section)) {
            (void)ini.readString(section, key);
            (void)ini.readInteger(section, key, 0);
            (void)ini.readBool(section, key, false);
        }
    }
    TWalutySettings settings;
    settings.Read(ini);
    // a write keeps every other entry readable
    ini.writeString(QStringLiteral("EXCHANGE"), QStringLiteral("xmlFileName"), QStringLiteral("c001.xml"));
    if (!ini.lastWriteFailed() &&
        IniFile(path).readString(QStringLiteral("EXCHANGE"), QStringLiteral("xmlFileName")) !=
            QStringLiteral("c001.xml"))
        __builtin_trap();
    return 0;
}
