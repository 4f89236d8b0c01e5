#include "ErrorLog.h"
#include "Clock.h"
#include "Messenger.h"
#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>

QString ErrorLogPath()
{
    return GetDataFolder() + QStringLiteral("/debug/error.log");
}

QString ErrorLogLineText(const QString& text)
{
    // One entry is one line: a server message of several lines (CR, LF or CRLF) is
    // joined with " | ", so every line of the file starts with its time stamp. Breaks
    // at the end are dropped rather than leaving a dangling separator.
    QString t = text;
    while (t.endsWith(u'\n') || t.endsWith(u'\r'))
        t.chop(1);
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    t.replace(u'\r', QStringLiteral(" | "));
    t.replace(u'\n', QStringLiteral(" | "));
    return t;
}

void WriteErrorLog(const QString& text)
{
    try {
        const QString path = ErrorLogPath();
        QDir().mkpath(GetDataFolder() + QStringLiteral("/debug"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QString line = Clock::now().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")) +
                             QStringLiteral("  ") + ErrorLogLineText(text) + u'\n';
        f.write(line.toUtf8());
    } catch (...) {
        // logging never raises
    }
}

QString CodedLogText(qint64 code, const QString& text)
{
    // Code 42 gives "[0000000042]  " before the text.
    return u'[' + QString::number(code).rightJustified(10, u'0') + QStringLiteral("]  ") + text;
}

QString UnexpectedErrorText(const QString& serverText)
{
    return QStringLiteral("Wystąpił nieoczekiwany błąd. Orginalny komunikat: ") + serverText;
}

void ReportError(const QString& text, qint64 code)
{
    try {
        ShowInfo(QStringLiteral("Błąd bazy danych"), UnexpectedErrorText(text));
    } catch (...) {
    }
    WriteErrorLog(CodedLogText(code, text));
}

QString ConflictMessage()
{
    return QStringLiteral("Inne stanowisko zmieniało w tym samym czasie te same dane, dlatego zmiana nie "
                          "została zapisana. Spróbuj ponownie.");
}

void ReportConflict(const QString& serverText, qint64 code)
{
    try {
        ShowInfo(QStringLiteral("Uwaga"), ConflictMessage());
    } catch (...) {
    }
    WriteErrorLog(CodedLogText(code, serverText));
}
