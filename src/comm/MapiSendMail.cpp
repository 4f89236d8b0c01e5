/*
 * Hands one message to the desktop's mail client by running xdg-email and waiting for it to end.
 * Arguments turns the public fields into an argument list and sets aside the addresses it cannot
 * pass on; Send reports those, checks the estimated size, finds the program and starts it.
 * Failures after that estimate go through fail, which writes the detail to the log and shows the
 * user one general text.
 */
#include "MapiSendMail.h"
#include "ErrorLog.h"
#include "Messenger.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace
{
const QString kFailed = QStringLiteral("Nie udało się przekazać wiadomości do programu pocztowego.");

// The size of the text once xdg-email has percent-encoded it into the mailto.
qsizetype encodedSize(const QString& text)
{
    qsizetype n = 0;
    for (const char c : text.toUtf8()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '@' || c == '.' || c == '-' || c == '/' || c == '\\';
        // Counts UTF-8 bytes: a line feed leaves as %0D%0A, six characters, and a byte that is not
        // plain as %XX, three. So "a b" counts 1 + 3 + 1 = 5, and a Polish letter of two bytes
        // counts 6.
        n += c == '\n' ? 6 : plain ? 1 : 3;
    }
    return n;
}

void fail(const QString& why)
{
    WriteErrorLog(QStringLiteral("xdg-email: ") + why);
    ShowInfo(QStringLiteral("Błąd"), kFailed);
}
} // namespace

QString TMapiSendMail::HandOverAddress(const QString& address)
{
    if (address.startsWith(QLatin1String("SMTP:"), Qt::CaseInsensitive))
        return address.mid(5);
    return address;
}

bool TMapiSendMail::AddressAcceptable(const QString& address)
{
    if (address.count(u'@') != 1)
        return false;
    // The format category catches invisible characters, such as a zero-width space, that isSpace
    // does not report.
    for (const QChar c : address)
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

QStringList TMapiSendMail::Arguments(QStringList* skipped) const
{
    QStringList args{QStringLiteral("--utf8")};
    // xdg-email refuses an empty value; an empty subject or body is simply left out.
    if (!Subject.isEmpty())
        args << QStringLiteral("--subject") << Subject;
    // xdg-email ends every line it encodes with CR LF itself: lines joined with LF
    // reach the client as lines ended by CR LF.
    const QString body = Text.join(u'\n');
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    for (const QString& a : Too) {
        const QString address = HandOverAddress(a);
        if (AddressAcceptable(address))
            args << QStringLiteral("--to") << address;
        else if (skipped)
            skipped->append(a);
    }
    // Made absolute so that the path does not depend on the folder the started script works in.
    for (const QString& f : Attachments)
        args << QStringLiteral("--attach") << QFileInfo(f).absoluteFilePath();
    return args;
}

int TMapiSendMail::Send()
{
    QStringList skipped;
    const QStringList args = Arguments(&skipped);
    if (!skipped.isEmpty())
        ShowInfo(QStringLiteral("Uwaga"),
                 QStringLiteral("Pominięto adresy, których nie można przekazać do programu pocztowego: ") +
                     skipped.join(QStringLiteral(", ")));
    qsizetype size = 0;
    for (const QString& a : args)
        size += encodedSize(a) + 4;
    if (size > kMaxEncodedBytes) {
        WriteErrorLog(QStringLiteral("xdg-email: wiadomość za długa (%1 B)").arg(size));
        ShowInfo(QStringLiteral("Uwaga"),
                 QStringLiteral("Wiadomość jest zbyt długa, aby przekazać ją do programu pocztowego."));
        return -1;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        fail(QStringLiteral("nie znaleziono programu"));
        return -1;
    }

    QProcess p;
    // Standard error is merged into the output, so the log text built from readAll below also
    // holds what xdg-email complained about.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    // QProcess does not emit finished for a program that failed to start; without this handler the
    // loop could wait for ever.
    QObject::connect(&p, &QProcess::errorOccurred, &loop, [&loop, &p](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart || p.state() == QProcess::NotRunning)
            loop.quit();
    });
    p.start(program, args);
    // xdg-email may wait for a mail client it had to start; the program stays usable meanwhile.
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    if (p.error() == QProcess::FailedToStart) {
        fail(p.errorString());
        return -1;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        fail(QStringLiteral("kod %1: %2")
                 .arg(p.exitCode())
                 .arg(QString::fromLocal8Bit(p.readAll()).trimmed()));
        return -1;
    }
    return 0;
}
