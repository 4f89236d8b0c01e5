#include "LongOperation.h"

namespace
{
// Per thread: the operation runs on the window's thread; a worker thread it starts
// (a long read on an attachment of its own) has none and never touches the window.
thread_local TJobControl* g_job = nullptr;
} // namespace

TJobControl* CurrentJob()
{
    return g_job;
}

void SetCurrentJob(TJobControl* job)
{
    g_job = job;
}

void JobStep(const QString& text)
{
    if (g_job)
        g_job->setStep(text);
}

void JobProgress(qint64 done, qint64 total)
{
    if (g_job)
        g_job->setProgress(done, total);
}
