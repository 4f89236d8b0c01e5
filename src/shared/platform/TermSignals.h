#pragma once
// SIGTERM, SIGINT and SIGHUP (a desktop log-out, a shut-down, kill, Ctrl+C, a closed
// terminal) ask a program to end. The handler does nothing but write the signal's
// number into a pipe; the event loop of the thread that made the TTermSignals reads it
// and emits requested(), so the program ends from a known state on its main thread.
#include <QObject>

class QSocketNotifier;

class TTermSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers (once per process; they stay until the process ends).
    explicit TTermSignals(QObject* parent = nullptr);
    ~TTermSignals() override;

    // Puts the handlers back where a library replaced them with its own (the Firebird
    // client does at its first attachment). Does nothing until a TTermSignals exists.
    static void Reassert();
    // True once the handlers are installed: the program ends itself on these signals.
    static bool Installed();
    // The first signal that came, 0 while none did.
    static int Received();
    // "SIGTERM", "SIGINT", "SIGHUP"
    static QString Name(int signal);

signals:
    // Emitted once, for the first signal; later ones change nothing.
    void requested(int signal);

private:
    void readPipe();
    QSocketNotifier* m_notifier = nullptr;
};
