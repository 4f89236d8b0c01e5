// Downloads from the news folder, the update check, tips and configuration updates
// against a real HTTP server on the loopback interface.
#include "IniFile.h"
#include "LocalHttpServer.h"
#include "NewsClient.h"
#include "Options.h"
#include "TestEnv.h"

#include <QtTest>

namespace
{
// This line stands alone when nothing is found. It also closes the list after a tips or
// configuration message, because neither of those counts as a new program or add-on.
const QString kNone = "Brak aktualizacji. Posiadasz najnowszą wersję programu";
const QString kApplied = "Zaktualizowano pliki konfiguracyjne";
// Builds the line that reports n refused groups of a configuration update; n counts groups of four
// lines, not single lines.
QString refused(int n)
{
    return QString("Odrzucono niedozwolone zmiany konfiguracji: %1 (szczegóły w dzienniku błędów)").arg(n);
}
using Routes = QMap<QString, QByteArray>;
} // namespace
// Needed before Routes can be a column type for addColumn and QFETCH. The macro must stand at
// global scope, and the alias keeps the comma in QMap's template arguments from splitting the
// macro argument.
Q_DECLARE_METATYPE(Routes)

class TestUpdateCheck : public QObject
{
    Q_OBJECT

    static void writeLocal(const QString& dataFolder, const QByteArray& text)
    {
        // The folder is created first, because WriteAll gets a path inside it and a fresh TestEnv
        // may not have it yet.
        QDir().mkpath(dataFolder);
        // QVERIFY returns from this helper only. The test is marked as failed, but the calling
        // function goes on with its next statement.
        QVERIFY(WriteAll(dataFolder + "/plenmark.ini", text));
    }

private slots:
    // Rows pair an installed plenmark.ini with a published upgradeinfo.ini. Most are made by
    // replacing one entry in a copy of the two base texts, so the replaced text must match the
    // base text exactly; otherwise the row silently tests the unchanged file.
    void updateCheck_data()
    {
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<Routes>("routes");
        QTest::addColumn<QStringList>("lines");
        const QByteArray local = "[VERSION]\nmain=2.1\ntips=4\n[TOOLS]\nver0=1.0\n";
        // Carries the same numbers as the local file plus a comment. The comment is expected in
        // the lines only when a new program or add-on is announced, so "nothing new" must not show
        // it.
        const QByteArray same =
            "[VERSION]\nmain=2.1\ntips=4\n[TOOLS]\nver0=1.0\n[INFORMATION]\ncomment=Zobacz www\n";
        QTest::newRow("nothing new") << local << same << Routes() << QStringList{kNone};
        // The expected list has the message, an empty line for the item's missing own comment, an
        // empty separator and then the general comment. The "new add-on" row shows the first of
        // these places filled, with "Liczy".
        QTest::newRow("newer program")
            << local << QByteArray(same).replace("main=2.1", "main=2.2") << Routes()
            << QStringList{"Jest już nowsza wersja programu o numerze 2.2", "", "", "Zobacz www"};
        // The byte order mark is put in front after the replacements. If it were not skipped, the
        // first line would not read as the [VERSION] header.
        QTest::newRow("older published, CR LF and BOM")
            << local
            << "\xEF\xBB\xBF" + QByteArray(same).replace("main=2.1", "main=2.0").replace("\n", "\r\n")
            << Routes() << QStringList{kNone}; // an older version is no update
        // Versions compare part by part as whole numbers: 10 is greater than 9, so 2.10 is newer.
        // As text or as a decimal fraction, 2.10 would come before 2.9 and the update would be
        // missed.
        QTest::newRow("2.10 after 2.9")
            << QByteArray(local).replace("main=2.1", "main=2.9")
            << QByteArray(same).replace("main=2.1", "main=2.10") << Routes()
            << QStringList{"Jest już nowsza wersja programu o numerze 2.10", "", "", "Zobacz www"};
        QTest::newRow("2.9 before 2.10")
            << QByteArray(local).replace("main=2.1", "main=2.10")
            << QByteArray(same).replace("main=2.1", "main=2.9") << Routes() << QStringList{kNone};
        QTest::newRow("same version written otherwise")
            << local << QByteArray(same).replace("main=2.1", "main=2.1.0") << Routes() << QStringList{kNone};
        // A published version that cannot be compared is no update; the user gets the ordinary
        // line, not an error.
        QTest::newRow("published version no number")
            << local << QByteArray(same).replace("main=2.1", "main=nowa") << Routes() << QStringList{kNone};
        QTest::newRow("published version missing")
            << local << QByteArray(same).replace("main=2.1\n", "") << Routes() << QStringList{kNone};
        // "xx" cannot be compared with anything, yet 2.2 must still be announced. A damaged local
        // version must not silence the check.
        QTest::newRow("installed version no number, published newer than this program")
            << QByteArray(local).replace("main=2.1", "main=xx")
            << QByteArray(same).replace("main=2.1", "main=2.2") << Routes()
            << QStringList{"Jest już nowsza wersja programu o numerze 2.2", "", "", "Zobacz www"};
        // The part-by-part rule holds for add-ons too: installed 1.10 is newer than published 1.9,
        // so nothing is announced.
        QTest::newRow("older add-on published")
            << QByteArray(local).replace("ver0=1.0", "ver0=1.10")
            << QByteArray(same).replace("ver0=1.0", "ver0=1.9") << Routes() << QStringList{kNone};
        QTest::newRow("CR LF and BOM, same versions")
            << local << "\xEF\xBB\xBF" + QByteArray(same).replace("\n", "\r\n") << Routes()
            << QStringList{kNone};
        // Number 5 against the stored 4 makes the check fetch /porady.dat. The closing line still
        // says that there is no new program, and the comment "Zobacz www" stays out.
        QTest::newRow("tips only") << local << QByteArray(same).replace("tips=4", "tips=5")
                                   << Routes{{"/porady.dat", "Pierwsza\nDruga\n"}}
                                   << QStringList{"Pobrano nowy komplet porad dnia", "", kNone};
        // The number is higher but no file is served. No message may appear and the stored number
        // must stay 4, so that a later check tries again.
        QTest::newRow("tips missing on the server")
            << local << QByteArray(same).replace("tips=4", "tips=5") << Routes() << QStringList{kNone};
        // The appended text opens a second [TOOLS] section in the same file, so entries from both
        // must be found. The local file has no ver3, which makes this a new add-on rather than an
        // update.
        QTest::newRow("new add-on") << local << same + "[TOOLS]\nver3=1.0\nname3=Kalkulator\ncomment3=Liczy\n"
                                    << Routes()
                                    << QStringList{"Ukazał się nowy dodatek Kalkulator o numerze 1.0",
                                                   "Liczy", "", "", "Zobacz www"};
        // The name shown comes from the published file, since the local one has no name0.
        QTest::newRow("updated add-on")
            << local << QByteArray(same).replace("ver0=1.0", "ver0=1.1\nname0=Waluty") << Routes()
            << QStringList{"Jest już nowsza wersja dodatku Waluty o numerze 1.1", "", "", "Zobacz www"};
        // A change is a group of four lines: file, section, key, value. The blank in the file name
        // must be sent as %20, which is why the route is spelled that way.
        QTest::newRow("configuration update")
            << local << same + "[INI]\nfile=zmiany 1.txt\n"
            << Routes{{"/zmiany%201.txt", "\\plenmark.ini\nOPTIONS\npytajPrzedZamknieciem\n0\n"}}
            << QStringList{"Zaktualizowano pliki konfiguracyjne", "", kNone};
        QTest::newRow("configuration update missing") << local << same + "[INI]\nfile=zmiany.txt\n"
                                                      << Routes() << QStringList{kNone};
        // The route exists so that a request with the encoded slash would get an answer. The
        // expected lines therefore show that the name itself was turned down, not that the
        // download failed.
        QTest::newRow("configuration update with a hostile name")
            << local << same + "[INI]\nfile=../plenmark.ini\n"
            << Routes{{"/..%2Fplenmark.ini", "x\ny\nz\nw\n"}} << QStringList{kNone};
    }
    // Runs one row from files to messages. The local INI file is written before IniFile opens it,
    // and the routes are set before Run asks for them.
    void updateCheck()
    {
        QFETCH(QByteArray, local);
        QFETCH(QByteArray, info);
        QFETCH(Routes, routes);
        QFETCH(QStringList, lines);
        TestEnv env;
        writeLocal(env.dataFolder(), local);
        LocalHttpServer server;
        server.route("/upgradeinfo.ini", info);
        for (auto it = routes.cbegin(); it != routes.cend(); ++it)
            server.route(it.key().toLatin1(), it.value());
        TNewsClient client(server.base(), env.dataFolder());
        IniFile ini(env.dataFolder() + "/plenmark.ini");
        TUpdateCheck check(client, ini, env.dataFolder());
        // Run returns true in all rows, including those where the tips or the configuration file
        // cannot be fetched; such a failure does not fail the whole check.
        QVERIFY(check.Run());
        QCOMPARE(check.lines(), lines);
        // A row that serves tips expects the new number. The row that publishes 5 without serving
        // the file expects 4, so the number may be stored only once the file has arrived.
        const bool tips = routes.contains("/porady.dat");
        QCOMPARE(ini.readString("VERSION", "tips"), QString(tips ? "5" : "4"));
        if (tips)
            QCOMPARE(ReadAll(env.dataFolder() + "/porady.dat"), routes.value("/porady.dat"));
        // The row with the ../ name must leave no file here, outside the data folder.
        QVERIFY(!QFile::exists(env.root() + "/data/Quillbyte/plenmark.ini"));
    }

