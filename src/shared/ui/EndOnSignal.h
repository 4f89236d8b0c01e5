#pragma once
// Ends a program on SIGTERM, SIGINT or SIGHUP as its own close command does, without
// questions: from then on messages go to the error log and questions are answered
// "no" (the default messenger); the modal windows open at that moment are closed one
// at a time, each as its Esc would close it, so that the code that opened each one
// goes on; then `end` runs (the program's own close sequence) and the event loop ends
// with status 0.
#include <QObject>

#include <functional>

class TTermSignals;

class TEndOnSignal : public QObject
{
    Q_OBJECT
public:
    explicit TEndOnSignal(std::function<void()> end = {}, QObject* parent = nullptr);
    ~TEndOnSignal() override;
    // The close sequence, once the program has one (the handlers are in place earlier).
    void setEnd(std::function<void()> end) { m_end = std::move(end); }
    // A signal came: the program is ending (or has ended its event loop already).
    bool requested() const { return m_signal != 0; }
    int signal() const { return m_signal; }

private:
    void begin(int signal);
    void step();
    std::function<void()> m_end;
    TTermSignals* m_signals = nullptr;
    int m_signal = 0;
    int m_steps = 0;
    bool m_ended = false;
};
