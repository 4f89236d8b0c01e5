/*
 * Runs one registered page at a time in a modal dialog. ShowPage stores the page's name, which the
 * apply handler uses to find that page's check, and the way the dialog was closed stays readable
 * until the next ShowPage.
 */
#include "TfFilters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TfFilters::TfFilters(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("fFilters"));
    setWindowTitle(QStringLiteral("Ustawienia filtra"));
    auto* heading = new QLabel(QStringLiteral("Filtr"), this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("filterPages"));
    m_apply = new QPushButton(QStringLiteral("&Zastosuj"), this);
    m_apply->setObjectName(QStringLiteral("SBZastosuj"));
    m_apply->setToolTip(QStringLiteral("Zapisz zmiany"));
    m_apply->setDefault(true);
    connect(m_apply, &QPushButton::clicked, this, &TfFilters::SBZastosujClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_apply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_stack, 1);
    layout->addLayout(buttons);
}

void TfFilters::addPage(const QString& name, QWidget* page, std::function<bool()> canApply)
{
    page->setObjectName(name);
    m_stack->addWidget(page);
    m_pages.insert(name, page);
    // An empty function is not stored, so a page without a check is accepted at once.
    if (canApply)
        m_canApply.insert(name, std::move(canApply));
}

void TfFilters::ShowPage(const QString& name)
{
    QWidget* p = page(name);
    if (!p)
        return;
    m_current = name;
    // Cleared before each showing, so closing by Esc or the title bar leaves it false.
    m_byApply = false;
    m_stack->setCurrentWidget(p);
    exec();
}

void TfFilters::SBZastosujClick()
{
    // A page with no check yields an empty function here, and calling that would throw.
    const auto check = m_canApply.value(m_current);
    if (check && !check())
        return;
    m_byApply = true;
    accept();
}
