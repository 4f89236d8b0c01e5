/*
 * Lets the user correct one work interval and hands back its codes only after every check has
 * passed. setFields fills the four inputs; saving reads them through fields, has CheckRcpFields
 * turn them into codes, then asks the optional hooks extraCheck and confirmSave. The dialog writes
 * nothing to the database itself.
 */
#include "RcpEditor.h"
#include "DetailPages.h"
#include "Messenger.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace
{
// The character after the semicolon is the mask's blank, a space, so an empty field displays as "
// :  ", which CheckRcpFields accepts as no time.
QLineEdit* timeEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setInputMask(QStringLiteral("99:99; "));
    e->setMaximumWidth(60);
    return e;
}
} // namespace

TfRCP::TfRCP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfRCP"));
    setWindowTitle(QStringLiteral("Edytuj czas pracy"));
    auto* grid = new QGridLayout;
    m_dateStart = new TDateField(QStringLiteral("fDATESTART"), this);
    m_timeStart = timeEdit("fTIMESTART", this);
    m_dateEnd = new TDateField(QStringLiteral("fDATEEND"), this);
    m_timeEnd = timeEdit("fTIMEEND", this);
    grid->addWidget(new QLabel(QStringLiteral("Data od"), this), 0, 0);
    grid->addWidget(m_dateStart, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("godzina od"), this), 0, 2);
    grid->addWidget(m_timeStart, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Data do"), this), 1, 0);
    grid->addWidget(m_dateEnd, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("godzina do"), this), 1, 2);
    grid->addWidget(m_timeEnd, 1, 3);
    m_save = new QPushButton(QStringLiteral("&Zapisz"), this);
    m_save->setObjectName(QStringLiteral("SBZapisz"));
    m_cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    m_cancel->setObjectName(QStringLiteral("SBAnuluj"));
    // An auto-default button that has the focus would take Enter itself. With this off Enter
    // reaches keyPressEvent and saves, even while the focus is on Anuluj.
    m_save->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &TfRCP::SaveClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfRCP::setFields(const TRcpFields& f)
{
    m_dateStart->edit()->setText(f.dateStart);
    m_timeStart->setText(f.timeStart);
    m_dateEnd->edit()->setText(f.dateEnd);
    m_timeEnd->setText(f.timeEnd);
}

TRcpFields TfRCP::fields() const
{
    // displayText keeps the mask's blanks in place, while text() would drop them and lose the
    // position of the digits.
    return {m_dateStart->edit()->displayText(), m_timeStart->displayText(), m_dateEnd->edit()->displayText(),
            m_timeEnd->displayText()};
}

QWidget* TfRCP::fieldOf(TRcpField f) const
{
    switch (f) {
    case TRcpField::DateStart:
        return m_dateStart->edit();
    case TRcpField::TimeStart:
        return m_timeStart;
    case TRcpField::DateEnd:
        return m_dateEnd->edit();
    case TRcpField::TimeEnd:
        return m_timeEnd;
    default:
        return nullptr;
    }
}

void TfRCP::SaveClick()
{
    const TRcpCheck c = CheckRcpFields(fields());
    QString refusal = c.message;
    QWidget* field = fieldOf(c.field);
    // The hook sees only codes that passed the field checks. A non-empty answer refuses the save
    // and puts the focus on the end date.
    if (c.ok && extraCheck) {
        refusal = extraCheck(c.value);
        field = m_dateEnd->edit();
    }
    if (!refusal.isEmpty()) {
        ShowInfo(QStringLiteral("Uwaga"), refusal);
        if (field)
            field->setFocus();
        return;
    }
    // Comes last, so the user is asked only about a value that could otherwise be saved. Declining
    // keeps the dialog open with the typed texts.
    if (confirmSave && !confirmSave(c.value)) {
        m_dateStart->edit()->setFocus();
        return;
    }
    m_value = c.value;
    m_result = true;
    accept();
}

void TfRCP::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Cleared at every showing, so that cancelling a reused dialog does not leave the success of
    // an earlier save behind.
    m_result = false;
    m_dateStart->edit()->setFocus();
    // after the line edit's own focus handling, which places the cursor
    QTimer::singleShot(0, m_dateStart->edit(), [edit = m_dateStart->edit()] { edit->selectAll(); });
}

void TfRCP::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        SaveClick();
        return;
    }
    QDialog::keyPressEvent(e); // Esc rejects
}
