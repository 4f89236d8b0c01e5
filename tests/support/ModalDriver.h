#pragma once
// Answers modal windows as they come up: each step gets the window shown and must
// close it (or leave it open for the next step).
#include <QApplication>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

class ModalDriver : public QObject
{
public:
    QList<std::function<void(QWidget*)>> steps;
    ModalDriver()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || steps.isEmpty() || m_pending)
                return;
            // Run outside this timer's call: a step may open the next modal window.
            m_pending = true;
            QTimer::singleShot(0, this, [this, step = steps.takeFirst(), w] {
                m_pending = false;
                step(w);
            });
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
    bool m_pending = false;
};