    // Sends one update that mixes allowed and refused groups, then checks the file, the options in
    // memory, the log and the neighbouring files. A second run shows that the update is applied
    // once.
    void configurationUpdateOnceAndSafe()
    {
        TestEnv env;
        writeLocal(env.dataFolder(), "[DATABASE]\nlokalizacja=/srv/plenmark.fdb\n[VERSION]\nmain=2.1\n"
                                     "[TOOLS]\ndir0=#\n[OPTIONS]\npytajPrzedZamknieciem=1\n");
        QVERIFY(WriteAll(env.root() + "/outside.ini", "[A]\nb=old\n"));
        // The link lies in the data folder but leads out of it. Writing through it would change
        // outside.ini, which is compared with its old text below.
        QVERIFY(QFile::link(env.root() + "/outside.ini", env.dataFolder() + "/link.ini"));
        LocalHttpServer server;
        server.route("/upgradeinfo.ini", "[VERSION]\nmain=2.1\n[INI]\nfile=cfg.txt\n");
        // Nine groups. The first and eighth are applied; the second to seventh are refused, which
        // gives refused(6). The ninth has three lines and no value, so it is neither applied nor
        // counted. The eighth shows that a forward slash, other letter case and blanks around the
        // lines are accepted.
        server.route("/cfg.txt", "\\plenmark.ini\nOPTIONS\npytajPrzedZamknieciem\n0\n"
                                 "\\inne\\dodatek.ini\nUSTAWIENIA\nkolor\nzielony\n"
                                 "\\plenmark.ini\nDATABASE\nlokalizacja\nzly.host:/x.fdb\n"
                                 "\\plenmark.ini\ntools\ndir0\n/bin/sh -c zle\n"
                                 "\\..\\ucieczka.ini\nA\nb\nc\n"
                                 "\\link.ini\nA\nb\nnew\n"
                                 "\\notatka.txt\nA\nb\nc\n"
                                 "/PLENMARK.INI\n options \nDATAWSTECZNA\n 14 \n"
                                 "\\plenmark.ini\nOPTIONS\nsprawdzajTerminy\r\n");
        // The options are loaded before the update and handed to the check by pointer, so that the
        // applied values can reach memory as well as the file.
        ProgramOptions options;
        IniFile ini(env.dataFolder() + "/plenmark.ini");
        LoadOptions(ini, options, "/opt/plenmark");
        QVERIFY(options.pytajPrzedZamknieciem);
        TNewsClient client(server.base(), env.dataFolder());
        TUpdateCheck check(client, ini, env.dataFolder(), &options, "/opt/plenmark");
        QVERIFY(check.Run());
        QCOMPARE(check.lines(),
                 (QStringList{"Zaktualizowano pliki konfiguracyjne", "", refused(6), "", kNone}));
        // The name of the update is stored as the mark that it has been dealt with; the second run
        // below relies on it.
        QCOMPARE(ini.readString("INI", "file"), QString("cfg.txt"));
        QCOMPARE(ini.readString("OPTIONS", "dataWsteczna"), QString("14"));
        // The group wrote DATAWSTECZNA, but the new key appears in the program's own spelling, and
        // the existing key was changed in place rather than added twice.
        QCOMPARE(ini.readSection("OPTIONS"), (QStringList{"pytajPrzedZamknieciem", "dataWsteczna"}));
        QCOMPARE(ini.readString("DATABASE", "lokalizacja"), QString("/srv/plenmark.fdb"));
        QCOMPARE(ini.readString("TOOLS", "dir0"), QString("#"));
        QVERIFY(!ini.valueExists("OPTIONS", "sprawdzajTerminy")); // the partial group
        QVERIFY(!QFile::exists(env.dataFolder() + "/inne"));      // no file of the list
        QVERIFY(!QFile::exists(env.root() + "/data/Quillbyte/ucieczka.ini"));
        QCOMPARE(ReadAll(env.root() + "/outside.ini"), QByteArray("[A]\nb=old\n"));
        QVERIFY(!QFile::exists(env.dataFolder() + "/notatka.txt"));
        // The user sees only a number, so the log has to name what was refused.
        const QByteArray log = ReadAll(env.dataFolder() + "/debug/error.log");
        QVERIFY(log.contains("lokalizacja"));
        QVERIFY(log.contains("ucieczka.ini"));
        // the options in memory follow the file: a save keeps the update
        QVERIFY(!options.pytajPrzedZamknieciem);
        QCOMPARE(options.dataWsteczna, 14);
        SaveOptions(ini, options, SaveScope::All);
        QCOMPARE(ini.readString("OPTIONS", "pytajPrzedZamknieciem"), QString("0"));

        // the next check finds the same name stored and skips it
        ini.writeString("OPTIONS", "pytajPrzedZamknieciem", "1");
        // Clears the recorded requests, so that the paths compared below belong to the second run
        // alone. The value set to 1 just before would turn back to 0 if the update were applied
        // again.
        server.requests.clear();
        QVERIFY(check.Run());
        QCOMPARE(check.lines(), QStringList{kNone});
        QCOMPARE(server.paths(), QList<QByteArray>{"/upgradeinfo.ini"});
        QCOMPARE(ini.readString("OPTIONS", "pytajPrzedZamknieciem"), QString("1"));
    }

