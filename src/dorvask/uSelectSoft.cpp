/*
 * Offers the product titles in a small window that stays on top and reports the chosen row, which
 * is also the position in Products().
 */
#include "uSelectSoft.h"
#include "ArchiwizacjaLogic.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfSelectSoft::TfSelectSoft(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TfSelectSoft"));
    setWindowTitle(QStringLiteral("Wybierz program"));
    m_cbSoft = new QComboBox(this);
    m_cbSoft->setObjectName(QStringLiteral("cbSoft"));
    for (const TProduct& p : Products())
        m_cbSoft->addItem(p.title);
    // Adding the first item selects it, so the selection is cleared: without a choice by the user,
    // selectedIndex() gives -1.
    m_cbSoft->setCurrentIndex(-1);
    m_cbSoft->setMinimumWidth(200);
    m_cbSoft->setAccessibleName(windowTitle());
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    m_ok->setDefault(true);
    // OK is accepted with nothing selected too, so callers must handle -1.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_cbSoft);
    l->addLayout(buttons);
    m_cbSoft->setFocus();
}

int TfSelectSoft::selectedIndex() const
{
    return m_cbSoft->currentIndex();
}
