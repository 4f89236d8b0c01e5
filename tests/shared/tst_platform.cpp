/*
 * Exercises the parts that touch the operating system: program and data folders, the
 * single-instance lock, the machine store and the tool that fills it. The tests use real files,
 * real child processes and a real terminal inside the folders of a TestEnv, which must exist
 * before any path is asked for. The tool writes enciphered values to the store, and storedValues
 * reads them back and deciphers them, so both sides of the format are checked against each other.
 * Environment variables and the data folder suffix belong to the whole process, and a test that
 * changes them sets them again before it ends.
 */
#include "Crypt.h"
#include "TestEnv.h"
#include "platform/DataFolder.h"
#include "platform/MachineStore.h"
#include "platform/OwnFolder.h"
#include "platform/SingleInstance.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const char* const kStoreKey = "SOFTWARE\\Quillbyte\\Plenmark\\DataBase";

QString encipherTool()
{
    // The tool is found relative to the test program, so both must come from the same build tree.
    return TestEnv::binDir() + "/../tools/plk_encipher";
}

// The three values of the store key, deciphered; empty when the key is not there.
QStringList storedValues()
{
    MachineStore store(kStoreKey);
    QStringList r;
    if (!store.exists())
        return r;
    // Each value takes two entries, for example param1s with the length and param1 with the
    // enciphered bytes.
    for (int i = 1; i <= 3; ++i) {
        int len = 0;
        QByteArray raw;
        // If either half of a pair is missing or unreadable the whole list comes back empty, so a
        // half-written key cannot look like a shorter result.
        if (!store.readInteger(QString("param%1s").arg(i), &len) ||
            !store.readBinary(QString("param%1").arg(i), &raw))
            return {};
        // The stored length cuts the bytes before deciphering. The same EncryptIt call that hides
        // the text also brings it back, given the same key.
        r << QString::fromUtf8(EncryptIt(raw.left(len), DefaultEncryptItKey()));
    }
    return r;
}

