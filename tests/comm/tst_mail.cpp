// Handing messages to the mail client through the real xdg-email, and the recipient
// lists and stored message texts on a real embedded database.
#include "DataBase.h"
#include "EmailMessages.h"
#include "MailClientStub.h"
#include "MapiSendMail.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include <QtTest>

// The sending tests put a MailClientStub in place of the mail client and read back the fields it
// was given. The other half reads recipients, groups and stored texts from one database that is
// filled once. There is no init here: a test that needs an environment or a connection creates its
// own as local variables.
class TestMail : public QObject
{
    Q_OBJECT
    TestDatabase* m_tdb = nullptr;

private slots:
    void initTestCase()
    {
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        QString error;
        // E3 has no e-mail address but belongs to both project 77 and team 501, so any list that
        // includes him is wrong. Team 501 is "Zespół B" and 502 is "Zespół A", so the order of the
        // numbers differs from the order of the names. Entry 601 has no stored text here, which
        // definitionRoundTrip needs.
        QVERIFY2(m_tdb->exec({"DELETE FROM EMPLOYEES", "DELETE FROM DICTIONARY WHERE IDTYPE<>'VATST'",
                              "INSERT INTO EMPLOYEES (IDEMPLOYEE, SURNAME, NAME, EMAIL, ISADMIN) VALUES "
                              "('E1', 'Nowak', 'Jan', 'jan@firma.pl', 'N')",
                              "INSERT INTO EMPLOYEES (IDEMPLOYEE, SURNAME, NAME, EMAIL, ISADMIN) VALUES "
                              "('E2', 'Adamska', 'Ewa', 'ewa@firma.pl', 'N')",
                              "INSERT INTO EMPLOYEES (IDEMPLOYEE, SURNAME, NAME, EMAIL, ISADMIN) VALUES "
                              "('E3', 'Zięba', 'Olek', '', 'N')",
                              "INSERT INTO EMPLOYEES (IDEMPLOYEE, SURNAME, NAME, EMAIL, ISADMIN) VALUES "
                              "('E4', 'Nowak', 'Adam', 'adam@firma.pl', 'N')",
                              "INSERT INTO DICTIONARY VALUES (501, 'USRGR', 'Zespół B', '', '')",
                              "INSERT INTO DICTIONARY VALUES (502, 'USRGR', 'Zespół A', '', '')",
                              "INSERT INTO DICTIONARY VALUES (601, 'EMAIL', 'Zaproszenie', '', '')",
                              "INSERT INTO USERSGROUPS VALUES (501, 'E1')",
                              "INSERT INTO USERSGROUPS VALUES (501, 'E3')",
                              "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE) VALUES (77, 'E2')",
                              "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE) VALUES (77, 'E4')",
                              "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE) VALUES (77, 'E3')"},
                             &error),
                 qPrintable(error));
    }
    void cleanupTestCase() { delete m_tdb; }