    // A news server may change a few switches of plenmark.ini and nothing else: not
    // the Add-ons menu (whose entries start programs), the connection, the addresses.
    // A name the INI file would read as another one is refused before it is compared.
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // -1, 0, 1; 2: no comparison
        QTest::newRow("2.1 after 2.0") << "2.1"
                                       << "2.0" << 1;
        QTest::newRow("2.0 before 2.1") << "2.0"
                                        << "2.1" << -1;
        QTest::newRow("2.10 after 2.9") << "2.10"
                                        << "2.9" << 1;
        QTest::newRow("2.9 before 2.10") << "2.9"
                                         << "2.10" << -1;
        QTest::newRow("equal") << "2.1"
                               << "2.1" << 0;
        QTest::newRow("a missing part is 0") << "2.1"
                                             << "2.1.0" << 0;
        QTest::newRow("a further part") << "2.1.1"
                                        << "2.1" << 1;
        QTest::newRow("leading zeros") << "02.01"
                                       << "2.1" << 0;
        QTest::newRow("blanks around") << " 2.2 "
                                       << "2.1" << 1;
        // These second parts do not fit a signed 64-bit integer, so converting them to numbers
        // would overflow. The order must still come out right.
        QTest::newRow("a part longer than a number") << "2.100000000000000000000"
                                                     << "2.99999999999999999999" << 1;
        QTest::newRow("3 after 2.99") << "3"
                                      << "2.99" << 1;
        // From here on one side is not a version at all. The function then returns no value, which
        // differs from 0 for equal versions.
        QTest::newRow("empty") << ""
                               << "2.1" << 2;
        QTest::newRow("letters") << "2.1b"
                                 << "2.1" << 2;
        QTest::newRow("empty part") << "2..1"
                                    << "2.1" << 2;
        QTest::newRow("trailing dot") << "2.1."
                                      << "2.1" << 2;
        QTest::newRow("sign") << "-2.1"
                              << "2.1" << 2;
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const std::optional<int> ab = CompareVersions(a, b);
        // Each pair is also compared the other way round. This checks that the sign flips and that
        // an unusable version is noticed as either argument.
        const std::optional<int> ba = CompareVersions(b, a);
        // 2 lies outside the three valid results, so "no comparison" cannot be mistaken for one of
        // them.
        QCOMPARE(ab.value_or(2), order);
        QCOMPARE(ba.value_or(2), order == 2 ? 2 : -order);
    }

    // Each row is one complete group that must be refused. It is the whole update file in
    // hostileConfigurationUpdate, so exactly one refusal is expected; a row with fewer than four
    // lines would count as none.
    void hostileConfigurationUpdate_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::newRow("section TOOLS]x read as TOOLS")
            << QByteArray("\\plenmark.ini\nTOOLS]x\ndir7\n\"/bin/sh\" -c \"touch zle\"\n");
        QTest::newRow("section TOOLS] with a blank") << QByteArray("\\plenmark.ini\nTOOLS] x\nname7\nZło\n");
        QTest::newRow("section tools") << QByteArray("\\plenmark.ini\ntools\ndir0\n/bin/sh\n");
        // The two bytes are the UTF-8 form of the long s, which Unicode folds to an ordinary s. A
        // comparison that ignores case could therefore take this name for TOOLS.
        QTest::newRow("section TOOL + long s") << QByteArray("\\plenmark.ini\nTOOL\xC5\xBF\ndir0\n/bin/sh\n");
        QTest::newRow("section [TOOLS]") << QByteArray("\\plenmark.ini\n[TOOLS]\ndir0\n/bin/sh\n");
        QTest::newRow("section with a control character")
            << QByteArray("\\plenmark.ini\nTOOLS\x01\ndir0\n/bin/sh\n");
        // Written out, this key and value would give the line dir7=/bin/sh=x, which reads back as
        // key dir7 with a command as its value.
        QTest::newRow("key with =") << QByteArray("\\plenmark.ini\nTOOLS\ndir7=/bin/sh\nx\n");
        QTest::newRow("key = inside an allowed one")
            << QByteArray("\\plenmark.ini\nOPTIONS\nnewsURL=http://zly/\n1\n");
        QTest::newRow("database") << QByteArray("\\plenmark.ini\nDATABASE\nlokalizacja\nzly.host:/x.fdb\n");
        QTest::newRow("database]") << QByteArray("\\plenmark.ini\nDATABASE]\nuzytkownik\nSYSDBA\n");
        QTest::newRow("newsURL") << QByteArray("\\plenmark.ini\nOPTIONS\nnewsURL\nhttp://zly.example/\n");
        QTest::newRow("NEWSURL") << QByteArray("\\plenmark.ini\noptions\nNEWSURL\nhttp://zly.example/\n");
        QTest::newRow("URLMain") << QByteArray("\\plenmark.ini\nOPTIONS\nURLMain\nfile:///bin/sh\n");
        QTest::newRow("Email") << QByteArray("\\plenmark.ini\nOPTIONS\nEmail\nzly@example.com\n");
        // With 9.9 stored as the installed version, a published 2.2 would count as older and no
        // longer be announced.
        QTest::newRow("program version") << QByteArray("\\plenmark.ini\nVERSION\nmain\n9.9\n");
        // This entry is the mark that stops a second fetch, so an update may not set it itself.
        QTest::newRow("the update's own name") << QByteArray("\\plenmark.ini\nINI\nfile\nx\n");
        QTest::newRow("the rates tool's address")
            << QByteArray("\\waluty.ini\nDOWNLOAD\nNBPUrl\nhttp://zly.example/\n");
        // Section, key and value are the ones accepted for plenmark.ini; the file name alone is
        // the reason for refusal.
        QTest::newRow("another file of the data folder")
            << QByteArray("\\machine.ini\nOPTIONS\npytajPrzedZamknieciem\n0\n");
        // The path resolves to the permitted file, but the name must match as written, not after
        // the way round is worked out.
        QTest::newRow("plenmark.ini by a way round")
            << QByteArray("\\x\\..\\plenmark.ini\nOPTIONS\npytajPrzedZamknieciem\n0\n");
        // An allowed key is not enough, as the value must suit its type: 0 is accepted for this
        // flag and "tak" is not.
        QTest::newRow("a flag that is no flag")
            << QByteArray("\\plenmark.ini\nOPTIONS\npytajPrzedZamknieciem\ntak\n");
        QTest::newRow("a number that is no number")
            << QByteArray("\\plenmark.ini\nOPTIONS\ndataWsteczna\n7; rm\n");
        QTest::newRow("a news file name with a path")
            << QByteArray("\\plenmark.ini\nOPTIONS\nnewsFileName\n../../plenmark.ini\n");
    }
    // Serves one refused group and compares the settings with their earlier state, both in the
    // file and after loading them again. The only lasting change allowed is the stored name of the
    // update.
    void hostileConfigurationUpdate()
    {
        QFETCH(QByteArray, group);
        TestEnv env;
        // Entry 7 is present but empty, so a row that got through to dir7 or name7 would show as a
        // changed value.
        const QByteArray local = "[DATABASE]\nlokalizacja=/srv/plenmark.fdb\nuzytkownik=jan\n\n"
                                 "[VERSION]\nmain=2.1\n\n"
                                 "[TOOLS]\nname0=Waluty\ndir0=#\nname7=\ndir7=\n\n"
                                 "[OPTIONS]\nnewsURL=http://127.0.0.1/news/\npytajPrzedZamknieciem=1\n"
                                 "dataWsteczna=7\n\n";
        writeLocal(env.dataFolder(), local);
        LocalHttpServer server;
        server.route("/upgradeinfo.ini", "[VERSION]\nmain=2.1\n[INI]\nfile=cfg.txt\n");
        server.route("/cfg.txt", group);
        ProgramOptions options;
        IniFile ini(env.dataFolder() + "/plenmark.ini");
        LoadOptions(ini, options, "/opt/plenmark");
        const auto before = options.tools;
        TNewsClient client(server.base(), env.dataFolder());
        TUpdateCheck check(client, ini, env.dataFolder(), &options, "/opt/plenmark");
        QVERIFY(check.Run());

        // the user is not told of an update that did not happen
        QVERIFY(!check.lines().contains(kApplied));
        QCOMPARE(check.lines(), (QStringList{refused(1), "", kNone}));
        // every setting stays as it was, the Add-ons menu first
        IniFile again(env.dataFolder() + "/plenmark.ini");
        // The reference copy goes to the root folder, because the data folder is checked below for
        // holding plenmark.ini alone.
        QVERIFY(WriteAll(env.root() + "/local.ini", local));
        const IniFile expected(env.root() + "/local.ini");
        for (const QString& section : expected.sections()) {
            QCOMPARE(again.readSection(section), expected.readSection(section));
            for (const QString& key : expected.readSection(section))
                QCOMPARE(again.readString(section, key), expected.readString(section, key));
        }
        // The loop above visits only the expected sections. This line catches an additional one,
        // such as a header written as TOOLS]x; INI is there because the update's name was stored.
        QCOMPARE(again.sections(), (QStringList{"DATABASE", "VERSION", "TOOLS", "OPTIONS", "INI"}));
        ProgramOptions reread;
        LoadOptions(again, reread, "/opt/plenmark");
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(reread.tools[i].name, before[i].name);
            QCOMPARE(reread.tools[i].dir, before[i].dir);
        }
        QCOMPARE(options.tools[7].dir, QString());
        // Only files directly in the folder are listed, so the log in debug/ does not count.
        QCOMPARE(QDir(env.dataFolder()).entryList(QDir::Files), QStringList{"plenmark.ini"});
        QVERIFY(ReadAll(env.dataFolder() + "/debug/error.log")
                    .contains("Aktualizacja konfiguracji cfg.txt: odrzucono"));
        // refused once is refused for good: the update is not fetched again
        QCOMPARE(again.readString("INI", "file"), QString("cfg.txt"));
        server.requests.clear();
        QVERIFY(check.Run());
        QCOMPARE(server.paths(), QList<QByteArray>{"/upgradeinfo.ini"});
    }

    // An empty base means the local server's address. Failures of the address or the transfer
    // expect the download message and code 59; names that are not plain file names expect the disk
    // message and code 60.
    void fetchFails_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("code");
        const QString net = TNewsClient::DownloadError();
        const QString disk = TNewsClient::DiskError();
        QTest::newRow("404") << ""
                             << "news.txt" << 404 << int(LocalHttpServer::Answer) << net << QByteArray("59");
        // The server sends a body with the error status. That page must not be stored as if it
        // were the news file.
        QTest::newRow("401 with a body")
            << ""
            << "news.txt" << 401 << int(LocalHttpServer::Answer) << net << QByteArray("59");
        QTest::newRow("silent") << ""
                                << "news.txt" << 200 << int(LocalHttpServer::Silent) << net
                                << QByteArray("59");
        QTest::newRow("cut short") << ""
                                   << "news.txt" << 200 << int(LocalHttpServer::CutShort) << net
                                   << QByteArray("59");
        QTest::newRow("not http") << "ftp://127.0.0.1/news/"
                                  << "news.txt" << 200 << 0 << net << QByteArray("59");
        QTest::newRow("invalid address") << "http//:nic"
                                         << "news.txt" << 200 << 0 << net << QByteArray("59");
        QTest::newRow("empty name") << ""
                                    << "" << 200 << 0 << disk << QByteArray("60");
        QTest::newRow("up and out") << ""
                                    << "../plenmark.ini" << 200 << 0 << disk << QByteArray("60");
        QTest::newRow("backslash") << ""
                                   << "..\\plenmark.ini" << 200 << 0 << disk << QByteArray("60");
        QTest::newRow("subfolder") << ""
                                   << "a/b.txt" << 200 << 0 << disk << QByteArray("60");
    }
    // Puts an older file in place, lets the fetch fail and checks the message, the log code and
    // that nothing on disk has changed.
    void fetchFails()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(int, mode);
        QFETCH(QString, message);
        QFETCH(QByteArray, code);
        TestEnv env;
        LocalHttpServer server;
        LocalHttpServer::Route r;
        r.status = status;
        r.body = "<html>Brak dostępu</html>";
        r.mode = LocalHttpServer::Mode(mode);
        server.route("/news.txt", r);
        const QString target = env.dataFolder() + "/download/news.txt";
        QDir().mkpath(env.dataFolder() + "/download");
        QVERIFY(WriteAll(target, "stare wiadomości"));
        TNewsClient client(base.isEmpty() ? server.base() : base, env.dataFolder());
        // The silent row can end only by running out of time, so it gets a short limit to keep the
        // test quick.
        client.fetch().setTimeout(mode == LocalHttpServer::Silent ? 300 : 10000);
        QVERIFY(!client.FetchFile(name));
        QCOMPARE(client.status(), message);
        // The code is logged with leading zeros, so 59 appears as [0000000059].
        QVERIFY(ReadAll(env.dataFolder() + "/debug/error.log").contains("[00000000" + code + "]"));
        QCOMPARE(ReadAll(target), QByteArray("stare wiadomości")); // the last good file stays
        // The row "../plenmark.ini" would land here if the name were simply joined to the download
        // folder.
        QVERIFY(!QFile::exists(env.dataFolder() + "/plenmark.ini"));
        // Shows that a broken transfer leaves no partial file beside the old one.
        QCOMPARE(QDir(env.dataFolder() + "/download").entryList(QDir::Files), QStringList{"news.txt"});
    }

    void newsFile()
    {
        TestEnv env;
        LocalHttpServer server;
        // The route is the percent-encoded UTF-8 form of "nowości 1.txt", so the client has to
        // encode the name. The byte order mark and the CR characters must be gone from the lines
        // shown.
        server.route("/nowo%C5%9Bci%201.txt", "\xEF\xBB\xBFWiersz \xC5\xBC\r\ndrugi\r\n");
        // The bytes EA E6 are not valid UTF-8, so the text has to be read as Windows-1250, where
        // they are ę and ć.
        server.route("/stare.txt", "Zaj\xEA\xE6 1250\n");    // Windows-1250
        TNewsClient client(server.base(), env.dataFolder()); // download/ is created
        QVERIFY(client.FetchFile("nowości 1.txt"));
        QCOMPARE(ShowNewsFile(client, "nowości 1.txt"), (QStringList{"Wiersz ż", "drugi"}));
        QVERIFY(client.FetchFile("stare.txt"));
        QCOMPARE(ShowNewsFile(client, "stare.txt"), QStringList{"Zajęć 1250"});
        QVERIFY(client.status().isEmpty());
    }

    void tips_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("count");
        QByteArray many;
        // Ten more than the 300 tips that are kept, to reach the upper limit.
        for (int i = 0; i < 310; ++i)
            many += "Porada " + QByteArray::number(i) + "\n";
        // An empty array means that no file is written at all, so this row loads a missing file.
        QTest::newRow("none") << QByteArray() << 0;
        QTest::newRow("one") << QByteArray("Jedyna\n") << 1;
        // The last line has no line end and still counts as a tip.
        QTest::newRow("three") << QByteArray("A\r\nB\r\nC") << 3;
        QTest::newRow("over 300") << many << 300;
    }
    void tips()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, count);
        TestEnv env;
        QDir().mkpath(env.dataFolder());
        if (!file.isEmpty())
            QVERIFY(WriteAll(env.dataFolder() + "/porady.dat", file));
        TTipCollection tips;
        tips.Load(env.dataFolder() + "/porady.dat");
        QCOMPARE(tips.count(), count);
        // A fixed seed makes the 50 draws the same on each run, so a failure can be repeated.
        QRandomGenerator rng(7);
        int last = -1;
        for (int i = 0; i < 50; ++i) {
            const int next = tips.NextIndex(rng);
            // With fewer than two tips there is no other tip to move to, and the answer is -1.
            if (count < 2) {
                QCOMPARE(next, -1);
                continue;
            }
            QVERIFY(next >= 0 && next < count);
            // The same tip may not come twice in a row. On the first draw last is -1, so this
            // check cannot fail there.
            QVERIFY(next != last);
            last = next;
        }
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
