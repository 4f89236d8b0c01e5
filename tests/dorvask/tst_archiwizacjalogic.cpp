/*
 * Tests the logic behind a tool that backs up and restores databases: where a product's connection
 * data comes from, which form entries are refused and with which message, which file names are
 * proposed, and how the shell scripts are started. Most tests are table driven: a slot ending in
 * _data lists the rows, and its partner runs once per row and compares results with exact values,
 * including the Polish text. Tests that touch files or the store create a TestEnv first and work
 * with the paths it gives. The script tests start real shell scripts and wait for the record file
 * they leave.
 */
#include "ArchiwizacjaLogic.h"
#include "BackupVerdict.h"

#include "Crypt.h"
#include "ErrorLog.h"
#include "TestEnv.h"
#include "platform/MachineStore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

namespace
{
// Writes a product's key the way the installer does: enciphered values and their lengths.
void writeStore(const QString& keyPath, const QString& location, const QString& user, uint16_t key)
{
    MachineStore s(keyPath);
    // The text becomes UTF-8 before it is enciphered, so the stored length counts bytes, not
    // characters; a Polish letter such as Ł takes two of them.
    const QByteArray l = EncipherIt(location.toUtf8(), key);
    const QByteArray u = EncipherIt(user.toUtf8(), key);
    // A failing QVERIFY returns only from this helper. The failure is recorded, but the calling
    // test goes on, so later comparisons may fail as a consequence of this one.
    QVERIFY(s.writeInteger(QStringLiteral("param1s"), int(l.size())));
    QVERIFY(s.writeBinary(QStringLiteral("param1"), l));
    QVERIFY(s.writeInteger(QStringLiteral("param2s"), int(u.size())));
    QVERIFY(s.writeBinary(QStringLiteral("param2"), u));
}

// A stand-in script that records its arguments (one per line, each framed by
// brackets) and its ISC_PASSWORD, so the test sees exactly what arrived.
void writeRecorder(const QString& path, const QString& outFile)
{
    // The script empties the record first, appends one line per argument, then the password and
    // the folder it runs in. The word done comes last on purpose: it tells waitForRecord that the
    // record is complete. The brackets make empty arguments and stray spaces visible.
    const QByteArray text = "#!/bin/sh\n"
                            "out='" +
                            QFile::encodeName(outFile) +
                            "'\n"
                            ": > \"$out\"\n"
                            "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out\"; done\n"
                            "printf 'pwd=[%s]\\n' \"$ISC_PASSWORD\" >> \"$out\"\n"
                            "printf 'cwd=[%s]\\n' \"$(pwd)\" >> \"$out\"\n"
                            "echo done >> \"$out\"\n";
    QVERIFY(WriteAll(path, text));
    // The executable bits are added to the permissions the file already has, since the script is
    // started as a program of its own.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Polls the record file until its closing line is there, because the script runs in a separate
// process and may still be writing when the start call returns. The result holds the recorded
// lines with done as the last element.
QStringList waitForRecord(const QString& outFile)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const QByteArray data = ReadAll(outFile);
        // A half-written record lacks this ending and is simply read again after 20 ms. Skipping
        // empty parts drops only the piece after the last line break, as an empty argument is
        // recorded as [] and survives.
        if (data.endsWith("done\n"))
            return QString::fromUtf8(data).split(u'\n', Qt::SkipEmptyParts);
        QThread::msleep(20);
    }
    // After ten seconds without a complete record the list is empty, so the caller's comparison
    // fails instead of the test hanging.
    return {};
}
} // namespace

// Qt Test finds the tests by reflection: each private slot is a test function, except that a slot
// named like another plus _data supplies that one's rows. Renaming one of a pair without the other
// cuts the test off from its table, and QFETCH then finds no data.
class TestArchiwizacjaLogic : public QObject
{
    Q_OBJECT
private slots:
    void products_data();
    void products();
    void readsOrganizerKey();
    void quorsyUsesItsOwnStartKey();
    void damagedStoreLeavesFieldsEmpty_data();
    void damagedStoreLeavesFieldsEmpty();
    void userSettingsWhereTheStoreHasNone_data();
    void userSettingsWhereTheStoreHasNone();
    void checkBackup_data();
    void checkBackup();
    void checkRestore_data();
    void checkRestore();
    void fileExtension_data();
    void fileExtension();
    void proposeRestoreTarget_data();
    void proposeRestoreTarget();
    void dialogProposals();
    void relativeNamesMeanTheScriptFolder_data();
    void relativeNamesMeanTheScriptFolder();
    void startPassesArgumentsAsListAndPasswordInEnvironment();
    void missingScriptIsLoggedWithoutPassword();
    void scriptThatCannotStart_data();
    void scriptThatCannotStart();
    void targetFolderMustBeWritable_data();
    void targetFolderMustBeWritable();
    void checkVerdict_data();
    void checkVerdict();
};

