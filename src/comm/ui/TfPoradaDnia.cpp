/*
 * Shows tips from porady.dat, drawn at random from m_tips with the generator m_rng. Each showing
 * reads the file again and draws a tip before the window appears, and the button draws further
 * ones through the same ShowRandomTip(). When no tip can be drawn, the label keeps the text it
 * has.
 */
#include "TfPoradaDnia.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The cast keeps the low 32 bits of the clock's milliseconds, which is enough to make the sequence
// differ between starts.
TfPoradaDnia::TfPoradaDnia(const QString& dataFolder, QWidget* parent)
    : QDialog(parent), m_dataFolder(dataFolder), m_rng(quint32(QDateTime::currentMSecsSinceEpoch()))
{
    setObjectName(QStringLiteral("fPoradaDnia"));
    setWindowTitle(QStringLiteral("Porada dnia"));
    auto* heading = new QLabel(QStringLiteral("Czy wiesz, że..."), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    heading->setFont(f);
    m_porada = new QLabel(InitialText(), this);
    m_porada->setObjectName(QStringLiteral("porada"));
    m_porada->setWordWrap(true);
    m_porada->setMinimumHeight(90);
    m_porada->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_niePokazuj = new QCheckBox(QStringLiteral("Nie pokazuj tego więcej"), this);
    m_niePokazuj->setObjectName(QStringLiteral("niePokazuj"));
    m_next = new QPushButton(QStringLiteral("&Następna porada >>"), this);
    // Without this the button would become the default one when it has the focus, and Enter would
    // draw a tip instead of closing the window by "OK".
    m_next->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(m_next, &QPushButton::clicked, this, &TfPoradaDnia::ShowRandomTip);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_niePokazuj, 1);
    buttons->addWidget(m_next);
    buttons->addWidget(ok);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(heading);
    outer->addWidget(m_porada, 1);
    outer->addLayout(buttons);
    m_tips.Load(m_dataFolder + QStringLiteral("/porady.dat"));
    resize(440, 220);
}

QString TfPoradaDnia::InitialText()
{
    return QStringLiteral(
        "… że nowe porady dnia pobiera polecenie „Sprawdź aktualizację programu” z menu Pomoc?");
}

void TfPoradaDnia::Reload()
{
    m_tips.Load(m_dataFolder + QStringLiteral("/porady.dat"));
}

void TfPoradaDnia::showEvent(QShowEvent* e)
{
    // Tips an update check installed meanwhile count at once.
    Reload();
    // With fewer than two tips the standard text goes in first, so a tip from an earlier reading
    // does not stay when the draw below gives none.
    if (m_tips.count() < 2)
        m_porada->setText(InitialText());
    ShowRandomTip();
    QDialog::showEvent(e);
}

void TfPoradaDnia::ShowRandomTip()
{
    const int i = m_tips.NextIndex(m_rng);
    // A negative index means that there is no tip to show; the label is left alone.
    if (i >= 0)
        m_porada->setText(m_tips.tip(i));
}
