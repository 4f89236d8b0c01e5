#pragma once
// Long operations on the window's thread: the logic calls JobCheckpoint() in its
// loops (per row is fine, it is cheap) and the window that runs the operation
// (TLongOperation in shared/ui) lets its event loop answer there, shows the progress
// after a moment and offers "Przerwij". Logic includes no widget header: it only
// talks to the current TJobControl, none while no window runs an operation.
//
//   JobStep(QStringLiteral("Czytam dane raportu…"));
//   while (q.fetch()) {
//       JobCheckpoint(); // throws TJobStopped once the user pressed "Przerwij"
//       ...
//   }
//
// TJobStopped is thrown only where the operation's window allows stopping, and only
// through code that holds nothing half-done: reads, and writes inside a unit of work
// (the unit rolls back on it, see UnitOfWork.h).
#include <QString>

// The user stopped the running operation.
class TJobStopped
{
};

class TJobControl
{
public:
    virtual ~TJobControl() = default;
    // Lets the window answer when its time has come; true when the user asked to stop.
    virtual bool tick() = 0;
    virtual void setStep(const QString& text) = 0;
    virtual void setProgress(qint64 done, qint64 total) = 0; // total 0: not known
};

// The control of the operation now running on this thread (not owned), nullptr when
// none runs.
TJobControl* CurrentJob();
void SetCurrentJob(TJobControl* job);

// Throws TJobStopped when the user stopped the operation; otherwise lets the window
// answer from time to time.
inline void JobCheckpoint()
{
    if (TJobControl* job = CurrentJob(); job && job->tick())
        throw TJobStopped();
}
void JobStep(const QString& text);
void JobProgress(qint64 done, qint64 total);
