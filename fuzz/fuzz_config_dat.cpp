// config.dat as another program or a broken disk left it, read by the organizer's own
// reader; a password read back is written and read again unchanged.
// FUZZ_LIBRARIES: plk_db plk_shared
#include "ConnectionConfig.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzFile(data, size, QStringLiteral("config.dat"));
    QString password, error;
    if (!ReadConfigDat(path, &password, &error)) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    // a password that fits the record survives a write and a read
    if (password.toUtf8().size() <= 255) {
        const QString again = FuzzFolder() + QStringLiteral("/again.dat");
        QString back;
        if (WriteConfigDat(again, password, &error) &&
            (!ReadConfigDat(again, &back, &error) || back != password))
            __builtin_trap();
    }
    return 0;
}
