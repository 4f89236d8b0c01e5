/*
 * Offers the rows of the employee list in a combo box and hands back the key of the chosen one.
 * Choose reopens the list, lets FillList copy it into the box, runs the dialog modally and reads
 * the result through SelectedEmployee. The box holds its own copies of names and keys, so FillList
 * has to run again after the list changes.
 */
#include "TfSelectEmployee.h"

#include "DataBase.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
const QString kList = QStringLiteral("DBFAllEmployees");
constexpr qint64 kListCode = 9001;
} // namespace

TfSelectEmployee::TfSelectEmployee(TmyDataBase* db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("fSelectEmployee"));
    setWindowTitle(QStringLiteral("Wybierz pracownika"));
    auto* label = new QLabel(QStringLiteral("&Pracownik:"), this);
    m_who = new QComboBox(this);
    m_who->setObjectName(QStringLiteral("fWHO"));
    m_who->setToolTip(QStringLiteral("Wybierz z kartoteki osobowej pracownika"));
    m_who->setMinimumWidth(280);
    label->setBuddy(m_who);
    m_ok = new QPushButton(QStringLiteral("&Ok"), this);
    m_ok->setObjectName(QStringLiteral("SBOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    m_cancel->setObjectName(QStringLiteral("SBAnuluj"));
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_who);
    layout->addLayout(buttons);
}

// Without a database or an open list the box just stays empty. NAME_O is what the user sees,
// IDEMPLOYEE is the key kept behind it.
void TfSelectEmployee::FillList()
{
    m_who->clear();
    const TDataSet* ds = m_db ? m_db->dataSet(kList) : nullptr;
    if (ds && ds->Active())
        for (int r = 0; r < ds->RecordCount(); ++r)
            m_who->addItem(ds->value(r, QStringLiteral("NAME_O")).toString(),
                           ds->value(r, QStringLiteral("IDEMPLOYEE")).toString());
    // Qt selects the first item added to an empty combo box; this makes the user choose
    // deliberately.
    m_who->setCurrentIndex(-1);
}

QString TfSelectEmployee::SelectedEmployee() const
{
    return m_who->currentIndex() < 0 ? QString() : m_who->currentData().toString();
}

// True only says that the dialog was accepted: with nothing selected, employee is still empty. A
// null employee is allowed.
bool TfSelectEmployee::Choose(QString* employee)
{
    if (m_db)
        m_db->OpenList(m_db->dataSet(kList), kListCode);
    FillList();
    m_who->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    if (employee)
        *employee = ok ? SelectedEmployee() : QString();
    return ok;
}
