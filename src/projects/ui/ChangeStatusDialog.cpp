/*
 * Asks which status the elements below a tree node should get and whether the selected element
 * itself is left out. The dialog changes no data: the caller reads status() and onlyChildren()
 * once it has been accepted. The constructor fills a default list, which setStatuses can replace
 * at any time.
 */
#include "ChangeStatusDialog.h"
#include "ProjectIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfChangeStatus::TfChangeStatus(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fChangeStatus"));
    setWindowTitle(QStringLiteral("Zmiana statusów"));
    auto* l = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Zmień statusy dla potomnych elementów drzewa"), this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    l->addWidget(heading);
    auto* label = new QLabel(QStringLiteral("Status po zmianie"), this);
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("cbStatus"));
    label->setBuddy(m_status);
    l->addWidget(label);
    l->addWidget(m_status);
    m_onlyChildren =
        new QCheckBox(QStringLiteral("Zmień tylko dla elementów potomnych (bez zaznaczonego)"), this);
    m_onlyChildren->setObjectName(QStringLiteral("cbTylkoPotomne"));
    l->addWidget(m_onlyChildren);
    auto* apply = new QPushButton(QStringLiteral("&Zastosuj"), this);
    apply->setObjectName(QStringLiteral("bZastosuj"));
    apply->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("  &Anuluj   "), this);
    cancel->setObjectName(QStringLiteral("bAnuluj"));
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(apply);
    bl->addWidget(cancel);
    l->addLayout(bl);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Has to follow the creation of m_status, which setStatuses reads and fills. The box is still
    // empty here, so status() gives 1 and the first row becomes the choice.
    setStatuses({{1, QStringLiteral("W przygotowaniu")},
                 {2, QStringLiteral("Aktywna")},
                 {3, QStringLiteral("Zakończona")},
                 {4, QStringLiteral("Anulowana")}});
}

// Replaces the choices but keeps the chosen id, not its row. With 3 chosen, a new list of 2 and 3
// selects row 1; a list of 1 and 2 has no 3 and falls back to row 0. An empty list leaves nothing
// chosen, and status() then gives 1.
void TfChangeStatus::setStatuses(const QList<QPair<int, QString>>& statuses)
{
    const int previous = status();
    m_status->clear();
    for (const auto& [id, name] : statuses)
        m_status->addItem(name, id);
    SetStatusListIcons(m_status);
    const int i = m_status->findData(previous);
    m_status->setCurrentIndex(i >= 0 ? i : 0);
}

int TfChangeStatus::status() const
{
    // nothing chosen counts as "in preparation"
    return m_status->currentIndex() < 0 ? 1 : m_status->currentData().toInt();
}

bool TfChangeStatus::onlyChildren() const
{
    return m_onlyChildren->isChecked();
}
