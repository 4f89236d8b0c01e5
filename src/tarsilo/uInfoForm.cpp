/*
 * Shows the notices of the catalogue in a box with a black title band. InstallBandInfoMessenger
 * makes a TBandInfoMessenger the current messenger; each showInfo call then builds a TBandInfoForm
 * on the stack, fills it through setup and runs it until it is closed.
 */
#include "uInfoForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TBandInfoForm::TBandInfoForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("TinfoForm"));
    setModal(true);
    setFixedSize(341, 129);

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("band"));
    // A child widget does not paint its own background by default; without this the band would not
    // turn black.
    band->setAutoFillBackground(true);
    QPalette bp = band->palette();
    bp.setColor(QPalette::Window, Qt::black);
    bp.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(bp);
    auto* icon = new QLabel(band);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    auto* title = new QLabel(QStringLiteral("Informacja"), band);
    title->setObjectName(QStringLiteral("Label1"));
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(8, 4, 8, 4);
    bandLayout->addWidget(icon);
    bandLayout->addWidget(title, 1);

    m_napis1 = new QLabel(this);
    m_napis1->setObjectName(QStringLiteral("napis1"));
    m_napis1->setWordWrap(true);
    m_napis1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 8);
    body->addWidget(band);
    auto* text = new QVBoxLayout;
    text->setContentsMargins(12, 0, 12, 0);
    text->addWidget(m_napis1, 1);
    body->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addStretch();
    body->addLayout(buttons);
}

void TBandInfoForm::setup(const QString& caption, const QString& text)
{
    setWindowTitle(caption);
    m_napis1->setText(text);
    m_ok->setFocus();
}

void TBandInfoMessenger::showInfo(const QString& caption, const QString& text)
{
    // Once the application object is being torn down no window can open, so the notice is dropped.
    if (QCoreApplication::closingDown())
        return;
    // Waiting events are handled first, so pending repaints are done before the box takes over.
    QCoreApplication::processEvents();
    TBandInfoForm f(QApplication::activeWindow());
    f.setup(caption, text);
    f.exec();
}

// The messenger is registered by address, so it is static: it must outlive this call, and calling
// again registers the same object.
void InstallBandInfoMessenger()
{
    static TBandInfoMessenger messenger;
    SetMessenger(&messenger);
}