// Ties each two-letter code to its position, title and store key. The positions run from 0 to 4,
// and a code that is not known gives -1 with empty texts.
void TestArchiwizacjaLogic::products_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("key");
    QTest::newRow("TV") << "TV" << 0 << "Tarnvale"
                        << "SOFTWARE\\Quillbyte\\Tarnvale\\DataBase";
    QTest::newRow("PK") << "PK" << 1 << "Plenmark"
                        << "SOFTWARE\\Quillbyte\\Plenmark\\DataBase";
    QTest::newRow("QY") << "QY" << 2 << "Quorsy"
                        << "SOFTWARE\\Quillbyte\\Quorsy\\DataBase";
    QTest::newRow("EB") << "EB" << 3 << "Elbrin"
                        << "SOFTWARE\\Quillbyte\\Elbrin\\DataBase";
    QTest::newRow("MG") << "MG" << 4 << "Mossgar"
                        << "SOFTWARE\\Quillbyte\\Mossgar\\DataBase";
    // Codes are matched with their case: PK is position 1, but pk is as unknown as XX.
    QTest::newRow("lower case is unknown") << "pk" << -1 << ""
                                           << "";
    QTest::newRow("unknown") << "XX" << -1 << ""
                             << "";
}

void TestArchiwizacjaLogic::products()
{
    QFETCH(QString, code);
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(QString, key);
    const TProduct p = ProductByCode(code);
    QCOMPARE(p.index, index);
    QCOMPARE(p.title, title);
    QCOMPARE(p.key, key);
    // The way back from position to code is checked only for known products, since -1 belongs to
    // no code.
    if (index >= 0)
        QCOMPARE(ProductCodeAt(index), code);
    // Both neighbours of the valid range 0 to 4 must give an empty code rather than read outside
    // the table.
    QCOMPARE(ProductCodeAt(-1), QString());
    QCOMPARE(ProductCodeAt(5), QString());
}

void TestArchiwizacjaLogic::readsOrganizerKey()
{
    TestEnv env;
    // The location mixes a server prefix with Polish letters, so it comes back intact only if the
    // reader deciphers by byte length and then decodes UTF-8.
    writeStore(QStringLiteral("SOFTWARE\\Quillbyte\\Plenmark\\DataBase"),
               QStringLiteral("serwer:/srv/dane/Łódź.fdb"), QStringLiteral("SYSDBA"), DefaultEncryptItKey());
    const TConnectionParams p = ReadConnectionParams(ProductByCode(QStringLiteral("PK")));
    QCOMPARE(p.location, QStringLiteral("serwer:/srv/dane/Łódź.fdb"));
    QCOMPARE(p.user, QStringLiteral("SYSDBA"));
    // another product's key is not there
    const TConnectionParams none = ReadConnectionParams(ProductByCode(QStringLiteral("TV")));
    QVERIFY(none.location.isEmpty() && none.user.isEmpty());
    // An unknown product has an empty key, and reading with it must yield an empty location
    // instead of failing.
    QVERIFY(ReadConnectionParams(ProductByCode(QStringLiteral("XX"))).location.isEmpty());
}

void TestArchiwizacjaLogic::quorsyUsesItsOwnStartKey()
{
    TestEnv env;
    const uint16_t quorsy = ProductStartKey(QStringLiteral("QY"));
    // If the two start keys were equal, the round trip below would also pass with a reader that
    // ignores the product, so the difference is asserted first.
    QVERIFY(quorsy != DefaultEncryptItKey());
    QCOMPARE(ProductStartKey(QStringLiteral("MG")), DefaultEncryptItKey());
    writeStore(QStringLiteral("SOFTWARE\\Quillbyte\\Quorsy\\DataBase"), QStringLiteral("/dane/quorsy.fdb"),
               QStringLiteral("KASIA"), quorsy);
    const TConnectionParams p = ReadConnectionParams(ProductByCode(QStringLiteral("QY")));
    QCOMPARE(p.location, QStringLiteral("/dane/quorsy.fdb"));
    QCOMPARE(p.user, QStringLiteral("KASIA"));
}

// A location that cannot be read empties the user as well, while a bad user leaves a good location
// in place. The reader must never hand on garbled text.
void TestArchiwizacjaLogic::damagedStoreLeavesFieldsEmpty_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("user");
    // The store file holds the enciphered bytes as hex. The lengths in the rows are those of the
    // plain texts, 14 for /dane/baza.fdb and 6 for SYSDBA, as the cipher keeps the length.
    const QByteArray loc = EncipherIt("/dane/baza.fdb", DefaultEncryptItKey()).toHex();
    const QByteArray usr = EncipherIt("SYSDBA", DefaultEncryptItKey()).toHex();
    // Same text and same length, but enciphered with another start key: only the deciphered
    // content can reveal that it is wrong.
    const QByteArray wrongKey = EncipherIt("/dane/baza.fdb", 1234).toHex();
    QTest::newRow("whole") << "[Values]\nparam1s=14\nparam1=" + loc + "\nparam2s=6\nparam2=" + usr + "\n"
                           << "/dane/baza.fdb"
                           << "SYSDBA";
    QTest::newRow("not hex") << "[Values]\nparam1s=14\nparam1=zz" + loc.mid(2) +
                                    "\nparam2s=6\nparam2=" + usr + "\n"
                             << ""
                             << "";
    // The length claims 20 bytes while the value holds 14. The value is refused as a whole, not
    // used as far as it goes.
    QTest::newRow("shorter than its length")
        << "[Values]\nparam1s=20\nparam1=" + loc + "\nparam2s=6\nparam2=" + usr + "\n"
        << ""
        << "";
    QTest::newRow("length missing") << "[Values]\nparam1=" + loc + "\nparam2s=6\nparam2=" + usr + "\n"
                                    << ""
                                    << "";
    QTest::newRow("other key") << "[Values]\nparam1s=14\nparam1=" + wrongKey + "\nparam2s=6\nparam2=" + usr +
                                      "\n"
                               << ""
                               << "";
    // A single hex digit is not even one whole byte, let alone the six announced. Only the user is
    // lost here.
    QTest::newRow("user damaged") << "[Values]\nparam1s=14\nparam1=" + loc + "\nparam2s=6\nparam2=0\n"
                                  << "/dane/baza.fdb"
                                  << "";
    QTest::newRow("user missing") << "[Values]\nparam1s=14\nparam1=" + loc + "\n"
                                  << "/dane/baza.fdb"
                                  << "";
}

