#include "LockWaitWindow.h"
#include "ui/LongOperationWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

QString TLockWaitWindow::WaitText()
{
    return QStringLiteral("Czekam na zwolnienie danych przez inne stanowisko…");
}

TLockWaitWindow::~TLockWaitWindow()
{
    delete m_box;
}

void TLockWaitWindow::show()
{
    m_box = new TProgressBox(QApplication::activeWindow(), QStringLiteral("Plenmark"), WaitText(), true);
    QObject::connect(m_box, &TProgressBox::stopPressed, m_box, [this] { m_stopped = true; });
    m_box->show();
    if (onShown)
        onShown(m_box);
}

void TLockWaitWindow::wait(int ms)
{
    // Before the window is up no click may start anything beside the waiting unit;
    // once it is, its modality keeps the other windows out of reach.
    const auto flags = m_box ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    if (ms <= 0 || m_stopped) {
        QCoreApplication::processEvents(flags);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (m_box)
        QObject::connect(m_box, &TProgressBox::stopPressed, &loop, &QEventLoop::quit);
    loop.exec(flags);
}

bool TLockWaitWindow::pause(qint64 waitedMs, int pauseMs)
{
    if (!m_box && waitedMs + pauseMs >= kShowAfterMs) {
        // the words come when the wait reaches kShowAfterMs, also in the middle of a pause
        const int before = int(qMax<qint64>(0, kShowAfterMs - waitedMs));
        wait(before);
        show();
        pauseMs -= before;
    }
    wait(pauseMs);
    return !m_stopped;
}

void TLockWaitWindow::waitOver()
{
    delete m_box;
    m_stopped = false;
}

void TLockWaitWindow::Install()
{
    static TLockWaitWindow window;
    SetLockWaitHook(&window);
}
