/*
 * A reusable dialog that collects recipients, subject and text and hands them to the mail object.
 * Prepare sets the state for an opening and must come before the window is shown; the group then
 * decides which recipients are read, and the chosen message kind supplies subject and text. m_mode
 * carries the wanted preselection into the next fill of the recipient list and is used up by it.
 * m_filling keeps code that refills the kinds from acting like a choice of the user. The SMTP
 * setting is read on show and stored on closing.
 */
#include "TfSendEmail.h"
#include "DataBase.h"
#include "IniFile.h"
#include "MessageDefsPage.h"
#include "Messenger.h"
#include "Options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Roles from Qt::UserRole upwards are free for the program. Each recipient row carries its key and
// its address there, so sending needs no second look into the database.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kEmailRole = Qt::UserRole + 1;
} // namespace

TfSendEmail::TfSendEmail(TmyDataBase& db, ProgramOptions& options, IniFile* ini, QWidget* parent)
    : QDialog(parent), m_db(db), m_options(options), m_ini(ini)
{
    setObjectName(QStringLiteral("fSendEmail"));
    setWindowTitle(QStringLiteral("Wyślij wiadomość"));
    auto* form = new QFormLayout;
    m_groups = new QComboBox(this);
    m_groups->setObjectName(QStringLiteral("fTYPEOFMEMBERSLIST"));
    m_members = new QListWidget(this);
    m_members->setObjectName(QStringLiteral("MembersList"));
    m_members->setSelectionMode(QAbstractItemView::MultiSelection);
    m_kinds = new QComboBox(this);
    m_kinds->setObjectName(QStringLiteral("cbEmailType"));
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("fSUBJECT"));
    m_body = new QPlainTextEdit(this);
    m_body->setObjectName(QStringLiteral("fBODY"));
    // Tab moves on to the next field instead of putting a tab character into the text.
    m_body->setTabChangesFocus(true);
    // The buddy makes the letter after "&" in the caption jump to the field, so these letters
    // should stay distinct within the window.
    auto addRow = [&](const QString& caption, QWidget* w) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(w);
        form->addRow(l, w);
    };
    addRow(QStringLiteral("&Grupa odbiorców"), m_groups);
    addRow(QStringLiteral("&Odbiorcy"), m_members);
    addRow(QStringLiteral("&Rodzaj wiadomości"), m_kinds);
    addRow(QStringLiteral("&Temat"), m_subject);
    addRow(QStringLiteral("T&reść"), m_body);
    m_smtp =
        new QCheckBox(QStringLiteral("Wyślij jako SMTP (zaznacz jeśli masz problem z wysyłaniem)"), this);
    m_smtp->setObjectName(QStringLiteral("cbSendAsSMTP"));
    m_smtp->setToolTip(
        QStringLiteral("Zaznacz to pole jeśli Twój program pocztowy (np. MS Outlook) ma problem "
                       "z wysłaniem wiadomości."));
    m_send = new QPushButton(QStringLiteral("Wyślij email"), this);
    m_send->setObjectName(QStringLiteral("SpeedButton4"));
    // Buttons in a QDialog are auto-default, so without this Enter in the subject line could press
    // "Wyślij email".
    m_send->setAutoDefault(false);
    m_close = new QPushButton(QStringLiteral("&Zamknij"), this);
    m_close->setObjectName(QStringLiteral("SpeedButton6"));
    m_close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_smtp, 1);
    buttons->addWidget(m_send);
    buttons->addWidget(m_close);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);

    connect(m_send, &QPushButton::clicked, this, &TfSendEmail::sendClick);
    connect(m_close, &QPushButton::clicked, this, &TfSendEmail::closeClick);
    // activated comes from the user only. Prepare can therefore set the group in code without
    // starting fTYPEOFMEMBERSLISTChange, which would select everybody.
    connect(m_groups, &QComboBox::activated, this, &TfSendEmail::fTYPEOFMEMBERSLISTChange);
    // choosing a kind with the mouse or the keys
    connect(m_kinds, &QComboBox::activated, this, &TfSendEmail::cbEmailTypeCloseUp);
    // Catches changes of the index that activated doesn't report, such as those made in code.
    // activated stays connected as well, because choosing the same kind again doesn't change the
    // index but should load its text anew. While the list is being filled the signal is ignored.
    connect(m_kinds, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            cbEmailTypeCloseUp();
    });
    resize(560, 520);
}

void TfSendEmail::FillGroupList()
{
    m_filling = true;
    m_groups->clear();
    for (const TEmailGroup& g : EmailGroups(m_db))
        m_groups->addItem(g.caption, g.value);
    m_groups->setCurrentIndex(0);
    m_filling = false;
}

// With no group chosen (index -1) all employees are taken as the group.
int TfSendEmail::currentGroup() const
{
    return m_groups->currentIndex() < 0 ? kGroupAllEmployees : m_groups->currentData().toInt();
}