void TestArchiwizacjaLogic::damagedStoreLeavesFieldsEmpty()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, location);
    QFETCH(QString, user);
    TestEnv env;
    const TProduct pk = ProductByCode(QStringLiteral("PK"));
    // The file is written directly, past the MachineStore writing calls, because those would not
    // produce the damaged values the rows need.
    QVERIFY(WriteAll(MachineStore(pk.key).filePath(), ini));
    const TConnectionParams p = ReadConnectionParams(pk);
    QCOMPARE(p.location, location);
    QCOMPARE(p.user, user);
}

void TestArchiwizacjaLogic::userSettingsWhereTheStoreHasNone_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("store");     // the machine-wide key is written
    QTest::addColumn<QByteArray>("ini"); // the user's plenmark.ini; empty: none
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("user");
    const QByteArray own = "[DATABASE]\nlokalizacja=/home/ja/dane/plenmark.fdb\nuzytkownik=ANNA\n";
    QTest::newRow("store only") << "PK" << true << QByteArray() << "/srv/firma/plenmark.fdb"
                                << "SYSDBA";
    QTest::newRow("the store wins") << "PK" << true << own << "/srv/firma/plenmark.fdb"
                                    << "SYSDBA";
    QTest::newRow("user's own settings") << "PK" << false << own << "/home/ja/dane/plenmark.fdb"
                                         << "ANNA";
    // A user name without a location is worthless, so ANNA is dropped too. The explicit QByteArray
    // matters: a bare literal would go into the row as a QString and not match the column type.
    QTest::newRow("own settings without a location")
        << "PK" << false << QByteArray("[DATABASE]\nuzytkownik=ANNA\n") << ""
        << "";
    QTest::newRow("nothing anywhere") << "PK" << false << QByteArray() << ""
                                      << "";
    // The ini file belongs to PK alone; asking for TV must not pick up its settings.
    QTest::newRow("another product") << "TV" << false << own << ""
                                     << "";
}

// A single workstation has no machine-wide entry: the organizer's own settings of
// the user give the location and user, read the way the organizer reads them.
void TestArchiwizacjaLogic::userSettingsWhereTheStoreHasNone()
{
    QFETCH(QString, code);
    QFETCH(bool, store);
    QFETCH(QByteArray, ini);
    QFETCH(QString, location);
    QFETCH(QString, user);
    TestEnv env;
    // The entry always goes under the PK key, whatever code the row asks for.
    if (store)
        writeStore(ProductByCode(QStringLiteral("PK")).key, QStringLiteral("/srv/firma/plenmark.fdb"),
                   QStringLiteral("SYSDBA"), DefaultEncryptItKey());
    if (!ini.isEmpty())
        QVERIFY(WriteAll(env.dataFolder() + QStringLiteral("/plenmark.ini"), ini));
    const TConnectionParams p = ReadProductConnection(ProductByCode(code));
    QCOMPARE(p.location, location);
    // When the row has no ini, this comparison expects reading the missing file to give empty
    // data, just like the empty column.
    QCOMPARE(p.user, user);
    // read only: nothing is written into the user's settings
    QCOMPARE(ReadAll(env.dataFolder() + QStringLiteral("/plenmark.ini")), ini);
    QVERIFY(!QFileInfo::exists(env.dataFolder() + QStringLiteral("/config.dat")));
}

