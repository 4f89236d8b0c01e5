/*
 * Checks how the connection settings are read, saved and reported: the ini file with location and
 * user, the fixed-size password record, and the machine-wide store that can supply all three
 * values. The cases build a TestEnv before touching a path and then use the program's own path
 * functions. What must be on disk is read back through a second IniFile, so a value held only in
 * memory does not pass. Failures show in the return code, the scripted messages and the error log.
 */
#include "ConnectionConfig.h"
#include "Crypt.h"
#include "IniFile.h"
#include "Options.h"
#include "ScriptedMessenger.h"
#include "TestEnv.h"
#include "platform/MachineStore.h"

#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

class TestConnectionConfig : public QObject
{
    Q_OBJECT
private slots:
    void configDatLayout_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("stored");
        QTest::newRow("short") << "masterkey" << 9;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("300 chars") << QString(300, u'a') << 255;
        // 127 two-byte letters + 'x' = 255 bytes; one more letter would split
        QTest::newRow("multibyte at the edge") << QString(127, u'ł') + "x" + "ł" << 255;
    }
    void configDatLayout()
    {
        QFETCH(QString, password);
        QFETCH(int, stored);
        TestEnv env;
        QVERIFY(WriteConfigDat(ConfigDatPath(), password, nullptr));
        const QByteArray rec = ReadAll(ConfigDatPath());
        // One length byte, 255 bytes of content and a closing byte that repeats the length: for
        // "masterkey" both rec[0] and rec[256] are 9.
        QCOMPARE(rec.size(), 257);
        // Going through uint8_t keeps a length of 255 from reading as -1 where char is signed.
        QCOMPARE(int(uint8_t(rec[0])), stored);
        QCOMPARE(int(uint8_t(rec[256])), stored);
        // The content takes indexes 1 to stored, so for nine bytes the zero filling runs from 10
        // to 255; for 255 bytes the loop has nothing to check.
        for (int i = stored + 1; i < 256; ++i)
            QCOMPARE(rec[i], '\0');
        struct stat st {
        };
        QCOMPARE(::stat(QFile::encodeName(ConfigDatPath()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QString back;
        QVERIFY(ReadConfigDat(ConfigDatPath(), &back, nullptr));
        // The cut counts UTF-8 bytes, not letters: the multibyte row has 257 bytes and loses its
        // last letter whole.
        QCOMPARE(back.toUtf8(), password.toUtf8().left(stored));
        // The empty password is left out, as every byte array contains the empty one.
        if (!password.isEmpty())
            QVERIFY(!rec.contains(password.left(4).toUtf8()));
    }

    void badConfigDatIsUnreadable_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("short") << QByteArray(100, 'x') << true;
    }
    void badConfigDatIsUnreadable()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        TestEnv env;
        ScriptedMessenger msg;
        IniFile ini(PlenmarkIniPath());
        // The location sets this apart from an unconfigured start: with it, a missing record is an
        // error and not ConfigNone.
        ini.writeString("DATABASE", "lokalizacja", "/srv/baza.fdb");
        if (present)
            WriteAll(ConfigDatPath(), content);
        ConnectionSettings s;
        QCOMPARE(ReadConnectionConfig(ini, &s), int(ConfigUnreadable));
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].caption, QString("Błąd bazy danych"));
        QVERIFY(ReadAll(env.dataFolder() + "/debug/error.log").contains("[0000101749]  "));
    }

    void nothingConfiguredGivesOne()
    {
        TestEnv env;
        IniFile ini(PlenmarkIniPath());
        ConnectionSettings s;
        QCOMPARE(ReadConnectionConfig(ini, &s), int(ConfigNone));
    }

    void machineStoreIsCopiedOnce()
    {
        TestEnv env;
        MachineStore store(PlenmarkMachineKey());
        const QStringList values{"localhost:/srv/firma.fdb", "SYSDBA", "tajne"};
        for (int i = 0; i < 3; ++i) {
            const QByteArray enc = EncipherIt(values[i].toUtf8(), DefaultEncryptItKey());
            // The size has its own entry beside the bytes: param1s goes with param1.
            store.writeInteger(QString("param%1s").arg(i + 1), int(enc.size()));
            store.writeBinary(QString("param%1").arg(i + 1), enc);
        }
        IniFile ini(PlenmarkIniPath());
        ConnectionSettings s;
        QCOMPARE(ReadConnectionConfig(ini, &s), int(ConfigReady));
        QCOMPARE(s.location, values[0]);
        QCOMPARE(s.user, values[1]);
        QCOMPARE(s.password, values[2]);
        QCOMPARE(IniFile(PlenmarkIniPath()).readString("DATABASE", "lokalizacja"), values[0]);
        QVERIFY(QFile::exists(ConfigDatPath()));

        // Later starts no longer read the store.
        QFile::remove(store.filePath());
        IniFile again(PlenmarkIniPath());
        ConnectionSettings t;
        QCOMPARE(ReadConnectionConfig(again, &t), int(ConfigReady));
        QCOMPARE(t.password, values[2]);
    }

    void damagedStoreValueIsLoggedAndSkipped()
    {
        TestEnv env;
        // The recorded size, 99, does not fit the two bytes stored under param1.
        QVERIFY(WriteAll(env.machineRoot() + "/Quillbyte/Plenmark/DataBase.ini",
                         "[Values]\nparam1s=99\nparam1=00ff\n"));
        IniFile ini(PlenmarkIniPath());
        ConnectionSettings s;
        QCOMPARE(ReadConnectionConfig(ini, &s), int(ConfigReady));
        QVERIFY(s.location.isEmpty());
        QVERIFY(ReadAll(env.dataFolder() + "/debug/error.log").contains("[0020180314]  "));
    }

    void saveReportsFileErrorButKeepsIni()
    {
        TestEnv env;
        ScriptedMessenger msg;
        QDir().mkpath(ConfigDatPath()); // a folder in the way of the file
        IniFile ini(PlenmarkIniPath());
        QVERIFY(!SaveConnectionConfig(ini, {"/srv/a.fdb", "SYSDBA", "x"}));
        // The password file fails, yet the user name must already be in the ini file.
        QCOMPARE(IniFile(PlenmarkIniPath()).readString("DATABASE", "uzytkownik"), QString("SYSDBA"));
        QVERIFY(ReadAll(env.dataFolder() + "/debug/error.log").contains("[0000101756]  "));
        QCOMPARE(msg.calls.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestConnectionConfig)
#include "tst_connectionconfig.moc"
