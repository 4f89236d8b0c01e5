// Build and installation helper:
//   plk_encipher script IN OUT     enciphers a clear-text SQL script with EncryptIt
//   plk_encipher decipher IN OUT   the reverse, to read a shipped script
//   plk_encipher store KEYPATH     reads location, user and password as three lines from
//                                  standard input and writes the machine store key
//                                  (the password never appears on a command line)
#include "Crypt.h"
#include "platform/MachineStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

static int transform(const QString& in, const QString& out, bool encipher)
{
    QFile f(in);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(in));
        return 1;
    }
    const QByteArray data = f.readAll();
    const uint16_t key = DefaultEncryptItKey();
    QSaveFile o(out);
    if (!o.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    o.write(encipher ? EncipherIt(data, key) : EncryptIt(data, key));
    return o.commit() ? 0 : 1;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && (args[1] == QLatin1String("script") || args[1] == QLatin1String("decipher")))
        return transform(args[2], args[3], args[1] == QLatin1String("script"));
    if (args.size() == 3 && args[1] == QLatin1String("store")) {
        QTextStream in(stdin);
        const QString values[3] = {in.readLine(), in.readLine(), in.readLine()};
        MachineStore store(args[2]);
        for (int i = 0; i < 3; ++i) {
            const QByteArray enc = EncipherIt(values[i].toUtf8(), DefaultEncryptItKey());
            const QString n = QStringLiteral("param%1").arg(i + 1);
            if (!store.writeInteger(n + u's', int(enc.size())) || !store.writeBinary(n, enc)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(store.filePath()));
                return 1;
            }
        }
        return 0;
    }
    std::fprintf(stderr, "usage: plk_encipher script|decipher IN OUT | store KEYPATH < values\n");
    return 2;
}