// The rows fix the order of the checks: location, its extension, user, password, then the backup
// name, its extension and whether it exists. Several rows leave later fields empty as well, which
// proves that the first problem is the one reported.
void TestArchiwizacjaLogic::checkBackup_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("backup"); // "EXISTING" stands for a file that exists
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    const int none = int(TField::None);
    QTest::newRow("all empty: location first")
        << ""
        << ""
        << ""
        << "" << int(TField::DBUrl1) << "Nie wprowadzono ścieżki do bazy danych. Popraw pole.";
    QTest::newRow("location without .fdb")
        << "/dane/baza.gdb"
        << ""
        << ""
        << "" << int(TField::DBUrl1)
        << "Niepoprawna nazwa bazy danych. Plik bazy musi posiadać rozszerzenie .fdb";
    // Only the last extension counts, here .bak, although .fdb occurs in the name.
    QTest::newRow(".fdb.bak") << "/dane/baza.fdb.bak"
                              << "SYSDBA"
                              << "x"
                              << "/k/a.fbk" << int(TField::DBUrl1)
                              << "Niepoprawna nazwa bazy danych. Plik bazy musi posiadać rozszerzenie .fdb";
    QTest::newRow("dot only in the folder")
        << "/dane.fdb/baza"
        << "SYSDBA"
        << "x"
        << "/k/a.fbk" << int(TField::DBUrl1)
        << "Niepoprawna nazwa bazy danych. Plik bazy musi posiadać rozszerzenie .fdb";
    QTest::newRow("user") << "/dane/baza.fdb"
                          << ""
                          << ""
                          << "" << int(TField::DBUser1)
                          << "Nie podano nazwy użytkownika bazy danych. Popraw pole.";
    // The location passes in spite of its server prefix and capitals, so the check moves on to the
    // empty password.
    QTest::newRow("password") << "serwer:/dane/BAZA.FDB"
                              << "SYSDBA"
                              << ""
                              << "" << int(TField::DBPwd1) << "Nie podano hasła do bazy danych. Popraw pole.";
    QTest::newRow("backup empty") << "/dane/baza.fdb"
                                  << "SYSDBA"
                                  << "x"
                                  << "" << int(TField::DBBakDir1)
                                  << "Nie wprowadzono ścieżki i nazwy archiwum. Popraw pole.";
    QTest::newRow("backup extension")
        << "/dane/baza.fdb"
        << "SYSDBA"
        << "x"
        << "/k/kopia.zip" << int(TField::DBBakDir1)
        << "Niepoprawna nazwa pliku archiwum. Plik musi posiadać rozszerzenie .fbk";
    QTest::newRow("backup exists")
        << "/dane/baza.fdb"
        << "SYSDBA"
        << "x"
        << "EXISTING" << int(TField::DBBakDir1)
        << "Archiwum o podanej nazwie już isnieje. Wprowadź inną nazwę pliku archiwum.";
    // The folder /nie/ma need not exist for this check; it looks at the name and at an existing
    // file. The folder is the business of CheckBackupTarget, tested further down.
    QTest::newRow("accepted") << "/dane/baza.fdb"
                              << "SYSDBA"
                              << "x"
                              << "/nie/ma/kopia.FBK" << none << "";
    // Shell characters and leading dashes are accepted as they stand. That is sound only because
    // the scripts get their arguments as a list, which the start test below verifies.
    QTest::newRow("hostile text is only a name") << "a b;touch x.fdb"
                                                 << "-SYSDBA"
                                                 << "$(rm -rf ~)"
                                                 << "\"q\" -k.fbk" << none << "";
}

void TestArchiwizacjaLogic::checkBackup()
{
    QFETCH(QString, location);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, backup);
    QFETCH(int, field);
    QFETCH(QString, message);
    TestEnv env;
    // The real path is known only once TestEnv exists, so the row carries a placeholder that is
    // exchanged here for a file actually on disk.
    if (backup == QLatin1String("EXISTING")) {
        backup = env.root() + QStringLiteral("/istniejace.fbk");
        QVERIFY(WriteAll(backup, "x"));
    }
    // The entries are given by position and are all strings: location, user, password, backup.
    // CheckRestore takes the backup first and the location last, so a mix-up would compile without
    // a complaint.
    const TRefusal r = CheckBackup({location, user, password, backup}, env.root());
    QCOMPARE(int(r.field), field);
    QCOMPARE(r.message, message);
    QCOMPARE(r.accepted(), field == int(TField::None));
}

// The order differs from the backup check: here the backup name, its extension and its existence
// come first, then user and password, and the target location last.
void TestArchiwizacjaLogic::checkRestore_data()
{
    QTest::addColumn<QString>("backup"); // "EXISTING" / "EXISTING.FBK": a file that exists
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("all empty: backup first")
        << ""
        << ""
        << ""
        << "" << int(TField::DBBakDir2) << "Nie wprowadzono ścieżki i nazwy archiwum. Popraw pole.";
    QTest::newRow("backup extension")
        << "/k/kopia.fdb"
        << ""
        << ""
        << "" << int(TField::DBBakDir2)
        << "Niepoprawna nazwa pliku archiwum. Plik musi posiadać rozszerzenie .fbk";
    // For a restore the file must exist, the reverse of the backup check. This is why the rows for
    // the later fields need a real file to get that far.
    QTest::newRow("backup missing") << "/nie/ma/kopia.fbk"
                                    << "SYSDBA"
                                    << "x"
                                    << "/d/n.fdb" << int(TField::DBBakDir2)
                                    << "Wskazane archiwum nie istnieje. Wprowadź poprawną nazwę archiwum.";
    QTest::newRow("user") << "EXISTING"
                          << ""
                          << ""
                          << "" << int(TField::DBUser2)
                          << "Nie podano nazwy użytkownika bazy danych. Popraw pole.";
    QTest::newRow("password") << "EXISTING"
                              << "SYSDBA"
                              << ""
                              << "" << int(TField::DBPwd2) << "Nie podano hasła do bazy danych. Popraw pole.";
    QTest::newRow("location empty") << "EXISTING"
                                    << "SYSDBA"
                                    << "x"
                                    << "" << int(TField::DBUrl2)
                                    << "Nie wprowadzono ścieżki do bazy danych. Popraw pole.";
    QTest::newRow("location extension")
        << "EXISTING"
        << "SYSDBA"
        << "x"
        << "/d/nowa.fbk" << int(TField::DBUrl2)
        << "Niepoprawna nazwa bazy danych. Plik bazy musi posiadać rozszerzenie .fdb";
    QTest::newRow("accepted, capitals") << "EXISTING.FBK"
                                        << "SYSDBA"
                                        << "x"
                                        << "serwer:/d/NOWA.FDB" << int(TField::None) << "";
}

