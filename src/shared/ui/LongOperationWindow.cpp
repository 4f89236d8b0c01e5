/*
 * Keeps the program responsive while a job occupies the window's thread. A TLongOperation
 * registers itself as the current job; the job's checkpoints reach tick(), which handles pending
 * events at intervals and opens a TProgressBox once the job has lasted long enough. Step and
 * progress are stored as they are reported, so a box opened late starts with the latest values.
 * Pressing stop only sets a flag, which tick() returns to the job.
 */
#include "LongOperationWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

TProgressBox::TProgressBox(QWidget* parent, const QString& caption, const QString& text, bool stoppable)
    : QDialog(parent)
{
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(text, this);
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(m_text->fontMetrics().averageCharWidth() * 50);
    layout->addWidget(m_text);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    if (stoppable) {
        m_stop = new QPushButton(QStringLiteral("Przerwij"), this);
        m_stop->setDefault(true);
        layout->addWidget(m_stop, 0, Qt::AlignHCenter);
        connect(m_stop, &QPushButton::clicked, this, &TProgressBox::stopPressed);
    }
}

void TProgressBox::setText(const QString& text)
{
    m_text->setText(text);
}

QString TProgressBox::text() const
{
    return m_text->text();
}

void TProgressBox::setProgress(qint64 done, qint64 total)
{
    if (total <= 0) {
        m_bar->setRange(0, 0);
        return;
    }
    // a bar counts in int: scale large totals down to per mille
    m_bar->setRange(0, 1000);
    // 3 of 8 gives 375; a done beyond total is held at 1000.
    m_bar->setValue(int(qBound(qint64(0), done * 1000 / total, qint64(1000))));
}

// QDialog sends Escape and the title bar's close through here. The base reject() is not called, so
// the box stays open until its operation deletes it.
void TProgressBox::reject()
{
    // the box closes with its operation, not before
    if (m_stop)
        emit stopPressed();
}

namespace
{
std::function<void(TProgressBox*)> g_shownHook;
int g_showAfterMs = TLongOperation::kShowAfterMs;
} // namespace

void TLongOperation::setShowAfterMs(int ms)
{
    g_showAfterMs = ms;
}

void TLongOperation::setShownHook(std::function<void(TProgressBox*)> hook)
{
    g_shownHook = std::move(hook);
}

// The job current until now is remembered, so that a nested operation can hand back to it in the
// destructor.
TLongOperation::TLongOperation(QWidget* parent, const QString& caption, bool stoppable)
    : m_parent(parent), m_caption(caption), m_stoppable(stoppable), m_previous(CurrentJob())
{
    m_since.start();
    m_sinceAnswer.start();
    SetCurrentJob(this);
}

TLongOperation::~TLongOperation()
{
    SetCurrentJob(m_previous);
    delete m_box;
}

bool TLongOperation::tick()
{
    // With a delay of 0 the first call answers at once, without waiting for the interval to pass.
    if (m_sinceAnswer.elapsed() >= kAnswerEveryMs || (!m_box && g_showAfterMs <= 0))
        answer();
    return m_stopped;
}

void TLongOperation::answer()
{
    if (!m_box && m_since.elapsed() >= g_showAfterMs) {
        QWidget* parent = m_parent ? m_parent->window() : QApplication::activeWindow();
        m_box = new TProgressBox(parent, m_caption,
                                 m_step.isEmpty() ? QStringLiteral("Proszę czekać…") : m_step, m_stoppable);
        m_box->setProgress(m_done, m_total);
        // The box is the connection's context object, so the link ends with it.
        QObject::connect(m_box, &TProgressBox::stopPressed, m_box, [this] {
            m_stopped = true;
            if (m_box && m_box->stopButton())
                m_box->stopButton()->setEnabled(false);
        });
        m_box->show();
        if (g_shownHook)
            g_shownHook(m_box);
    }
    // Before the box is up no click may start anything beside the operation; once it
    // is, its modality keeps the other windows out of reach.
    QCoreApplication::processEvents(m_box ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // Restarted after the events are handled, so time spent in them does not count towards the
    // next interval.
    m_sinceAnswer.restart();
}

void TLongOperation::setStep(const QString& text)
{
    m_step = text;
    if (m_box)
        m_box->setText(text);
}

void TLongOperation::setProgress(qint64 done, qint64 total)
{
    m_done = done;
    m_total = total;
    if (m_box)
        m_box->setProgress(done, total);
}
