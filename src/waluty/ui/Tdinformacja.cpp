/*
 * Builds a small modal dialog of fixed size: a black band with an information icon, two text lines
 * and a centred OK button. The constructor creates every widget once and leaves both lines empty,
 * so setup() has to run before the dialog is shown. One instance can therefore serve for many
 * messages.
 */
#include "Tdinformacja.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

Tdinformacja::Tdinformacja(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("dinformacja"));
    setModal(true);
    setFixedSize(320, 140);
    setWindowTitle(QStringLiteral("Informacja"));

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("band"));
    band->setAutoFillBackground(true);
    // The name selector keeps the black background to the band, and the QLabel rule reaches only
    // labels inside it, so both message lines keep their normal colours.
    band->setStyleSheet(
        QStringLiteral("#band { background: black; } QLabel { color: white; font-weight: bold; }"));
    auto* icon = new QLabel(band);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    auto* title = new QLabel(QStringLiteral("Informacja"), band);
    auto* bl = new QHBoxLayout(band);
    bl->setContentsMargins(8, 4, 8, 4);
    bl->addWidget(icon);
    bl->addWidget(title, 1);

    m_napis1 = new QLabel(this);
    m_napis1->setObjectName(QStringLiteral("napis1"));
    m_napis1->setWordWrap(true);
    m_napis1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_napis2 = new QLabel(this);
    m_napis2->setObjectName(QStringLiteral("napis2"));
    m_napis2->setAlignment(Qt::AlignCenter);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("SpeedButton1"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &Tdinformacja::okClick);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 8);
    v->addWidget(band);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 0);
    body->addWidget(m_napis1);
    body->addWidget(m_napis2);
    v->addLayout(body, 1);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(m_ok);
    h->addStretch();
    v->addLayout(h);
}

// Replaces all three texts at once, so nothing of an earlier message stays behind. The band's own
// title is not touched by the caption.
void Tdinformacja::setup(const QString& first, const QString& second, const QString& caption)
{
    m_napis1->setText(first);
    m_napis2->setText(second);
    setWindowTitle(caption);
}

void Tdinformacja::okClick()
{
    accept();
}