void TestArchiwizacjaLogic::checkRestore()
{
    QFETCH(QString, backup);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, location);
    QFETCH(int, field);
    QFETCH(QString, message);
    TestEnv env;
    // The placeholder's ending decides the ending of the file made: EXISTING becomes archiwum.fbk
    // and EXISTING.FBK becomes archiwum.FBK, so the capitals are tested on a file that really
    // exists.
    if (backup.startsWith(QLatin1String("EXISTING"))) {
        backup = env.root() + QStringLiteral("/archiwum") +
                 (backup.endsWith(QLatin1String(".FBK")) ? ".FBK" : ".fbk");
        QVERIFY(WriteAll(backup, "x"));
    }
    const TRefusal r = CheckRestore({backup, user, password, location}, env.root());
    QCOMPARE(int(r.field), field);
    QCOMPARE(r.message, message);
}

// A relative name is the file the script will use: the one in the folder the script
// runs in, whatever the tool's own working folder holds.
void TestArchiwizacjaLogic::relativeNamesMeanTheScriptFolder_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("lies"); // "script folder", "working folder"
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    // Each pair of rows puts the same name once into the script folder and once into the working
    // folder. Only the first place may affect the answer: it blocks a backup and makes a restore
    // possible.
    QTest::newRow("backup over a file of the script folder")
        << false << "stara.fbk"
        << "script folder" << int(TField::DBBakDir1)
        << "Archiwum o podanej nazwie już isnieje. Wprowadź inną nazwę pliku archiwum.";
    QTest::newRow("backup beside a file of the working folder")
        << false << "stara.fbk"
        << "working folder" << int(TField::None) << "";
    QTest::newRow("restore from a subfolder of the script folder")
        << true << "kopie/stara.fbk"
        << "script folder" << int(TField::None) << "";
    QTest::newRow("restore from the working folder only")
        << true << "kopie/stara.fbk"
        << "working folder" << int(TField::DBBakDir2)
        << "Wskazane archiwum nie istnieje. Wprowadź poprawną nazwę archiwum.";
}

void TestArchiwizacjaLogic::relativeNamesMeanTheScriptFolder()
{
    QFETCH(bool, restore);
    QFETCH(QString, name);
    QFETCH(QString, lies);
    QFETCH(int, field);
    QFETCH(QString, message);
    TestEnv env;
    const QString scripts = env.root() + QStringLiteral("/narzedzie");
    const QString working = env.root() + QStringLiteral("/praca");
    QVERIFY(QDir().mkpath(scripts) && QDir().mkpath(working));
    // For kopie/stara.fbk nobody has made the subfolder yet, so the test counts on WriteAll to
    // create it.
    QVERIFY(WriteAll((lies == QLatin1String("script folder") ? scripts : working) + u'/' + name, "kopia"));
    const QString before = QDir::currentPath();
    // The two folders must differ during the call; otherwise a check that resolved names against
    // the working folder would pass unnoticed.
    QVERIFY(QDir::setCurrent(working));
    const TRefusal r =
        restore
            ? CheckRestore({name, QStringLiteral("SYSDBA"), QStringLiteral("x"), QStringLiteral("/d/n.fdb")},
                           scripts)
            : CheckBackup(
                  {QStringLiteral("/d/baza.fdb"), QStringLiteral("SYSDBA"), QStringLiteral("x"), name},
                  scripts);
    // The working folder belongs to the whole process. It is put back before the comparisons,
    // because a failing QCOMPARE leaves the function at once and would hand the changed folder to
    // the tests that follow.
    QDir::setCurrent(before);
    QCOMPARE(int(r.field), field);
    QCOMPARE(r.message, message);
    // A relative name is joined to the folder, while an absolute one comes back unchanged.
    QCOMPARE(PathInFolder(scripts, name), scripts + u'/' + name);
    QCOMPARE(PathInFolder(scripts, QStringLiteral("/k/a.fbk")), QStringLiteral("/k/a.fbk"));
}

