#pragma once
// Measures how long the GUI thread's event loop stops answering while an operation
// runs: a thread of its own posts a ping to the loop every ~10 ms and waits for the
// loop to take it; the longest wait between a post and its answer is the stall.
//
//   StallWatchdog dog;
//   dog.start();
//   window.runTheLongOperation(); // the loop must keep taking events meanwhile
//   dog.stop();
//   QVERIFY2(dog.maxStallMs() <= 200, ...);
//
// A loop that is never entered (an operation that blocks from start to end) shows as
// one stall as long as the operation. Pings are answered by processEvents() as well
// as by a nested or the main event loop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class StallWatchdog : public QObject
{
public:
    explicit StallWatchdog(int intervalMs = 10) : m_intervalMs(intervalMs) { m_clock.start(); }
    ~StallWatchdog() override { stop(); }

    // Starts measuring anew (call on the GUI thread).
    void start()
    {
        stop();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_max = 0;
        m_pings = 0;
        m_stop = false;
        m_postedAt = -1;
        m_thread = std::thread([this] { run(); });
    }

    // Stops; a ping still unanswered counts up to now (call on the GUI thread).
    void stop()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            if (m_postedAt >= 0)
                m_max = std::max(m_max, m_clock.elapsed() - m_postedAt);
        }
        m_wake.notify_all();
        m_thread.join();
        // drop the pings still queued: they refer to this object
        QCoreApplication::removePostedEvents(this);
    }

    qint64 maxStallMs() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_max;
    }
    int pings() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pings;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            m_postedAt = m_clock.elapsed();
            const qint64 posted = m_postedAt;
            QMetaObject::invokeMethod(
                this,
                [this, posted] {
                    std::lock_guard<std::mutex> answered(m_mutex);
                    if (m_postedAt != posted)
                        return;
                    m_max = std::max(m_max, m_clock.elapsed() - posted);
                    ++m_pings;
                    m_postedAt = -1;
                    m_wake.notify_all();
                },
                Qt::QueuedConnection);
            m_wake.wait(lock, [this] { return m_stop || m_postedAt < 0; });
            if (m_stop)
                break;
            m_wake.wait_for(lock, std::chrono::milliseconds(m_intervalMs), [this] { return m_stop; });
        }
    }

    const int m_intervalMs;
    QElapsedTimer m_clock; // QElapsedTimer::elapsed is safe to call from both threads
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    qint64 m_max = 0;
    qint64 m_postedAt = -1; // when the unanswered ping was posted, -1 when none is
    int m_pings = 0;
    bool m_stop = false;
};
