/*
 * Tests an owning list with its iterator, an owning vector and a runner of queued file operations.
 * The container tests hold heap-made items whose constructor and destructor move one shared
 * counter, so the count tells what a container has freed. The file test works under a TestEnv root
 * and drives one operations object twice, first in its default mode and then as a move.
 */
#include "Containers.h"
#include "FileOperations.h"
#include "TestEnv.h"

#include <QtTest>

namespace
{
// Shared by the whole program: an item leaked by the iterator test would also upset the counts in
// the vector test, which runs after it.
int g_alive = 0;
struct Item {
    explicit Item(int v) : value(v) { ++g_alive; }
    ~Item() { --g_alive; }
    int value;
};
} // namespace

class TestContainers : public QObject
{
    Q_OBJECT
private slots:
    void iteratorWalksAndThrowsPastEnd()
    {
        TQBObjectList<Item> list;
        list.Add(new Item(1));
        list.Add(new Item(2));
        auto* it = list.Iterator();
        QVERIFY(it->HasNext());
        QCOMPARE(it->Next()->value, 1);
        QCOMPARE(it->Next()->value, 2);
        QVERIFY(!it->HasNext());
        try {
            it->Next();
            QFAIL("no exception");
        } catch (const EInvalidIteratorException& e) {
            QCOMPARE(QString(e.what()), QString("TQBObjectListIterator: Invalid Iterator."));
        }
    }

    void vectorOperationsAndTexts()
    {
        {
            TQBObjectVector<Item> v;
            try {
                v.Pop();
                QFAIL("no exception");
            } catch (const EEmptyVectorException& e) {
                QCOMPARE(QString(e.what()), QString("TQBObjectVector: Vector is empty."));
            }
            v.Add(new Item(1));
            v.Add(new Item(2));
            v.Add(new Item(3));
            QCOMPARE(v.Get(1)->value, 2);
            // Removal has to destroy the item as well: three were made, so two stay alive, with
            // the values 2 and 3.
            v.RemoveAt(0);
            QCOMPARE(g_alive, 2);
            // Nothing here deletes the popped item, yet the count must be 0 after the block, so
            // ownership has to travel with the returned value.
            auto last = v.Pop();
            QCOMPARE(last->value, 3);
            // One item is left, so 0 is the only valid index; -1 and 1 lie just outside it on
            // either side.
            for (qsizetype bad : {qsizetype(-1), qsizetype(1)}) {
                try {
                    v.Get(bad);
                    QFAIL("no exception");
                } catch (const EIndexOutOfRangeException& e) {
                    QCOMPARE(QString(e.what()), QString("TQBObjectVector: Index out of range."));
                }
            }
        }
        QCOMPARE(g_alive, 0); // everything owned was freed
    }

    void fileOperationsCopyAndMove()
    {
        TestEnv env;
        const QString src = env.root() + "/src";
        QVERIFY(WriteAll(src + "/a.txt", "A"));
        QVERIFY(WriteAll(src + "/tree/b.txt", "B"));
        TQBFileOperations ops;
        ops.AddSource(src + "/a.txt");
        ops.AddDestination(env.root() + "/dst/a.txt");
        ops.AddSource(src + "/tree");
        ops.AddDestination(env.root() + "/dst/tree");
        QCOMPARE(ops.Run(), 0);
        QCOMPARE(ReadAll(env.root() + "/dst/tree/b.txt"), QByteArray("B"));
        // The source is still there, which shows that the default mode copies.
        QVERIFY(QFile::exists(src + "/a.txt"));

        ops.Clear();
        ops.SetOperation(TQBFileOperations::Move);
        ops.AddSource(src + "/a.txt");
        ops.AddDestination(env.root() + "/dst/a.txt"); // overwrites silently
        ops.AddSource(src + "/missing");
        ops.AddDestination(env.root() + "/dst/m");
        // Queued behind the missing source on purpose: its destination must stay absent, while the
        // pair queued before the failure has been moved and is not rolled back.
        ops.AddSource(src + "/tree");
        ops.AddDestination(env.root() + "/never");
        QCOMPARE(ops.Run(), 1); // stops at the missing source
        QVERIFY(!QFile::exists(src + "/a.txt"));
        QVERIFY(!QFile::exists(env.root() + "/never"));
    }
};

QTEST_GUILESS_MAIN(TestContainers)
#include "tst_containers.moc"