// The extension includes its dot and keeps its case; the base name is what remains of the last
// path part without it.
void TestArchiwizacjaLogic::fileExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("base");
    QTest::newRow("plain") << "/dane/baza.fdb"
                           << ".fdb"
                           << "baza";
    QTest::newRow("two dots") << "/dane/baza.fdb.bak"
                              << ".bak"
                              << "baza.fdb";
    QTest::newRow("dot in folder") << "/dane.x/baza"
                                   << ""
                                   << "baza";
    // The colon after a server name ends the folder part like a slash does. Without that rule the
    // extension would be taken from the server name, as .pl:baza.
    QTest::newRow("after colon") << "serwer.firma.pl:baza"
                                 << ""
                                 << "baza";
    // Backslashes separate folders even when the test runs on Linux, since the database may lie on
    // a Windows server.
    QTest::newRow("windows server") << "SERWER:C:\\dane\\baza.FDB"
                                    << ".FDB"
                                    << "baza";
    QTest::newRow("none") << ""
                          << ""
                          << "";
}

void TestArchiwizacjaLogic::fileExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, ext);
    QFETCH(QString, base);
    QCOMPARE(FileExtension(path), ext);
    QCOMPARE(BaseNameOf(path), base);
}

// The proposal joins the folder of the database url1 with the base name of the backup bak2 and the
// extension .fdb. A leading archiwum_ turns into odtworzone_, which keeps the proposed name apart
// from the original database.
void TestArchiwizacjaLogic::proposeRestoreTarget_data()
{
    QTest::addColumn<QString>("url1");
    QTest::addColumn<QString>("bak2");
    QTest::addColumn<QString>("url2");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the example") << "SERWER:C:\\dane\\baza.fdb"
                                 << "D:\\kopie\\archiwum_baza.fbk"
                                 << ""
                                 << "SERWER:C:\\dane\\odtworzone_baza.fdb";
    QTest::newRow("linux server") << "serwer:/srv/dane/baza.fdb"
                                  << "/home/ala/kopie/archiwum_baza.fbk"
                                  << ""
                                  << "serwer:/srv/dane/odtworzone_baza.fdb";
    QTest::newRow("no database: folder of the backup") << ""
                                                       << "/home/ala/kopie/wtorek.fbk"
                                                       << ""
                                                       << "/home/ala/kopie/wtorek.fdb";
    // The trailing slash is ignored first, so dane counts as the last name and the folder is /srv,
    // not /srv/dane.
    QTest::newRow("trailing separator does not count") << "/srv/dane/"
                                                       << "/k/archiwum_x.fbk"
                                                       << ""
                                                       << "/srv/odtworzone_x.fdb";
    QTest::newRow("prefix only at the start") << "/d/baza.fdb"
                                              << "/k/moje_archiwum_x.fbk"
                                              << ""
                                              << "/d/moje_archiwum_x.fdb";
    QTest::newRow("no folder anywhere") << ""
                                        << "kopia.fbk"
                                        << ""
                                        << "kopia.fdb";
    QTest::newRow("server without folder") << "serwer:baza.fdb"
                                           << "/k/archiwum_baza.fbk"
                                           << ""
                                           << "serwer:odtworzone_baza.fdb";
    // Text already in the target field comes back untouched, so a proposal never overwrites what
    // the user typed.
    QTest::newRow("target already typed") << "/d/baza.fdb"
                                          << "/k/archiwum_baza.fbk"
                                          << "/x/moja.fdb"
                                          << "/x/moja.fdb";
    QTest::newRow("no backup") << "/d/baza.fdb"
                               << ""
                               << ""
                               << "";
}

void TestArchiwizacjaLogic::proposeRestoreTarget()
{
    QFETCH(QString, url1);
    QFETCH(QString, bak2);
    QFETCH(QString, url2);
    QFETCH(QString, expected);
    QCOMPARE(ProposeRestoreTarget(url1, bak2, url2), expected);
}

void TestArchiwizacjaLogic::dialogProposals()
{
    // The backup proposal is a bare file name: server and folder are dropped, and archiwum_ is put
    // in front.
    QCOMPARE(ProposeBackupFileName(QStringLiteral("serwer:/srv/dane/baza.fdb")),
             QStringLiteral("archiwum_baza.fbk"));
    QCOMPARE(ProposeBackupFileName(QString()), QString());
    // Unlike ProposeRestoreTarget, this keeps the backup's folder and its archiwum_ prefix and
    // changes only the extension.
    QCOMPARE(ProposeDatabaseFileName(QStringLiteral("/k/archiwum_baza.fbk")),
             QStringLiteral("/k/archiwum_baza.fdb"));
    QCOMPARE(ProposeDatabaseFileName(QString()), QString());
}

