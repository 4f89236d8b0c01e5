#pragma once
// The window's side of a long operation (LongOperation.h): while the logic runs on the
// window's thread it answers the event loop every few milliseconds at its
// checkpoints, and after kShowAfterMs shows a small modal window with what is being
// done, its progress and "Przerwij" when stopping is safe.
//
//   const bool done = TLongOperation::Run(this, QStringLiteral("Raporty"), true, [&] {
//       report.Build(); // calls JobCheckpoint() in its loops
//   });
//   if (!done)
//       return; // stopped: nothing was kept
#include "LongOperation.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The small window: a line of text, a progress bar (running to and fro while the
// total is not known) and, when wanted, "Przerwij". Escape and the title bar's
// close stand for "Przerwij"; without it they do nothing.
class TProgressBox : public QDialog
{
    Q_OBJECT
public:
    TProgressBox(QWidget* parent, const QString& caption, const QString& text, bool stoppable);
    void setText(const QString& text);
    void setProgress(qint64 done, qint64 total);
    QString text() const;
    QPushButton* stopButton() const { return m_stop; }

signals:
    void stopPressed();

protected:
    void reject() override;

private:
    QLabel* m_text;
    QProgressBar* m_bar;
    QPushButton* m_stop = nullptr;
};

class TLongOperation : public TJobControl
{
public:
    static constexpr int kShowAfterMs = 200;
    static constexpr int kAnswerEveryMs = 20;

    TLongOperation(QWidget* parent, const QString& caption, bool stoppable);
    ~TLongOperation() override;
    TLongOperation(const TLongOperation&) = delete;
    TLongOperation& operator=(const TLongOperation&) = delete;

    bool tick() override;
    void setStep(const QString& text) override;
    void setProgress(qint64 done, qint64 total) override;
    bool stopped() const { return m_stopped; }
    // The window once shown, null before.
    TProgressBox* box() const { return m_box; }

    // Runs job as one long operation: true when it ran to its end, false when the
    // user stopped it (TJobStopped).
    template <class F> static bool Run(QWidget* parent, const QString& caption, bool stoppable, F&& job)
    {
        TLongOperation op(parent, caption, stoppable);
        try {
            job();
            return true;
        } catch (const TJobStopped&) {
            return false;
        }
    }

    // Called with each window as it is shown (tests press "Przerwij" from here).
    static void setShownHook(std::function<void(TProgressBox*)> hook);
    // How long an operation runs before its window shows (kShowAfterMs unless set);
    // 0 shows it at the first checkpoint, whatever the machine's speed (tests).
    static void setShowAfterMs(int ms);

private:
    void answer();
    QPointer<QWidget> m_parent;
    QString m_caption;
    QString m_step;
    qint64 m_done = 0;
    qint64 m_total = 0;
    bool m_stoppable;
    bool m_stopped = false;
    QElapsedTimer m_since;       // since the operation began
    QElapsedTimer m_sinceAnswer; // since the event loop last answered
    QPointer<TProgressBox> m_box;
    TJobControl* m_previous;
};
