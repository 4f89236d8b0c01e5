// Build and installation helper:
//   plk_encipher script IN OUT     enciphers a clear-text SQL script with EncryptIt
//   plk_encipher decipher IN OUT   the reverse, to read a shipped script
//   plk_encipher store KEYPATH [--password-file FILE]
//                                  writes location, user and password into the machine
//                                  store key. From a terminal it asks for them, the
//                                  password without echo; otherwise it reads them as
//                                  lines of standard input (for scripts). With
//                                  --password-file the password is the file's first line
//                                  and only location and user are read. The password
//                                  never stands on a command line.
#include "Crypt.h"
#include "platform/MachineStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace
{
int transform(const QString& in, const QString& out, bool encipher)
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

// One line of standard input without its line end; none at the end of the input.
std::optional<QString> readLine()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

// The terminal's settings while echo is off, so that a signal puts them back.
struct termios g_saved;
volatile std::sig_atomic_t g_echoOff = 0;

void restoreEcho()
{
    if (g_echoOff) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
        g_echoOff = 0;
    }
}

void onSignal(int sig)
{
    restoreEcho(); // tcsetattr may be called from a handler
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Asks on the terminal; the answer is not shown when `hidden`.
std::optional<QString> ask(const char* prompt, bool hidden)
{
    if (hidden && ::tcgetattr(STDIN_FILENO, &g_saved) == 0) {
        struct termios quiet = g_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL; // the line end still shows, the next prompt starts on a new line
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            std::signal(sig, onSignal);
        if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0)
            g_echoOff = 1;
    }
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    std::optional<QString> answer = readLine();
    restoreEcho();
    return answer;
}

std::optional<QString> passwordFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "nie można odczytać pliku hasła %s\n", qPrintable(fileName));
        return std::nullopt;
    }
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

int store(const QString& keyPath, const QString& passwordFile)
{
    const bool terminal = ::isatty(STDIN_FILENO);
    const char* const prompts[3] = {"Lokalizacja bazy danych: ", "Użytkownik: ", "Hasło: "};
    QString values[3];
    for (int i = 0; i < 3; ++i) {
        std::optional<QString> v;
        if (i == 2 && !passwordFile.isEmpty())
            v = passwordFromFile(passwordFile);
        else if (terminal)
            v = ask(prompts[i], i == 2);
        else
            v = readLine();
        if (!v) {
            if (i < 2 || passwordFile.isEmpty())
                std::fprintf(stderr, "brak danych: oczekiwano lokalizacji, użytkownika i hasła\n");
            return 1; // nothing is written from a partial entry
        }
        values[i] = *v;
    }
    MachineStore s(keyPath);
    for (int i = 0; i < 3; ++i) {
        const QByteArray enc = EncipherIt(values[i].toUtf8(), DefaultEncryptItKey());
        const QString n = QStringLiteral("param%1").arg(i + 1);
        if (!s.writeInteger(n + u's', int(enc.size())) || !s.writeBinary(n, enc)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(s.filePath()));
            return 1;
        }
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && (args[1] == QLatin1String("script") || args[1] == QLatin1String("decipher")))
        return transform(args[2], args[3], args[1] == QLatin1String("script"));
    if (args.size() >= 3 && args[1] == QLatin1String("store")) {
        QString keyPath, passwordFile;
        bool ok = true;
        for (qsizetype i = 2; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--password-file") && i + 1 < args.size() && passwordFile.isEmpty())
                passwordFile = args[++i];
            else if (keyPath.isEmpty() && !args[i].startsWith(QLatin1String("--")))
                keyPath = args[i];
            else
                ok = false;
        }
        if (ok && !keyPath.isEmpty())
            return store(keyPath, passwordFile);
    }
    std::fprintf(stderr, "usage: plk_encipher script|decipher IN OUT\n"
                         "       plk_encipher store KEYPATH [--password-file FILE]\n"
                         "         (from a terminal it asks; otherwise location, user and password\n"
                         "          are lines of standard input, the password left out with\n"
                         "          --password-file)\n");
    return 2;
}