void TestArchiwizacjaLogic::startPassesArgumentsAsListAndPasswordInEnvironment()
{
    TestEnv env;
    const QString folder = env.root() + QStringLiteral("/narzedzie");
    const QString out = env.root() + QStringLiteral("/wywolanie.txt");
    writeRecorder(folder + QStringLiteral("/doBackup.sh"), out);
    // The second script records into a file of its own, so a late write by the first cannot be
    // taken for its result.
    writeRecorder(folder + QStringLiteral("/doRestore.sh"), out + QStringLiteral(".2"));

    // Each field carries something a shell would act on: a command separator, a leading dash, a
    // command substitution, quotes and a variable. A single pass through a shell command line
    // would alter at least one of them.
    const TBackupEntries b{QStringLiteral("a b;touch x.fdb"), QStringLiteral("-SYSDBA"),
                           QStringLiteral("tajne \"$(id)\" hasło"), QStringLiteral("\"k\" $HOME.fbk")};
    QVERIFY(StartBackupScript(folder, b));
    const QStringList rec = waitForRecord(out);
    // The script receives the user, an empty argument, the source and the target, in that order.
    // The password shows up only in ISC_PASSWORD. Given one folder, the script also runs in it.
    QCOMPARE(rec, QStringList({QStringLiteral("[-SYSDBA]"), QStringLiteral("[]"),
                               QStringLiteral("[a b;touch x.fdb]"), QStringLiteral("[\"k\" $HOME.fbk]"),
                               QStringLiteral("pwd=[tajne \"$(id)\" hasło]"),
                               QStringLiteral("cwd=[") + folder + u']', QStringLiteral("done")}));
    // Had the location been run as a command, touch would have left this file in the script's
    // working folder. The record is complete by now, so the check does not come too early.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/x.fdb")));

    const TRestoreEntries r{QStringLiteral("/k/kopia.fbk"), QStringLiteral("SYSDBA"),
                            QStringLiteral("quernpike"), QStringLiteral("/d/nowa.fdb")};
    // an installed program's scripts run in the user's folder, not their read-only own
    const QString work = env.root() + QStringLiteral("/dane");
    QVERIFY(QDir().mkpath(work));
    // With two folders given, the first is where the script lies and the second is where it runs.
    QVERIFY(StartRestoreScript({folder, work}, r));
    const QStringList rec2 = waitForRecord(out + QStringLiteral(".2"));
    // The first six lines are compared, leaving out the closing done. After a timeout the list is
    // empty and the comparison fails as well.
    QCOMPARE(rec2.mid(0, 6),
             QStringList({QStringLiteral("[SYSDBA]"), QStringLiteral("[]"), QStringLiteral("[/k/kopia.fbk]"),
                          QStringLiteral("[/d/nowa.fdb]"), QStringLiteral("pwd=[quernpike]"),
                          QStringLiteral("cwd=[") + work + u']'}));
}

void TestArchiwizacjaLogic::missingScriptIsLoggedWithoutPassword()
{
    TestEnv env;
    const QString folder = env.root() + QStringLiteral("/pusty");
    QDir().mkpath(folder);
    // The call must report the failure through its result; the error text is an optional argument
    // and is left out here.
    QVERIFY(!StartBackupScript(folder, {QStringLiteral("/d/baza.fdb"), QStringLiteral("SYSDBA"),
                                        QStringLiteral("TajneHaslo123"), QStringLiteral("/k/a.fbk")}));
    const QByteArray log = ReadAll(ErrorLogPath());
    QVERIFY2(log.contains("doBackup.sh"), log.constData());
    QVERIFY(!log.contains("TajneHaslo123"));
}

// The reason is the end of the message shown to the user. The first three states have a reason of
// their own, while the last yields just the full stop after the path.
void TestArchiwizacjaLogic::scriptThatCannotStart_data()
{
    QTest::addColumn<QString>("state"); // of <folder>/doRestore.sh
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << ": plik nie istnieje.";
    QTest::newRow("not executable") << "not executable"
                                    << ": plik nie jest wykonywalny.";
    // Folders usually carry executable bits too, so a look at the permissions alone would let this
    // one through.
    QTest::newRow("a folder") << "folder"
                              << ": plik nie jest wykonywalny.";
    QTest::newRow("its interpreter missing") << "bad interpreter"
                                             << ".";
}

void TestArchiwizacjaLogic::scriptThatCannotStart()
{
    QFETCH(QString, state);
    QFETCH(QString, reason);
    TestEnv env;
    const QString folder = env.root() + QStringLiteral("/narzedzie");
    const QString script = folder + QStringLiteral("/doRestore.sh");
    QVERIFY(QDir().mkpath(folder));
    // For the state missing none of these branches applies, and the folder stays empty.
    if (state == QLatin1String("not executable"))
        QVERIFY(WriteAll(script, "#!/bin/sh\ntouch started\n"));
    if (state == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(script));
    if (state == QLatin1String("bad interpreter")) {
        // The file exists and is executable, so checks made beforehand find nothing wrong; the
        // failure appears only when the system tries to start it. The touch line would leave a
        // trace if the script ran after all.
        QVERIFY(WriteAll(script, "#!/nie/ma/powloki\ntouch started\n"));
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner));
    }
    QString error;
    QVERIFY(!StartRestoreScript(folder,
                                {QStringLiteral("/k/kopia.fbk"), QStringLiteral("SYSDBA"),
                                 QStringLiteral("TajneHaslo123"), QStringLiteral("/d/nowa.fdb")},
                                &error));
    QCOMPARE(error, QStringLiteral("Nie można uruchomić skryptu ") + script + reason);
    const QByteArray log = ReadAll(ErrorLogPath());
    QVERIFY2(log.contains("doRestore.sh"), log.constData());
    QVERIFY(!log.contains("TajneHaslo123"));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/started")));
}

