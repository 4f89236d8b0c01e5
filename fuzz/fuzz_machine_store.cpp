// The machine store's file: integers and hex values, deciphered as the connection
// settings are.
// FUZZ_LIBRARIES: plk_shared
#include "Crypt.h"
#include "FuzzSupport.h"
#include "platform/MachineStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Set before the store below is built; once is enough, as FuzzFolder() returns one path for
    // the whole process.
    static const bool rooted = [] {
        qputenv("PLENMARK_MACHINE_ROOT", QFile::encodeName(FuzzFolder()));
        return true;
    }();
    (void)rooted;
    FuzzFile(data, size, QStringLiteral("Quillbyte/Plenmark/DataBase.ini"));
    MachineStore store(QStringLiteral("SOFTWARE\\Quillbyte\\Plenmark\\DataBase"));
    for (int i = 1; i <= 3; ++i) {
        const QString n = QStringLiteral("param%1").arg(i);
        int len = 0;
        QByteArray raw;
        // The length comes from the input as well, so it is checked against the bytes read: with
        // param1s at 40 and 10 bytes in param1, the pair is skipped.
        if (store.readInteger(n + u's', &len) && store.readBinary(n, &raw) && len >= 0 && len <= raw.size())
            (void)QString::fromUtf8(EncryptIt(raw.left(len), DefaultEncryptItKey()));
    }
    return 0;
}