// Reads what the program behind a terminal wrote until `text` shows or the terminal closes.
bool readUntil(int master, QByteArray* seen, const QByteArray& text)
{
    char buf[256];
    // The text is searched in all that was seen so far, so a prompt that already arrived returns
    // at once without a read, which would block. An empty text asks for everything up to the end.
    while (text.isEmpty() || !seen->contains(text)) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        // On Linux, reading the master side fails once the other side is closed. That is the
        // expected end when the text is empty, and a failure when a prompt was still awaited.
        if (n <= 0)
            return text.isEmpty(); // the program has ended (EIO)
        seen->append(buf, n);
    }
    return true;
}
} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    // A program folder the user may write keeps the files; nothing lands in the data folder.
    void writableProgramFolderIsKept()
    {
        TestEnv env;
        const QString program = env.root() + "/bin/waluty";
        QVERIFY(QDir().mkpath(program));
        // An entry that ends in a slash names a folder, the others name files. Here the list
        // changes nothing, because the program folder itself can be used.
        QCOMPARE(WritableProgramFolder(program, "waluty", {"waluty.ini", "download/"}), program);
        QVERIFY(!QFileInfo::exists(env.dataFolder() + "/waluty"));
    }

    // The user's folder gets the installed defaults once, as files of the user's own;
    // what the user changed there is never overwritten.
    void userFolderIsSeededFromInstalledDefaults()
    {
        TestEnv env;
        const QString program = env.root() + "/usr/lib/plenmark/waluty";
        QVERIFY(QDir().mkpath(program));
        QVERIFY(WriteAll(program + "/waluty.ini", "[DOWNLOAD]\nNBPUrl=http://127.0.0.1/\n"));
        // The installed file is read-only, so a copy that took over its mode could not be changed
        // by the user. The write permission is checked on the copy below.
        QVERIFY(QFile::setPermissions(program + "/waluty.ini", QFile::ReadOwner | QFile::ReadOther));
        const QString own = env.dataFolder() + "/waluty";
        QCOMPARE(SeedUserProgramFolder(program, "waluty", {"waluty.ini", "archiwum.dat", "download/"}), own);
        QCOMPARE(ReadAll(own + "/waluty.ini"), QByteArray("[DOWNLOAD]\nNBPUrl=http://127.0.0.1/\n"));
        QVERIFY(QFileInfo(own + "/waluty.ini").permissions().testFlag(QFile::WriteOwner));
        QVERIFY(QFileInfo(own + "/download").isDir());
        QVERIFY(!QFileInfo::exists(own + "/archiwum.dat")); // no default installed, none made
        // This stands for the user's own edit. Seeding again must find the file present and leave
        // it, although the installed default differs.
        QVERIFY(WriteAll(own + "/waluty.ini", "[EXCHANGE]\nxmlFileName=a.xml\n"));
        QCOMPARE(SeedUserProgramFolder(program, "waluty", {"waluty.ini", "download/"}), own);
        QCOMPARE(ReadAll(own + "/waluty.ini"), QByteArray("[EXCHANGE]\nxmlFileName=a.xml\n"));
    }

    // A read-only program folder sends the program to its folder in the user's data
    // folder (root may write anywhere, so this part needs an ordinary user).
    void readOnlyProgramFolderMovesToUserFolder()
    {
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders; the package test covers it as an ordinary user");
        TestEnv env;
        const QString program = env.root() + "/usr/lib/plenmark/tarsilo";
        QVERIFY(QDir().mkpath(program));
        QVERIFY(WriteAll(program + "/banki.ini", "[DOWNLOAD]\n"));
        // Only the folder loses its write permission; reading and entering remain, so the defaults
        // can still be copied out.
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        const QString got = WritableProgramFolder(program, "tarsilo", {"banki.ini", "download/"});
        // Write permission comes back before the checks, because a failed check leaves the
        // function at once and the folder would stay locked.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(got, env.dataFolder() + "/tarsilo");
        QVERIFY(QFileInfo::exists(got + "/banki.ini"));
    }

    void dataFolderFromRootAndSuffix()
    {
        TestEnv env;
        QCOMPARE(GetDataFolder(), env.dataFolder());
        // The suffix uses backslashes, yet the folder comes out with slashes, below data in the
        // test root.
        SetDataFolderSuffix("\\Quillbyte\\Other");
        QCOMPARE(GetDataFolder(), env.root() + "/data/Quillbyte/Other");
        // The suffix is global, so the usual one is set again for the tests that follow.
        SetDataFolderSuffix("\\Quillbyte\\Plenmark");
        QCOMPARE(GetDataFolder(), env.dataFolder());
    }

    void secondHolderIsRefused()
    {
        TestEnv env;
        SingleInstance first("ApplicationQuillTest");
        QVERIFY(first.acquire());
        // The first object is still in scope and keeps the name, so a second one is refused even
        // within the same process.
        SingleInstance second("ApplicationQuillTest");
        QVERIFY(!second.acquire());
        SingleInstance other("ApplicationQuillOther");
        QVERIFY(other.acquire());
    }

    void deadHolderReleasesTheName()
    {
        TestEnv env;
        // A separate process is needed because the holder has to die without running its
        // destructor; only then must the system release the lock by itself.
        const pid_t child = fork();
        if (child == 0) {
            SingleInstance s("ApplicationQuillCrash");
            // Leaving with a code is a normal end and fails the signal check below, so a child
            // that never got the lock is not taken for one that died holding it.
            if (!s.acquire())
                _exit(2);
            ::abort(); // dies holding the lock
        }
        int status = 0;
        // The name is free only after the child is gone, so the wait has to come before the next
        // acquire.
        waitpid(child, &status, 0);
        QVERIFY(WIFSIGNALED(status));
        SingleInstance after("ApplicationQuillCrash");
        QVERIFY(after.acquire());
    }

    void machineStoreRoundTripWithEncipherTool()
    {
        TestEnv env;
        QProcess p;
        p.start(TestEnv::binDir() + "/../tools/plk_encipher",
                {"store", "SOFTWARE\\Quillbyte\\Plenmark\\DataBase"});
        QVERIFY(p.waitForStarted());
        // The tool takes one value a line in a fixed order: location, user, password.
        p.write("serwer:/srv/baza.fdb\nSYSDBA\nhasło tajne\n");
        // Closing the channel gives the tool the end of its input, so it does not wait for more.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        MachineStore store("SOFTWARE\\Quillbyte\\Plenmark\\DataBase");
        // The leading SOFTWARE is dropped, the middle parts become folders and the last part names
        // the ini file.
        QCOMPARE(store.filePath(), env.machineRoot() + "/Quillbyte/Plenmark/DataBase.ini");
        QVERIFY(store.exists());
        int len = 0;
        QByteArray raw;
        QVERIFY(store.readInteger("param3s", &len));
        QVERIFY(store.readBinary("param3", &raw));
        // The length counts UTF-8 bytes, not characters: the password has 11 characters, but ł
        // takes two bytes, so 12 is stored.
        QCOMPARE(len, int(QByteArray("hasło tajne").size()));
        QVERIFY(!raw.contains("tajne"));
        QCOMPARE(QString::fromUtf8(EncryptIt(raw.left(len), DefaultEncryptItKey())), QString("hasło tajne"));
        // The file is searched as a whole too, so the clear password may not appear under some
        // other entry either.
        QVERIFY(!ReadAll(store.filePath()).contains("tajne"));
    }

    // Without a runtime folder of the user's the lock goes to a private folder of
    // our own; a folder others may enter is not taken, and a link in the lock's
    // place is not followed.
    void lockFolderIsPrivate()
    {
        TestEnv env;
        const QString tmp = env.root() + "/tmp";
        QVERIFY(QDir().mkpath(tmp));
        // Both variables that could name a runtime folder are removed, which forces the fallback
        // below the temporary folder; TMPDIR keeps that inside the test root.
        qunsetenv("PLENMARK_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp));
        // The user id in the name gives users who share one temporary folder separate lock
        // folders.
        const QString own = tmp + "/plenmark-" + QString::number(::getuid());
        QCOMPARE(SingleInstance::runtimeDir(), own);
        // The mask keeps Qt's owner, group and other bits and leaves out its User bits, which
        // repeat the rights of the current user. Just the owner's three rights may remain.
        QCOMPARE(QFileInfo(own).permissions() & 0x7077,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        {
            SingleInstance first("ApplicationQuillPrivate");
            QVERIFY(first.acquire());
            QVERIFY(first.held());
            QCOMPARE(first.lockPath(), own + "/ApplicationQuillPrivate.lock");
            // The temporary object competes with first, which is still in scope, and must lose.
            QVERIFY(!SingleInstance("ApplicationQuillPrivate").acquire());
        }
        // a link planted where the lock goes: the program starts, the target stays untouched
        QVERIFY(QFile::link(env.root() + "/target", own + "/ApplicationQuillLinked.lock"));
        SingleInstance linked("ApplicationQuillLinked");
        // The two results mean different things: acquire says that the program may start, held
        // says that a lock was really taken. Without a usable lock file the start is still
        // allowed.
        QVERIFY(linked.acquire());
        QVERIFY(!linked.held());
        // Following the link would have created the target, so its absence shows that nothing was
        // opened through it.
        QVERIFY(!QFile::exists(env.root() + "/target"));

        // a folder others may enter is not the lock's place
        QVERIFY(QFile::setPermissions(own, QFileDevice::Permissions(0x7055)));
        // The folder now lets group and others read and enter it, so it is turned down and the
        // empty path means that there is no place for a lock.
        QCOMPARE(SingleInstance::runtimeDir(), QString());
        SingleInstance unsafe("ApplicationQuillPrivate");
        QVERIFY(unsafe.acquire());
        QVERIFY(!unsafe.held());

        // the user's own runtime folder comes first
        const QString xdg = env.root() + "/xdg";
        QVERIFY(QDir().mkpath(xdg));
        // The folder gets the owner's rights alone, the same condition that the fallback folder
        // failed just now.
        QVERIFY(QFile::setPermissions(xdg, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(xdg));
        QCOMPARE(SingleInstance::runtimeDir(), xdg);
        // The environment outlasts this test, so its own settings are removed and the lock folder
        // of the TestEnv is named again.
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("TMPDIR");
        qputenv("PLENMARK_RUNTIME_DIR", QFile::encodeName(env.runtimeDir()));
    }

    // The machine store holds the enciphered database password: 0640 for a new
    // file and for one that was readable by all before.
    // Scripts give the values on standard input; the password may come from a file
    // instead, so that it stands neither on a command line nor in a shell's history.
    void encipherToolInputs_data()
    {
        QTest::addColumn<bool>("passwordFile");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("stored");
        // The lines end in CRLF, and the expected values show that the CR must not end up in what
        // is stored.
        QTest::newRow("three lines") << false
                                     << QByteArray("serwer:/srv/baza.fdb\r\nSYSDBA\r\nhasło tajne\r\n") << 0
                                     << QStringList{"serwer:/srv/baza.fdb", "SYSDBA", "hasło tajne"};
        QTest::newRow("password from a file")
            << true << QByteArray("serwer:/srv/baza.fdb\nSYSDBA\n") << 0
            << QStringList{"serwer:/srv/baza.fdb", "SYSDBA", "hasło z pliku"};
        // Too little input ends in exit code 1 and leaves the store empty: the values that did
        // arrive are not saved on their own.
        QTest::newRow("input ends before the password")
            << false << QByteArray("serwer:/srv/baza.fdb\nSYSDBA\n") << 1 << QStringList();
        QTest::newRow("input ends before the user")
            << true << QByteArray("serwer:/srv/baza.fdb\n") << 1 << QStringList();
    }
    void encipherToolInputs()
    {
        QFETCH(bool, passwordFile);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QStringList, stored);
        TestEnv env;
        QStringList args{"store", kStoreKey};
        if (passwordFile) {
            const QString file = env.root() + "/haslo";
            // The file has a second line to show that the password is the first line alone,
            // without its line end.
            QVERIFY(WriteAll(file, "hasło z pliku\nnie to\n"));
            args << "--password-file" << file;
        }
        QProcess p;
        p.start(encipherTool(), args);
        QVERIFY(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), exitCode);
        QCOMPARE(storedValues(), stored);
    }

    // From a terminal the tool asks; the password typed is not echoed back.
    void encipherToolAsksOnTerminal()
    {
        TestEnv env;
        // The path is prepared before the fork, so the child has nothing left to do but start the
        // tool.
        const QByteArray tool = QFile::encodeName(encipherTool());
        int master = -1;
        // The child gets a new terminal as its input and output. With plain pipes there would be
        // no echo, and this test is about switching it off.
        const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
        QVERIFY(child >= 0);
        if (child == 0) {
            ::execl(tool.constData(), tool.constData(), "store", kStoreKey, static_cast<char*>(nullptr));
            // This is reached only if the tool could not be started. _exit leaves without running
            // the test program's own cleanup in the child, and 127 then fails the exit code check.
            _exit(127);
        }
        QByteArray seen;
        QVERIFY(readUntil(master, &seen, "Lokalizacja bazy danych: "));
        // 21 is the number of bytes with the line end, and a shorter write would leave the tool
        // waiting.
        QVERIFY(::write(master, "serwer:/srv/baza.fdb\n", 21) == 21);
        QVERIFY(readUntil(master, &seen, "Użytkownik: "));
        QVERIFY(::write(master, "SYSDBA\n", 7) == 7);
        // The prompt must be seen before the password is sent: bytes that arrive while the
        // terminal still echoes would show up in seen and fail the test.
        QVERIFY(readUntil(master, &seen, "Hasło: "));
        const QByteArray password = "sekret-123\n";
        QVERIFY(::write(master, password.constData(), password.size()) == password.size());
        // Reading to the end catches output that comes after the last prompt, so a late echo of
        // the password is found as well.
        readUntil(master, &seen, QByteArray());
        ::close(master);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY2(seen.contains("SYSDBA"), seen.constData()); // what is typed else shows
        QVERIFY2(!seen.contains("sekret"), seen.constData());
        QCOMPARE(storedValues(), (QStringList{"serwer:/srv/baza.fdb", "SYSDBA", "sekret-123"}));
    }

    void machineStoreFileMode()
    {
        TestEnv env;
        MachineStore store("SOFTWARE\\Quillbyte\\Plenmark\\DataBase");
        // This is 0640 in Qt's flags: the owner reads and writes, the group reads, others get
        // nothing.
        const QFileDevice::Permissions mode =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        // The lambda asks the file anew on each call, because a write can change the mode. The
        // mask drops Qt's User bits, which would otherwise spoil the comparison.
        auto fileMode = [&] { return QFileInfo(store.filePath()).permissions() & 0x7077; };
        QVERIFY(store.writeInteger("param1s", 3));
        QCOMPARE(fileMode(), mode);
        // This opens the file to 0644, and the next write has to bring it back to the narrow mode,
        // not just keep what it finds.
        QVERIFY(QFile::setPermissions(store.filePath(), QFileDevice::Permissions(0x6044)));
        QVERIFY(store.writeBinary("param1", "abc"));
        QCOMPARE(fileMode(), mode);
        // The ini file stands alone in its folder, so writing leaves no helper file beside it.
        QCOMPARE(QDir(QFileInfo(store.filePath()).absolutePath()).entryList(QDir::Files),
                 QStringList{"DataBase.ini"});
    }

    void machineStoreDamagedValue()
    {
        TestEnv env;
        // The length is not a number and the binary value cannot be decoded, while param2 is
        // missing altogether; all three reads must fail alike.
        QVERIFY(WriteAll(env.machineRoot() + "/Quillbyte/Plenmark/DataBase.ini",
                         "[Values]\nparam1s=abc\nparam1=zz1\n"));
        MachineStore store("SOFTWARE\\Quillbyte\\Plenmark\\DataBase");
        // The start values are ones a read could not produce here, so the checks show that a
        // failed read leaves the caller's variables as they were.
        int n = 7;
        QByteArray raw("keep");
        QVERIFY(!store.readInteger("param1s", &n));
        QVERIFY(!store.readBinary("param1", &raw));
        QVERIFY(!store.readBinary("param2", &raw));
        QCOMPARE(n, 7);
        QCOMPARE(raw, QByteArray("keep"));
        QVERIFY(!MachineStore("SOFTWARE\\Quillbyte\\Nothing\\DataBase").exists());
    }

    void shippedScriptsDecipherToTheirSource_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("crtdb") << "fb_crtdb";
        QTest::newRow("102") << "fb_update102";
        QTest::newRow("105") << "fb_update105";
        QTest::newRow("106") << "fb_update106";
    }
    void shippedScriptsDecipherToTheirSource()
    {
        QFETCH(QString, name);
        // The clear script comes from the source tree and the shipped one from the build tree, so
        // the build must have run before this test.
        const QByteArray clear = ReadAll(TestEnv::sourceDir() + "/data/" + name + ".sql");
        const QByteArray shipped = ReadAll(TestEnv::binDir() + "/data/" + name + ".dat");
        // ReadAll may have found nothing, and an empty source would make the comparison worthless.
        QVERIFY(!clear.isEmpty());
        // A script that was merely copied would be caught here.
        QVERIFY(shipped != clear);
        QByteArray deciphered = EncryptIt(shipped, 40263);
        // The build fills in the administrator's initial password as an argon2id string.
        const QRegularExpression hash(QStringLiteral("\\$argon2id\\$[^']*"));
        QString text = QString::fromUtf8(deciphered);
        // The hash cannot be known in advance, so it is swapped back for the placeholder and the
        // rest compares exactly. Scripts without the placeholder skip this and must match as they
        // are.
        if (clear.contains("@ADMIN_PASSWORD_HASH@")) {
            QVERIFY(text.contains(hash));
            text.replace(hash, QStringLiteral("@ADMIN_PASSWORD_HASH@"));
        }
        QCOMPARE(text, QString::fromUtf8(clear));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
