#pragma once
// The programs' lock-wait hook (UnitOfWork.h): while a unit of work waits for another
// workstation's row the window keeps answering between the unit's runs; once the wait
// has lasted kShowAfterMs (within the pause that reaches it: the unit's runs until then
// do not wait for locks, see TLockWaitHook::hearWithinMs) a small modal window says
// "Czekam na zwolnienie danych przez inne stanowisko…" with "Przerwij", which ends the
// wait with nothing written.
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
    // A little past kShowAfterMs: the run that would wait a whole lock time-out step
    // starts only once the words are up, so they show within kShowAfterMs and a pause.
    int hearWithinMs() const override { return kShowAfterMs + 100; }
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