    // The last row gives six addresses, of which two are passed on. The other four have no at
    // sign, a space, two at signs and a tab, and the notice must name them in the order they were
    // given.
    void sendHandsOver_data()
    {
        QTest::addColumn<QStringList>("too");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QString>("notice");
        QTest::newRow("plain") << QStringList{"jan@firma.pl", "ewa@firma.pl"}
                               << QStringList{"jan@firma.pl", "ewa@firma.pl"} << QString();
        // The prefix is part of the stored recipient but must not reach the client.
        QTest::newRow("smtp") << QStringList{"SMTP:jan@firma.pl"} << QStringList{"jan@firma.pl"} << QString();
        // a mailto or an option given as an address stays an address after --to
        QTest::newRow("hostile")
            << QStringList{"mailto:x@y.pl?attach=/etc/passwd",
                           "--attach",
                           "-v@x.pl",
                           "a b@c.pl",
                           "a@b@c.pl",
                           "x\t@y.pl"}
            << QStringList{"mailto:x@y.pl?attach=/etc/passwd", "-v@x.pl"}
            << QString("Pominięto adresy, których nie można przekazać do programu pocztowego: "
                       "--attach, a b@c.pl, a@b@c.pl, x\t@y.pl");
    }
    // Sends one message with awkward characters in every field and compares what the client
    // received with what was set. Leaving out some addresses is not a failure: Send still returns
    // 0 and the notice alone tells the user.
    void sendHandsOver()
    {
        QFETCH(QStringList, too);
        QFETCH(QStringList, to);
        QFETCH(QString, notice);
        TestEnv env;
        MailClientStub client;
        ScriptedMessenger msg;
        QTemporaryDir files;
        // The space and the letter outside ASCII check that the path arrives as one unbroken
        // argument.
        const QString attachment = files.path() + "/raport ą.txt";
        QVERIFY(WriteAll(attachment, "x"));
        TMapiSendMail mail;
        // The characters & ? % have a meaning of their own in a mailto address, so they show
        // whether the subject is encoded and decoded correctly.
        mail.Subject = "Spotkanie & plan? 100%";
        // The entries are joined with CR LF, and the empty one in the middle must survive as a
        // blank line.
        mail.Text = {"Zażółć gęślą jaźń", "", "linia 3"};
        mail.Too = too;
        mail.Attachments = {attachment};
        QCOMPARE(mail.Send(), 0);
        QVERIFY(client.called());
        QCOMPARE(client.field("to"), to);
        QCOMPARE(client.field("subject"), QStringList{"Spotkanie & plan? 100%"});
        QCOMPARE(client.field("body"), QStringList{"Zażółć gęślą jaźń\r\n\r\nlinia 3"});
        QCOMPARE(client.field("attach"), QStringList{attachment});
        // A row without a notice expects no message at all, not one with an empty text.
        QCOMPARE(msg.texts(), notice.isEmpty() ? QStringList() : QStringList{notice});
    }