// Reads the recipients of the current group and project and selects rows by m_mode: Everybody
// marks all of them, One just the row whose id equals m_employee. With ids 3, 7, 9 and employee 7
// only the second row is selected. A failed read leaves the list empty.
void TfSendEmail::FillRecipientList()
{
    QList<TEmailRecipient> rows;
    const bool ok = ReadRecipients(m_db, currentGroup(), m_projectKey, &rows);
    m_members->clear();
    if (ok)
        for (const TEmailRecipient& r : rows) {
            // Passing the list to the constructor inserts the item at once; setSelected has no
            // effect on an item outside a list.
            auto* item = new QListWidgetItem(r.caption(), m_members);
            item->setData(kKeyRole, r.id);
            item->setData(kEmailRole, r.email);
            item->setSelected(m_mode == TRecipientMode::Everybody ||
                              (m_mode == TRecipientMode::One && r.id == m_employee));
        }
    // The preselection counts for one fill only; a later fill selects nobody unless its caller
    // sets the mode again.
    m_mode = TRecipientMode::Nobody;
}

void TfSendEmail::reloadKinds()
{
    m_filling = true;
    FillEmailKinds(m_db, m_kinds);
    m_filling = false;
}

// Project and mode are reset first, so nothing of the last opening carries over into the next
// fill. Without refill the recipient list stays as it was.
void TfSendEmail::Prepare(const TSendOpening& opening)
{
    FillGroupList();
    m_projectKey = 0;
    m_mode = TRecipientMode::Nobody;
    if (opening.refill) {
        // findData gives -1 for a group that isn't in the list; currentGroup then falls back to
        // all employees. Group, project, mode and employee must all be set before
        // FillRecipientList, which reads them.
        m_groups->setCurrentIndex(m_groups->findData(opening.group));
        m_projectKey = opening.projectKey;
        m_mode = opening.mode;
        m_employee = opening.employee;
        FillRecipientList();
    }
    reloadKinds();
    m_subject->setText(QStringLiteral("(wpisz tutaj temat wiadomości)"));
    m_body->setPlainText(QStringLiteral("(wpisz tutaj treść wiadomości)"));
}

// A group picked by hand starts with all its recipients selected. m_projectKey is kept, so the new
// group is read for the same project.
void TfSendEmail::fTYPEOFMEMBERSLISTChange()
{
    m_mode = TRecipientMode::Everybody;
    FillRecipientList();
}

// Replaces subject and body with the description and stored text of the kind, including anything
// typed before. With no kind chosen both stay untouched.
void TfSendEmail::cbEmailTypeCloseUp()
{
    if (m_kinds->currentIndex() < 0)
        return;
    m_subject->setText(m_kinds->currentText());
    m_body->setPlainText(m_db.GetEmailDefinition(m_kinds->currentData().toInt()));
}

void TfSendEmail::sendClick()
{
    const QList<QListWidgetItem*> chosen = m_members->selectedItems();
    const TEmailCheck check = CheckEmail(int(chosen.size()), m_subject->text(), m_body->toPlainText());
    if (check != TEmailCheck::Ok) {
        ShowInfo(QStringLiteral("Uwaga"), EmailCheckText(check));
        // The focus goes to the field the check complained about. The casts give the three
        // branches one common pointer type, which the conditional operator needs.
        QWidget* field = check == TEmailCheck::NoRecipients ? static_cast<QWidget*>(m_members)
                         : check == TEmailCheck::NoSubject  ? static_cast<QWidget*>(m_subject)
                                                            : static_cast<QWidget*>(m_body);
        field->setFocus();
        return;
    }
    // Rows 4 and 1 clicked in that order still give the addresses of row 1, then row 4.
    QStringList addresses;
    for (int i = 0; i < m_members->count(); ++i) // list order, not the order of clicking
        if (m_members->item(i)->isSelected())
            addresses << m_members->item(i)->data(kEmailRole).toString();
    PrepareMessage(m_mail, m_subject->text(), addresses, m_body->toPlainText(), m_smtp->isChecked());
    // While disabled, the button can't start a second sending before Send returns. The dialog
    // stays open afterwards.
    m_send->setEnabled(false); // the window repaints while the mail client takes the message
    m_mail.Send();
    m_send->setEnabled(true);
}

void TfSendEmail::closeClick()
{
    reject();
}

// Remembers the state at opening, so FormClose can tell whether the user changed it.
void TfSendEmail::FormShow()
{
    m_smtp->setChecked(m_options.cbSendAsSMTP);
    m_smtpAtShow = m_options.cbSendAsSMTP;
}

// Saves only a real change: a box ticked and unticked again writes nothing. Without an INI file
// the new value lasts as long as the options in memory.
void TfSendEmail::FormClose()
{
    if (m_smtp->isChecked() == m_smtpAtShow)
        return;
    m_options.cbSendAsSMTP = m_smtp->isChecked();
    if (m_ini)
        SaveOptions(*m_ini, m_options, SaveScope::All);
}

void TfSendEmail::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

// The button, Esc and the title bar all close through reject, which calls done, so the SMTP
// setting is stored in this one place.
void TfSendEmail::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void TfSendEmail::keyPressEvent(QKeyEvent* e)
{
    // Esc closes from the lists and the text fields; an open drop-down list takes it itself.
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}