// The target's folder must exist and accept files before a script is started. The expected value
// is the folder named in the notice, in full even when the entry was relative.
void TestArchiwizacjaLogic::targetFolderMustBeWritable_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("target");  // "@" stands for the test's root
    QTest::addColumn<QString>("refused"); // the folder named in the notice; empty: accepted
    QTest::newRow("backup, folder there") << false << "@/kopie/a.fbk"
                                          << "";
    QTest::newRow("backup, relative, the working folder") << false << "a.fbk"
                                                          << "";
    QTest::newRow("backup, folder missing") << false << "@/brak/a.fbk"
                                            << "@/brak";
    // Relative targets are resolved against the work folder handed to the check, here praca, so
    // the notice names @/praca/brak.
    QTest::newRow("backup, relative, folder missing") << false << "brak/a.fbk"
                                                      << "@/praca/brak";
    // The path @/plik exists, but it is an ordinary file and therefore no folder to write into.
    QTest::newRow("backup, below a file") << false << "@/plik/a.fbk"
                                          << "@/plik";
    QTest::newRow("restore, folder there") << true << "@/kopie/nowa.fdb"
                                           << "";
    QTest::newRow("restore, folder missing") << true << "@/brak/nowa.fdb"
                                             << "@/brak";
    QTest::newRow("restore, below a file") << true << "@/plik/nowa.fdb"
                                           << "@/plik";
    // A folder on another machine cannot be examined from here, so a target with a server prefix
    // is accepted without a look at the disk.
    QTest::newRow("restore, on a server") << true << "serwer:/nie/ma/nowa.fdb"
                                          << "";
}

void TestArchiwizacjaLogic::targetFolderMustBeWritable()
{
    QFETCH(bool, restore);
    QFETCH(QString, target);
    QFETCH(QString, refused);
    TestEnv env;
    const QString work = env.root() + QStringLiteral("/praca");
    QVERIFY(QDir().mkpath(work));
    QVERIFY(QDir().mkpath(env.root() + QStringLiteral("/kopie")));
    QVERIFY(WriteAll(env.root() + QStringLiteral("/plik"), "zwykły plik"));
    // The root differs from run to run, so the placeholder is filled in here, in the entry and the
    // expected folder alike. Names without @ stay relative.
    target.replace(u'@', env.root());
    refused.replace(u'@', env.root());
    QString error;
    const bool ok = restore ? CheckRestoreTarget({QStringLiteral("/k/kopia.fbk"), QStringLiteral("SYSDBA"),
                                                  QStringLiteral("TajneHaslo123"), target},
                                                 work, &error)
                            : CheckBackupTarget({QStringLiteral("/d/baza.fdb"), QStringLiteral("SYSDBA"),
                                                 QStringLiteral("TajneHaslo123"), target},
                                                work, &error);
    // An empty expected folder means accepted; in that case the error text must stay empty too.
    QCOMPARE(ok, refused.isEmpty());
    if (ok) {
        QVERIFY(error.isEmpty());
        return;
    }
    QVERIFY2(
        error.contains(QStringLiteral(" folder %1 nie istnieje lub nie można w nim zapisywać.").arg(refused)),
        qPrintable(error));
    const QByteArray log = ReadAll(ErrorLogPath());
    // The log must hold the very notice the user gets, but not the password that was among the
    // entries.
    QVERIFY(log.contains(error.toUtf8()));
    QVERIFY(!log.contains("TajneHaslo123"));
}

// The verdict is the last line of the output that is not blank, cleaned for display. Without such
// a line it is empty.
void TestArchiwizacjaLogic::checkVerdict_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("last line") << QByteArray("gbak: x\nKopia poprawna.\n") << "Kopia poprawna.";
    QTest::newRow("no line end") << QByteArray("a\nb") << "b";
    QTest::newRow("blank lines after it") << QByteArray("a\nKopia.  \n\n \t\n") << "Kopia.";
    QTest::newRow("nothing") << QByteArray() << "";
    QTest::newRow("only blanks") << QByteArray("\n \n\r\n") << "";
    // The size 9 is spelled out because the text contains a zero byte, at which a plain literal
    // would end. Zero byte, carriage return and escape each become a space, and the last one is
    // trimmed away, which leaves x y z.
    QTest::newRow("control characters") << QByteArray("a\nx\0y\rz\x1b\n", 9) << "x y z";
    // A byte that is not valid UTF-8 turns into the replacement character, and the rest of the
    // line is kept.
    QTest::newRow("not UTF-8") << QByteArray("a\nb\xff\n") << QStringLiteral("b\ufffd");
    QTest::newRow("Polish") << QByteArray("Kopia jest uszkodzona: ZLECENIA (3 zamiast 4 wierszy).\n")
                            << QStringLiteral("Kopia jest uszkodzona: ZLECENIA (3 zamiast 4 wierszy).");
}

void TestArchiwizacjaLogic::checkVerdict()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, verdict);
    QCOMPARE(CheckVerdict(output), verdict);
}

// The tests need no windows, so the main function made here sets up a core application and runs
// without a display. The moc file is included afterwards because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestArchiwizacjaLogic)
#include "tst_archiwizacjalogic.moc"
