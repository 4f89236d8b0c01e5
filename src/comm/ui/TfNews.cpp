/*
 * Shows either the news file or the result of an update check, fetched through m_client while the
 * window is already on the screen. showEvent() sets m_paintPending, the first paintEvent() clears
 * it and queues FormPaint(), and FormPaint() does the work and shows the text or the client's
 * status. m_busy marks the time of the work, and closing the window aborts the client.
 */
#include "TfNews.h"
#include "IniFile.h"
#include "Options.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Keeps options as a reference and ini as a bare pointer, so both must outlive the window. ini may
// be null; it is used for the update check alone.
TfNews::TfNews(Mode mode, ProgramOptions& options, IniFile* ini, const QString& dataFolder,
               const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_options(options), m_ini(ini), m_dataFolder(dataFolder),
      m_programFolder(programFolder), m_client(options.newsURL, dataFolder)
{
    const bool update = mode == Update;
    setObjectName(update ? QStringLiteral("fAktualizacja") : QStringLiteral("fNews"));
    setWindowTitle(update ? QStringLiteral("Sprawdzenie aktualizacji") : QStringLiteral("Wiadomości"));
    auto* header = new QLabel(
        update ? QStringLiteral("Sprawdzenie aktualizacji ...") : QStringLiteral("Co nowego ..."), this);
    QFont f = header->font();
    f.setBold(true);
    header->setFont(f);
    m_news = new QPlainTextEdit(this);
    m_news->setObjectName(QStringLiteral("news"));
    m_news->setReadOnly(true);
    header->setBuddy(m_news);
    m_uwagi = new QLabel(this);
    m_uwagi->setObjectName(QStringLiteral("uwagi"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("ok1"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_uwagi, 1);
    bottom->addWidget(m_ok);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(header);
    outer->addWidget(m_news, 1);
    outer->addLayout(bottom);
    resize(520, 400);
}

void TfNews::showEvent(QShowEvent* e)
{
    m_paintPending = true;
    QDialog::showEvent(e);
}

void TfNews::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    // The flag falls before the work is queued, so later repaints start no second download; the
    // next show sets it again.
    if (m_paintPending) {
        m_paintPending = false;
        // The zero timer lets this paint event finish first, so the window is drawn before the
        // wait begins.
        QTimer::singleShot(0, this, &TfNews::FormPaint);
    }
}

void TfNews::FormPaint()
{
    // The window may have been closed between the timer's start and this call, or shown again
    // while a download still runs.
    if (m_busy || !isVisible())
        return;
    m_busy = true;
    m_ok->setEnabled(false);
    m_uwagi->setText(QStringLiteral("proszę czekać..."));
    m_client.reset();
    // The address is read from the options on each run, as it may have changed since the
    // constructor.
    m_client.setNewsURL(m_options.newsURL);
    if (m_mode == News) {
        if (m_client.FetchFile(m_options.newsFileName)) {
            m_news->setPlainText(ShowNewsFile(m_client, m_options.newsFileName).join(u'\n'));
            m_uwagi->clear();
        } else {
            m_uwagi->setText(m_client.status());
        }
    } else if (m_ini) {
        TUpdateCheck check(m_client, *m_ini, m_dataFolder, &m_options, m_programFolder);
        if (check.Run()) {
            m_news->setPlainText(check.lines().join(u'\n'));
            m_uwagi->clear();
        } else {
            m_uwagi->setText(m_client.status());
        }
    }
    m_ok->setEnabled(true);
    m_busy = false;
    // This is the class's own signal without an argument, not QDialog::finished(int), which tells
    // of the closing. It comes after a failed download too.
    emit finished();
}

void TfNews::reject()
{
    m_client.abort(); // the running download ends and the rest of the check is skipped
    QDialog::reject();
}

void TfNews::closeEvent(QCloseEvent* e)
{
    m_client.abort();
    QDialog::closeEvent(e);
}
