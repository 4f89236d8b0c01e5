/*
 * Runs the error log and the error box for real and reads back the bytes that reach the log file.
 * Each test that writes first creates a TestEnv, which decides where the data folder lies, and
 * then pins the Clock if the time stamp is to be compared. ReportError feeds two outputs, a
 * message box and a log line, so those tests also put up a ScriptedMessenger, which records the
 * box instead of showing it.
 */
#include "Clock.h"
#include "ErrorLog.h"
#include "ScriptedMessenger.h"
#include "TestEnv.h"
#include "platform/DataFolder.h"

#include <QtTest>

class TestErrorLog : public QObject
{
    Q_OBJECT
private slots:
    void reportErrorShowsBoxAndWritesCodedLine()
    {
        TestEnv env;
        ScriptedMessenger msg;
        // Single digits in the fixed time show the padding: 7:08:09 on 5 March must come out as
        // 2026.03.05 07:08:09.
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)));
        ReportError("violation of PRIMARY KEY", 22);
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].caption, QString("Błąd bazy danych"));
        QCOMPARE(msg.calls[0].text,
                 QString("Wystąpił nieoczekiwany błąd. Orginalny komunikat: violation of PRIMARY KEY"));
        // The code is filled with zeros to ten digits, so 22 becomes 0000000022, and two spaces
        // stand between stamp, code and text.
        QCOMPARE(ReadAll(env.dataFolder() + "/debug/error.log"),
                 QByteArray("2026.03.05 07:08:09  [0000000022]  violation of PRIMARY KEY\n"));
    }

    void linesAppendInCallOrderAsUtf8()
    {
        TestEnv env;
        Clock::setFixed(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        WriteErrorLog("pierwsza łódź");
        // CodedLogText only builds the text with the code in front; the stamp and the line end
        // come from WriteErrorLog.
        WriteErrorLog(CodedLogText(571413, "log: second"));
        const QByteArray log = ReadAll(ErrorLogPath());
        QCOMPARE(log, QString("2026.12.31 23:59:59  pierwsza łódź\n"
                              "2026.12.31 23:59:59  [0000571413]  log: second\n")
                          .toUtf8());
    }

    void multiLineMessageIsOneEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("LF") << "Error while connecting\nunavailable database"
                            << "Error while connecting | unavailable database";
        QTest::newRow("CR") << "Error while connecting\runavailable database"
                            << "Error while connecting | unavailable database";
        QTest::newRow("CRLF") << "Error while connecting\r\nunavailable database"
                              << "Error while connecting | unavailable database";
        // CRLF counts as one break, so this text has two breaks and gets two separators, not
        // three.
        QTest::newRow("mixed, three lines") << "a\r\nb\nc"
                                            << "a | b | c";
        // Two LFs are two breaks with an empty piece between them, which keeps its place between
        // the separators.
        QTest::newRow("empty line kept") << "a\n\nb"
                                         << "a |  | b";
        QTest::newRow("break at the end") << "ostatnia\r\n"
                                          << "ostatnia";
        QTest::newRow("one line unchanged") << "jedna linia | już"
                                            << "jedna linia | już";
    }

    void multiLineMessageIsOneEntry()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        TestEnv env;
        ScriptedMessenger msg;
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)));
        ReportError(text, 571413);
        // A second entry shows that the first one ended in exactly one line end, also where the
        // message brought its own break.
        WriteErrorLog("następna");
        QCOMPARE(ReadAll(ErrorLogPath()), QString("2026.03.05 07:08:09  [0000571413]  " + written +
                                                  "\n2026.03.05 07:08:09  następna\n")
                                              .toUtf8());
        QCOMPARE(msg.calls.size(), 1);
        QVERIFY(msg.calls[0].text.endsWith(text)); // the box shows the message as it came
    }

    void unwritableLogIsSilent()
    {
        TestEnv env;
        // A file where the debug folder should be: the folder cannot be made.
        QDir().mkpath(env.dataFolder());
        QVERIFY(WriteAll(env.dataFolder() + "/debug", "x"));
        WriteErrorLog("lost"); // must neither throw nor crash
        QCOMPARE(ReadAll(env.dataFolder() + "/debug"), QByteArray("x"));
        // Ten digits are the least width, not a limit, and 9999999999 does not fit into 32 bits,
        // so the code must stay a 64-bit number on its way into the text.
        QCOMPARE(CodedLogText(9999999999LL, "t"), QString("[9999999999]  t"));
    }
};

QTEST_GUILESS_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