    // Two ways to fail: the program cannot be found, or it runs and ends with exit code 1. The
    // exit code 0 in the first row has no effect, as the stub is never started there.
    void sendFails_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no xdg-email") << true << 0;
        QTest::newRow("client refuses") << false << 1;
    }
    // The user sees the same single notice in both cases. The difference shows in whether the stub
    // was called, and the log must name xdg-email either way.
    void sendFails()
    {
        QFETCH(bool, hidden);
        QFETCH(int, exitCode);
        TestEnv env;
        MailClientStub client(exitCode);
        if (hidden)
            client.hideMailClient();
        ScriptedMessenger msg;
        TMapiSendMail mail;
        mail.Subject = "Temat";
        mail.Text = {"Treść"};
        mail.Too = {"jan@firma.pl"};
        QCOMPARE(mail.Send(), -1);
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].caption, QString("Błąd"));
        QCOMPARE(msg.calls[0].text, QString("Nie udało się przekazać wiadomości do programu pocztowego."));
        QVERIFY(ReadAll(env.dataFolder() + "/debug/error.log").contains("xdg-email"));
        QCOMPARE(client.called(), !hidden);
    }

    void tooLongForCommandLine()
    {
        TestEnv env;
        MailClientStub client;
        ScriptedMessenger msg;
        TMapiSendMail mail;
        mail.Subject = "Temat";
        // The letter ł takes two bytes in UTF-8, so 60000 of them make 120000 bytes. A length
        // counted in characters would give half of that.
        mail.Text = {QString(60000, u'ł')};
        mail.Too = {"jan@firma.pl"};
        QCOMPARE(mail.Send(), -1);
        QCOMPARE(msg.texts(),
                 QStringList{"Wiadomość jest zbyt długa, aby przekazać ją do programu pocztowego."});
        // The length is checked before the program is started, so the client must not see a
        // shortened message.
        QVERIFY(!client.called());
    }

    void prepareMessage()
    {
        TMapiSendMail mail;
        // An address left from an earlier message must be replaced and not kept next to the new
        // ones.
        mail.Too = {"stary@x.pl"};
        // The last argument asks for SMTP, which puts "SMTP:" before each address. The body is
        // split at the line feed into the list that Send later joins with CR LF.
        PrepareMessage(mail, "T", {"a@b.pl", "c@d.pl"}, "l1\nl2", true);
        QCOMPARE(mail.Too, (QStringList{"SMTP:a@b.pl", "SMTP:c@d.pl"}));
        QCOMPARE(mail.Text, (QStringList{"l1", "l2"}));
        QCOMPARE(mail.Subject, QString("T"));
    }

    void checks_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("notice");
        QTest::newRow("ok") << 1 << "T"
                            << "B" << QString();
        QTest::newRow("nobody") << 0 << "T"
                                << "B"
                                << "Nie wskazano odbiorców.";
        QTest::newRow("blank subject") << 2 << " \t "
                                       << "B"
                                       << "Nie podano tytułu wiadomości.";
        // Line ends, a space and a control character together still count as no text.
        QTest::newRow("blank body") << 2 << "T"
                                    << "\r\n \x01"
                                    << "Nie podano treści wiadomości.";
    }
    // CheckEmail finds the first thing that is missing and EmailCheckText turns the result into
    // the notice. A message that may be sent gives an empty text.
    void checks()
    {
        QFETCH(int, selected);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, notice);
        QCOMPARE(EmailCheckText(CheckEmail(selected, subject, body)), notice);
    }

    // The group is one of the fixed constants or the dictionary number of a team, such as 501. The
    // project number matters only for the group of project members, where 0 matches nobody.
    void recipients_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("project");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("everybody") << kGroupAllEmployees << 0
                                   << QStringList{"Ewa Adamska (ewa@firma.pl)", "Adam Nowak (adam@firma.pl)",
                                                  "Jan Nowak (jan@firma.pl)"};
        QTest::newRow("project") << kGroupProjectMembers << 77
                                 << QStringList{"Ewa Adamska (ewa@firma.pl)", "Adam Nowak (adam@firma.pl)"};
        QTest::newRow("project 0") << kGroupProjectMembers << 0 << QStringList{};
        // The team has two members, E1 and E3, but E3 has no address, so one caption is left.
        QTest::newRow("team") << 501 << 0 << QStringList{"Jan Nowak (jan@firma.pl)"};
    }
    // Compares whole captions in order, which checks the columns read, the sorting and the leaving
    // out of empty addresses in one step.
    void recipients()
    {
        QFETCH(int, group);
        QFETCH(int, project);
        QFETCH(QStringList, captions);
        TestEnv env;
        TmyDataBase db;
        QVERIFY(db.OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        QList<TEmailRecipient> rows;
        QVERIFY(ReadRecipients(db, group, project, &rows));
        QStringList got;
        for (const TEmailRecipient& r : rows)
            got << r.caption();
        QCOMPARE(got, captions);
    }

    void groupsAndFailure()
    {
        TestEnv env;
        ScriptedMessenger msg;
        TmyDataBase db;
        QVERIFY(db.OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        const QList<TEmailGroup> groups = EmailGroups(db);
        // Two fixed groups come first and the two teams follow, sorted by name. "Zespół A" (502)
        // is therefore at index 2 and "Zespół B" (501) at index 3.
        QCOMPARE(groups.size(), 4);
        QCOMPARE(groups[1].caption, QString("(Wszyscy członkowie projekty)"));
        QCOMPARE(groups[2].caption, QString("Zespół A"));
        QCOMPARE(groups[3].value, 501);
        // Closing the connection makes the reads below fail. The group list then falls back to its
        // two fixed entries, while ReadRecipients returns false and leaves an entry in the log.
        db.CloseDatabase();
        QCOMPARE(EmailGroups(db).size(), 2); // teams unreadable: silently none
        QVERIFY(msg.calls.isEmpty());
        QList<TEmailRecipient> rows;
        QVERIFY(!ReadRecipients(db, kGroupAllEmployees, 0, &rows));
        QVERIFY(ReadAll(env.dataFolder() + "/debug/error.log").contains("[0000131935]"));
    }

    void definitionRoundTrip()
    {
        TestEnv env;
        TmyDataBase db;
        QVERIFY(db.OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        // Reading a text that was never saved gives an empty string and also creates the row,
        // which the count on the next line confirms. A later save can then rely on the row being
        // there.
        QCOMPARE(db.GetEmailDefinition(601), QString());
        QCOMPARE(m_tdb->scalar("SELECT COUNT(*) FROM EMAILDEFINITIONS WHERE IDEMAIL=601").toInt(), 1);
        // "Witaj," and the line end are 8 characters, so 1208 go in and kMaxDefinitionLength come
        // back. The cut must fall at the end, with the opening line and its CR LF kept.
        QVERIFY(SaveEmailDefinition(db, 601, "Witaj,\r\n" + QString(1200, u'x')));
        const QString body = db.GetEmailDefinition(601);
        QCOMPARE(body.size(), kMaxDefinitionLength);
        QVERIFY(body.startsWith("Witaj,\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestMail)
#include "tst_mail.moc"
