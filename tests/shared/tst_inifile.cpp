/*
 * Writes and reads real ini files in a TestEnv folder and compares what comes back. Most checks
 * write through one IniFile and read through a fresh one on the same path, so they see the file
 * and not what the writing object remembers. A write outside a batch reaches the file at once,
 * while beginUpdate holds writes back until endUpdate. Writes do not throw: failure shows in
 * lastWriteFailed or in the result of endUpdate, and the old content must then still be there.
 */
#include "IniFile.h"
#include "TestEnv.h"

#include <QtTest>

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void readsCaseInsensitivelyWithDefaults()
    {
        TestEnv env;
        const QString path = env.root() + "/a.ini";
        QVERIFY(WriteAll(path, "[Options]\r\nPytajPrzedKasowaniem=0\r\nnazwa= z blankiem \r\nliczba=12\r\n"
                               "; comment\r\nnot a key line\r\n[other]\r\nx=1\r\n"));
        IniFile ini(path);
        QCOMPARE(ini.readBool("OPTIONS", "pytajPrzedKasowaniem", true), false);
        // Blanks on both sides of the value belong to it, while the CR of the line end does not.
        QCOMPARE(ini.readString("options", "NAZWA"), QString(" z blankiem "));
        QCOMPARE(ini.readInteger("Options", "liczba", 5), 12);
        QCOMPARE(ini.readInteger("Options", "missing", 5), 5);
        QCOMPARE(ini.readInteger("Options", "nazwa", 7), 7); // not a number -> default
        QCOMPARE(ini.readString("nosection", "x", "def"), QString("def"));
        // Lookups ignore case, but the lists give names in the file's own spelling and order. The
        // comment and the line without = leave no trace in them.
        QCOMPARE(ini.sections(), QStringList({"Options", "other"}));
        QCOMPARE(ini.readSection("OTHER"), QStringList({"x"}));
    }

    void byteOrderMarkIsNoPartOfTheFirstSection()
    {
        TestEnv env;
        const QString path = env.root() + "/bom.ini";
        // EF BB BF is the UTF-8 byte order mark. Left in place it would stand before the [ and the
        // first section would not be found.
        QVERIFY(WriteAll(path, "\xEF\xBB\xBF[VERSION]\r\nmain=2.1\r\n"));
        QCOMPARE(IniFile(path).readString("VERSION", "main"), QString("2.1"));
    }

    void garbageOrMissingGivesDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The length is given because the text holds zero bytes, and a plain C string would end at
        // the first of them.
        QTest::newRow("random bytes") << QByteArray("\x01\xff\xfe=[]]]\x00\x00garbage\n=novalue\n", 25);
        QTest::newRow("empty") << QByteArray();
        // A key above the first header belongs to no section, so asking for it in OPTIONS must
        // give the default 42 and not 1.
        QTest::newRow("key before section") << QByteArray("a=1\n");
    }
    void garbageOrMissingGivesDefaults()
    {
        QFETCH(QByteArray, content);
        TestEnv env;
        const QString path = env.root() + "/g.ini";
        WriteAll(path, content);
        IniFile ini(path);
        QCOMPARE(ini.readInteger("OPTIONS", "a", 42), 42);
        QCOMPARE(ini.readBool("OPTIONS", "b", true), true);
        // A file that does not exist reads like an empty one: no error, just the default.
        IniFile missing(env.root() + "/none.ini");
        QCOMPARE(missing.readString("X", "y", "d"), QString("d"));
    }

    void writesAndKeepsOtherContent()
    {
        TestEnv env;
        // Nothing here makes the folder sub, so the first write has to create it along with the
        // file.
        const QString path = env.root() + "/sub/w.ini";
        {
            IniFile ini(path);
            ini.writeBool("OPTIONS", "a", true);
            // Section names ignore case in writes too: this key joins OPTIONS and does not open a
            // second section.
            ini.writeBool("options", "B", false);
            ini.writeInteger("CHOICE", "n", -1);
            ini.writeString("OPTIONS", "A", "x=y;z"); // same key, other case: replaced
            QVERIFY(!ini.lastWriteFailed());
        }
        IniFile again(path);
        // The line is split at its first =, so the second = and the ; stay in the value.
        QCOMPARE(again.readString("OPTIONS", "a"), QString("x=y;z"));
        // A bool is stored as a digit, so false reads as the string 0.
        QCOMPARE(again.readString("OPTIONS", "b"), QString("0"));
        QCOMPARE(again.readInteger("CHOICE", "n", 0), -1);
        // Deleting works on the file at once, like a write, which is why a third object opened
        // right after must miss both the key and the section.
        again.deleteKey("OPTIONS", "b");
        again.eraseSection("CHOICE");
        IniFile third(path);
        QVERIFY(!third.valueExists("OPTIONS", "b"));
        QVERIFY(!third.sectionExists("CHOICE"));
        QVERIFY(third.valueExists("OPTIONS", "a"));
    }

    void newlineInValueStaysOneKey()
    {
        TestEnv env;
        const QString path = env.root() + "/n.ini";
        IniFile ini(path);
        // This value must outlive the refused write below; without it the test could not tell a
        // refusal from a lost key.
        ini.writeString("S", "k", "stare");
        ini.writeString("S", "k", "line1\n[evil]\nx=1");
        QVERIFY(ini.lastWriteFailed()); // refused: it cannot stay one value
        IniFile again(path);
        // Written raw, the second line of the value would have become a header and opened a
        // section of its own.
        QVERIFY(!again.sectionExists("evil"));
        QCOMPARE(again.readString("S", "k"), QString("stare"));
    }

    // Names and values the reader would give back as other ones are not written; the
    // file stays as it was and the write reports the failure.
    void refusesWhatWouldNotReadBack_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The header line would be [TOOLS]x], which the reader ends at the first ]. The value
        // would then turn up as dir7 of the TOOLS section, a different entry from the one named.
        QTest::newRow("section with ] read as TOOLS") << "TOOLS]x"
                                                      << "dir7"
                                                      << "/bin/sh";
        QTest::newRow("section with [") << "A[B"
                                        << "k"
                                        << "v";
        QTest::newRow("section with =") << "A=B"
                                        << "k"
                                        << "v";
        // Blanks at the ends of a section name are trimmed on reading, so this would come back as
        // plain TOOLS.
        QTest::newRow("section with a blank at the end") << "TOOLS "
                                                         << "k"
                                                         << "v";
        // Qt counts the no-break space as white space, so trimming would take it away like an
        // ordinary blank.
        QTest::newRow("section with a no-break space first") << QString(QChar(0xA0)) + "TOOLS"
                                                             << "k"
                                                             << "v";
        QTest::newRow("section with a line break") << "A\nB"
                                                   << "k"
                                                   << "v";
        QTest::newRow("section with a tab") << "A\tB"
                                            << "k"
                                            << "v";
        QTest::newRow("section with a line separator") << QString("A") + QChar(0x2028) + "B"
                                                       << "k"
                                                       << "v";
        QTest::newRow("empty section") << ""
                                       << "k"
                                       << "v";
        // Split at the first =, the line dir7=x=v would read back as key dir7 with the value x=v.
        QTest::newRow("key with =") << "S"
                                    << "dir7=x"
                                    << "v";
        QTest::newRow("key with [") << "S"
                                    << "[TOOLS]"
                                    << "v";
        // A line that begins with ; is a comment to the reader, so the key would vanish.
        QTest::newRow("key first ;") << "S"
                                     << ";k"
                                     << "v";
        QTest::newRow("key with a blank first") << "S"
                                                << " k"
                                                << "v";
        QTest::newRow("key with a control character") << "S" << QString("k") + QChar(0x7F) << "v";
        // Half of a surrogate pair has no valid UTF-8 form, so it could not come back from the
        // file as the same character.
        QTest::newRow("key with a lone surrogate") << "S" << QString("k") + QChar(0xD800) << "v";
        QTest::newRow("empty key") << "S"
                                   << ""
                                   << "v";
        QTest::newRow("value with CR") << "S"
                                       << "k"
                                       << "a\rb";
        // A CR at the end would merge with the line end and be dropped on reading, giving back a
        // instead of a and CR.
        QTest::newRow("value ending in CR") << "S"
                                            << "k"
                                            << "a\r";
        QTest::newRow("value with a lone surrogate") << "S"
                                                     << "k" << QString("a") + QChar(0xDC00);
    }
    void refusesWhatWouldNotReadBack()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        TestEnv env;
        const QString path = env.root() + "/r.ini";
        // The file already holds the entries that a misread name could hit, such as dir7 in TOOLS
        // and k in S, so damage to a neighbour shows as a changed byte.
        const QByteArray before = "[TOOLS]\ndir7=\nname7=\n\n[S]\nk=stare\n\n";
        QVERIFY(WriteAll(path, before));
        IniFile ini(path);
        // The static checks must agree with the write itself: at least one of the three parts has
        // to be unwritable in every row. Callers can thus ask beforehand.
        QVERIFY(!IniFile::WritableName(section) || !IniFile::WritableName(key) ||
                !IniFile::WritableValue(value));
        ini.writeString(section, key, value);
        QVERIFY(ini.lastWriteFailed());
        QCOMPARE(ReadAll(path), before);
        // in a batch as well
        ini.beginUpdate();
        // A good write goes first, so endUpdate has to report the refused one although another
        // write in the batch was acceptable.
        ini.writeString("S", "inny", "1");
        ini.writeString(section, key, value);
        QVERIFY(!ini.endUpdate());
        QCOMPARE(IniFile(path).readString("TOOLS", "dir7"), QString());
    }

    void writesWhatReadsBack_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "OPTIONS"
                               << "pytajPrzedZamknieciem"
                               << "0";
        QTest::newRow("blanks inside, Polish letters") << "Moje ustawienia"
                                                       << "zażółć gęślą"
                                                       << " jaźń ";
        // Only names are barred from holding = and ]; behind the first = they are ordinary
        // characters of the value.
        QTest::newRow("= and ; in the value") << "S"
                                              << "k"
                                              << "a=b;c]";
        // A ; opens a comment only at the start of the line, so inside a key it is allowed.
        QTest::newRow("; inside a key, empty value") << "S"
                                                     << "a;b"
                                                     << "";
        // D83D and DE00 together form one character, U+1F600, which has a UTF-8 form. Only a
        // surrogate without its partner is refused.
        QTest::newRow("a pair of surrogates") << QString("S") + QChar(0xD83D) + QChar(0xDE00) << "k"
                                              << "v";
    }
    void writesWhatReadsBack()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        TestEnv env;
        const QString path = env.root() + "/w.ini";
        IniFile ini(path);
        ini.writeString(section, key, value);
        QVERIFY(!ini.lastWriteFailed());
        IniFile again(path);
        // The lists are compared whole, so the write may add exactly one section with one key and
        // nothing beside them.
        QCOMPARE(again.sections(), QStringList{section});
        QCOMPARE(again.readSection(section), QStringList{key});
        // The default brak is the value of no row, so a missing key cannot pass for the row with
        // the empty value.
        QCOMPARE(again.readString(section, key, "brak"), value);
    }

    void sectionNameAsRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("read");
        QTest::newRow("plain") << "TOOLS"
                               << "TOOLS";
        // The name ends at the first ], just as the reader would cut the header line.
        QTest::newRow("] inside") << "TOOLS]x"
                                  << "TOOLS";
        QTest::newRow("blanks at the ends") << " TOOLS\t"
                                            << "TOOLS";
        // A header cannot run over a line end, so no name can be read at all and the result is
        // empty.
        QTest::newRow("line break") << "TOOLS\nx"
                                    << "";
        QTest::newRow("] first") << "]TOOLS"
                                 << "";
    }
    void sectionNameAsRead()
    {
        QFETCH(QString, name);
        QFETCH(QString, read);
        // This gives the name a reader would see, so a caller can tell that TOOLS]x would end up
        // as TOOLS. It needs no file.
        QCOMPARE(IniFile::SectionNameAsRead(name), read);
    }

    void batchWritesOnce()
    {
        TestEnv env;
        const QString path = env.root() + "/b.ini";
        IniFile ini(path);
        ini.beginUpdate();
        ini.writeInteger("S", "a", 1);
        // While the batch is open nothing reaches the disk, not even an empty file.
        QVERIFY(!QFile::exists(path));
        ini.writeInteger("S", "b", 2);
        QVERIFY(ini.endUpdate());
        QCOMPARE(IniFile(path).readInteger("S", "b", 0), 2);
    }

    void twoObjectsOnOneFileKeepEachOthersWrites()
    {
        TestEnv env;
        const QString path = env.root() + "/shared.ini";
        IniFile a(path);
        IniFile b(path);
        // Both objects were opened before the file existed, so neither can have seen the other's
        // entries when it was created.
        a.writeString("DATABASE", "lokalizacja", "/srv/a.fdb");
        b.writeString("DBGRID", "grid1", "10,20");
        // By now b has added DBGRID. If this write saved only what a knew from before, that
        // section would be lost.
        a.writeString("OPTIONS", "x", "1");
        // Reading through b finds what a wrote after b was opened, so an object may not answer
        // from its first load alone.
        QCOMPARE(b.readString("DATABASE", "lokalizacja"), QString("/srv/a.fdb"));
        IniFile c(path);
        QCOMPARE(c.readString("DBGRID", "grid1"), QString("10,20"));
        QCOMPARE(c.readString("OPTIONS", "x"), QString("1"));
    }

    void unwritableFolderIsSilent()
    {
        // Folders cannot be made under /proc, even by root, so the write fails whoever runs the
        // test.
        IniFile ini("/proc/plenmark-no-such/x.ini");
        ini.writeString("S", "k", "v"); // must not throw
        QVERIFY(ini.lastWriteFailed());
        QCOMPARE(ini.readString("S", "k"), QString()); // lost, as the file holds it
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
