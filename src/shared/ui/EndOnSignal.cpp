#include "EndOnSignal.h"

#include "Messenger.h"
#include "platform/TermSignals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

TEndOnSignal::TEndOnSignal(std::function<void()> end, QObject* parent)
    : QObject(parent), m_end(std::move(end)), m_signals(new TTermSignals(this))
{
    connect(m_signals, &TTermSignals::requested, this, &TEndOnSignal::begin);
}

TEndOnSignal::~TEndOnSignal() = default;

void TEndOnSignal::begin(int signal)
{
    m_signal = signal;
    // nobody is there to answer
    SetMessenger(nullptr);
    step();
}

void TEndOnSignal::step()
{
    if (m_ended)
        return;
    // A modal window runs a loop of its own inside the code that opened it: it is closed
    // first and the rest waits until that loop has returned. A window that will not
    // close does not hold the end up for long.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && m_steps < 100) {
        ++m_steps;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(0, this, &TEndOnSignal::step);
        return;
    }
    m_ended = true;
    if (m_end)
        m_end();
    // every loop, nested ones too; a loop started later returns at once
    QCoreApplication::exit(0);
}
