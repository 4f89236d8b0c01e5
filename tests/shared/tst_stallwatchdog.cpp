// The watchdog that the window tests measure the event loop's longest stall with.
#include "StallWatchdog.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

class TestStallWatchdog : public QObject
{
    Q_OBJECT
private slots:
    void measuresTheLongestStall_data()
    {
        QTest::addColumn<int>("blockMs"); // the loop is kept from answering this long once
        QTest::newRow("answering loop") << 0;
        QTest::newRow("a 300 ms stall") << 300;
    }
    void measuresTheLongestStall()
    {
        QFETCH(int, blockMs);
        StallWatchdog dog;
        dog.start();
        // let it through a few pings, stall, then a few more
        QTRY_VERIFY(dog.pings() >= 3);
        if (blockMs > 0)
            QThread::msleep(static_cast<unsigned long>(blockMs)); // the stall being measured
        const int before = dog.pings();
        QTRY_VERIFY(dog.pings() >= before + 3);
        dog.stop();
        if (blockMs > 0)
            QVERIFY2(dog.maxStallMs() >= blockMs - 15, qPrintable(QString::number(dog.maxStallMs())));
        else
            QVERIFY2(dog.maxStallMs() < 100, qPrintable(QString::number(dog.maxStallMs())));
    }
    void unansweredPingCountsAtStop()
    {
        StallWatchdog dog;
        dog.start();
        QTRY_VERIFY(dog.pings() >= 1);
        QThread::msleep(250); // never answered before stop
        dog.stop();
        QVERIFY2(dog.maxStallMs() >= 200, qPrintable(QString::number(dog.maxStallMs())));
    }
};

QTEST_MAIN(TestStallWatchdog)
#include "tst_stallwatchdog.moc"
