/*
 * Carries a signal from its handler to the Qt event loop through a pipe, since a handler may call
 * only async-signal-safe functions such as write(). readPipe() then emits the signal that OnSignal
 * stored. The pipe and the record of the signal belong to the process, not to one object.
 */
#include "TermSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};
std::atomic<int> g_received{0};
bool g_emitted = false;

void OnSignal(int signal)
{
    // write() may change errno under the code that was interrupted.
    const int saved = errno;
    int expected = 0;
    // Succeeds only while the value is 0: SIGTERM followed by SIGINT leaves SIGTERM.
    g_received.compare_exchange_strong(expected, signal);
    const unsigned char byte = static_cast<unsigned char>(signal);
    // a full pipe loses nothing that matters: one byte already waits
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
    errno = saved;
}

void InstallHandlers()
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Each handler holds back all three signals, so they do not nest.
    for (int s : kSignals)
        sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        sigaction(s, &action, nullptr);
}
} // namespace

TTermSignals::TTermSignals(QObject* parent) : QObject(parent)
{
    // A later object reuses the pipe. Non-blocking ends keep the handler from hanging on a full
    // pipe and let readPipe() stop at an empty one.
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_pipe[0] = g_pipe[1] = -1;
    if (g_pipe[0] < 0)
        return;
    InstallHandlers();
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TTermSignals::readPipe);
}

// The handlers and the pipe stay: a signal during the rest of the ending must not
// end the process half-way (the default action would).
TTermSignals::~TTermSignals() = default;

void TTermSignals::Reassert()
{
    if (g_pipe[1] < 0)
        return;
    for (int s : kSignals) {
        struct sigaction current = {};
        if (sigaction(s, nullptr, &current) == 0 && current.sa_handler != OnSignal) {
            InstallHandlers();
            return;
        }
    }
}

bool TTermSignals::Installed()
{
    return g_pipe[1] >= 0;
}

int TTermSignals::Received()
{
    return g_received.load();
}

QString TTermSignals::Name(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("sygnał %1").arg(signal);
    }
}

void TTermSignals::readPipe()
{
    unsigned char bytes[64];
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (g_emitted)
        return;
    // Set before emitting, so a slot that runs its own event loop cannot cause a second emission.
    g_emitted = true;
    emit requested(g_received.load());
}
