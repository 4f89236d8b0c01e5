#pragma once
// The programs' lock-wait hook (UnitOfWork.h): while a unit of work waits for another
// workstation's row the window keeps answering between the unit's runs; once the wait
// has lasted kShowAfterMs (at the end of the first lock time-out step, or within a
// pause that reaches it) a small modal window says "Czekam na zwolnienie danych przez inne
// stanowisko…" with "Przerwij", which ends the wait with nothing written.
#include "UnitOfWork.h"

#include <QObject>
#include <QPointer>

#include <functional>

#include "ui/LongOperationWindow.h"

class TLockWaitWindow : public TLockWaitHook
{
public:
    static constexpr int kShowAfterMs = 400;
    static QString WaitText();

    TLockWaitWindow() = default;
    ~TLockWaitWindow() override;

    bool pause(qint64 waitedMs, int pauseMs) override;
    void waitOver() override;
    TProgressBox* box() const { return m_box; }
    // Called with the window as it is shown (tests press "Przerwij" from here).
    std::function<void(TProgressBox*)> onShown;

    // Installs one window for the process as the lock-wait hook.
    static void Install();

private:
    void show();
    void wait(int ms);
    QPointer<TProgressBox> m_box;
    bool m_stopped = false;
};
