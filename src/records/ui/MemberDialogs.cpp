/*
 * Two modal dialogs for project membership: one picks employees of a team and a rights group for
 * them, the other changes the rights group of one member. Each Execute fills the controls from the
 * TMemberList it is given, runs the dialog and hands the choice back only if the save click passed
 * its check. The list pointer is set just for the duration of Execute, so the slots and reload
 * callbacks test it before use. A result flag, cleared at the start and set on a successful save,
 * tells saving from cancelling.
 */
#include "MemberDialogs.h"

#include "Dictionaries.h"
#include "Messenger.h"
#include "TfBiblioteka.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace
{
// Refills the lookup and selects by key, since positions can shift between loads. A negative key,
// or one no longer among the groups, leaves the box with nothing selected, which chosen reports as
// -1.
void fillGroups(QComboBox* box, const QList<QPair<int, QString>>& groups, int key)
{
    box->clear();
    for (const auto& [id, text] : groups)
        box->addItem(text, id);
    box->setCurrentIndex(key < 0 ? -1 : box->findData(key));
}

// Tests the index first, because the missing data of an unselected box would convert to 0 and look
// like a key.
int chosen(const QComboBox* box)
{
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

QPushButton* button(QDialog* d, const char* name, const char* text, const char* hint)
{
    auto* b = new QPushButton(QString::fromUtf8(text), d);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QString::fromUtf8(hint));
    // Otherwise QDialog could make the button its default, and Enter in another field would press
    // it.
    b->setAutoDefault(false);
    return b;
}

// "[...]" beside the rights group lookup: the rights groups dictionary.
QToolButton* rightsShortcut(QDialog* d, TfBiblioteka* dictionaries, std::function<void()> reload)
{
    auto* dots = new QToolButton(d);
    dots->setObjectName(QStringLiteral("SBSlownikRIGGR"));
    dots->setText(QStringLiteral("[...]"));
    dots->setToolTip(QStringLiteral("Edytuj słowniki"));
    dots->setAutoRaise(true);
    // Without the dictionaries window there is nothing to open, so the button is hidden but still
    // returned for the layout and the button list.
    if (dictionaries)
        AttachDictionaryShortcut(dots, dictionaries, DictionaryPos::RightsGroups, std::move(reload));
    else
        dots->hide();
    return dots;
}
} // namespace

TfMembers::TfMembers(TfBiblioteka* dictionaries, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fMembers"));
    setWindowTitle(QStringLiteral("Dodaj nowego członka projektu"));
    setWindowFlag(Qt::Tool);
    setModal(true);
    auto* grid = new QGridLayout;
    auto* lTeam = new QLabel(QStringLiteral("Wskaż zespół"), this);
    m_team = new QComboBox(this);
    m_team->setObjectName(QStringLiteral("fTeam"));
    lTeam->setBuddy(m_team);
    auto* lEmployees = new QLabel(QStringLiteral("Wskaż pracownika"), this);
    m_employees = new QListWidget(this);
    m_employees->setObjectName(QStringLiteral("fEmployees"));
    m_employees->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lEmployees->setBuddy(m_employees);
    auto* hint = new QLabel(QStringLiteral("Użyj klawiszy <shift> <ctrl>"), this);
    // The angle brackets could otherwise be taken for rich text tags and vanish from the hint.
    hint->setTextFormat(Qt::PlainText);
    auto* lRights = new QLabel(QStringLiteral("Posiada uprawnienia"), this);
    m_rights = new QComboBox(this);
    m_rights->setObjectName(QStringLiteral("fRIGHTSGROUP"));
    lRights->setBuddy(m_rights);
    // Runs after the dictionary was edited. The chosen key is read before fillGroups clears the
    // box, so the selection survives unless that group is gone.
    auto* dots = rightsShortcut(this, dictionaries, [this] {
        if (m_list)
            fillGroups(m_rights, m_list->RightsGroups(), chosen(m_rights));
    });
    m_dictButtons << dots;
    grid->addWidget(lTeam, 0, 0);
    grid->addWidget(m_team, 0, 1, 1, 2);
    grid->addWidget(lEmployees, 1, 0, Qt::AlignTop);
    grid->addWidget(m_employees, 1, 1, 1, 2);
    grid->addWidget(hint, 2, 1, 1, 2);
    grid->addWidget(lRights, 3, 0);
    grid->addWidget(m_rights, 3, 1);
    grid->addWidget(dots, 3, 2);
    grid->setColumnStretch(1, 1);
    m_save = button(this, "SBZapisz", "&Zapisz", "Zapisz zmiany");
    m_cancel = button(this, "SBAnuluj", "&Anuluj", "Anuluj zmiany");
    connect(m_save, &QPushButton::clicked, this, &TfMembers::SBZapiszClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_team, &QComboBox::currentIndexChanged, this, &TfMembers::fTeamChange);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(460, 420);
}

// Replaces the employees with the candidates of the team at this index. The selection goes with
// the old items, so one save can only add people from a single team.
void TfMembers::fTeamChange(int index)
{
    m_employees->clear();
    if (!m_list || index < 0)
        return;
    const QList<TMemberCandidate> candidates = m_list->Candidates(m_team->itemData(index).toInt());
    for (const TMemberCandidate& c : candidates) {
        auto* item = new QListWidgetItem(c.text, m_employees);
        // The employee's identifier travels with the item; Execute reads it back from the same
        // role.
        item->setData(Qt::UserRole, c.employee);
    }
}

// Leaves choice untouched when the dialog is cancelled; on save it receives the selected employees
// in list order and the rights group key.
bool TfMembers::Execute(TMemberList& list, TMemberChoice* choice)
{
    m_list = &list;
    m_result = false;
    {
        // Clearing the box and adding the first team both change the current index; unblocked,
        // each would run fTeamChange while the box is still being filled.
        const QSignalBlocker block(m_team);
        m_team->clear();
        for (const auto& [id, text] : list.Teams())
            m_team->addItem(text, id);
    }
    m_team->setCurrentIndex(0);
    // Called directly because the first added team is already current, so setCurrentIndex(0)
    // changes nothing and emits no signal.
    fTeamChange(0);
    // Starts with no group selected, so the user has to pick one deliberately.
    fillGroups(m_rights, list.RightsGroups(), -1);
    m_employees->setFocus();
    exec();
    m_list = nullptr;
    if (!m_result)
        return false;
    choice->employees.clear();
    // The widgets keep their items and selection after the dialog closes, so they can still be
    // read here.
    for (int i = 0; i < m_employees->count(); ++i)
        if (m_employees->item(i)->isSelected())
            choice->employees << m_employees->item(i)->data(Qt::UserRole).toString();
    choice->rightsGroup = chosen(m_rights);
    return true;
}

// A failed check shows its message, moves the focus to the field at fault and leaves the dialog
// open with the selection intact.
void TfMembers::SBZapiszClick()
{
    const TRecordCheck check = CheckMembers(int(m_employees->selectedItems().size()), chosen(m_rights));
    if (!check.ok) {
        ShowInfo(QStringLiteral("Uwaga"), check.message);
        if (check.field == TRecordField::Employees)
            m_employees->setFocus();
        else
            m_rights->setFocus();
        return;
    }
    // Set before accept, because Execute looks at this flag and not at the return value of exec.
    m_result = true;
    accept();
}

void TfMembers::setDictionaryRight(bool right)
{
    SetDictionaryShortcutsVisible(m_dictButtons, right);
}

TfMemberRight::TfMemberRight(TfBiblioteka* dictionaries, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fMemberRight"));
    setWindowTitle(QStringLiteral("Zmień grupę uprawnień dla członka projektu"));
    setWindowFlag(Qt::Tool);
    setModal(true);
    auto* row = new QHBoxLayout;
    auto* l = new QLabel(QStringLiteral("Posiada uprawnienia"), this);
    m_rights = new QComboBox(this);
    m_rights->setObjectName(QStringLiteral("fRIGHTSGROUP"));
    l->setBuddy(m_rights);
    auto* dots = rightsShortcut(this, dictionaries, [this] {
        if (m_list)
            fillGroups(m_rights, m_list->RightsGroups(), chosen(m_rights));
    });
    m_dictButtons << dots;
    row->addWidget(l);
    row->addWidget(m_rights, 1);
    row->addWidget(dots);
    m_save = button(this, "SBZapisz", "&Zapisz", "Zapisz zmiany");
    m_cancel = button(this, "SBAnuluj", "&Anuluj", "Anuluj zmiany");
    connect(m_save, &QPushButton::clicked, this, &TfMemberRight::SBZapiszClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    // Measured after the layouts are in place, so the height fits the single row and the buttons.
    resize(420, sizeHint().height());
}

// rightsGroup is both input and output: the member's present group is preselected, and the value
// is overwritten only on save. If that group is not in the list the box starts blank, and the save
// check gets -1.
bool TfMemberRight::Execute(TMemberList& list, int* rightsGroup)
{
    m_list = &list;
    m_result = false;
    fillGroups(m_rights, list.RightsGroups(), *rightsGroup);
    m_rights->setFocus();
    exec();
    m_list = nullptr;
    if (!m_result)
        return false;
    *rightsGroup = chosen(m_rights);
    return true;
}

// The rights group is the only input here, so a failed check returns the focus to it without
// looking at the reported field.
void TfMemberRight::SBZapiszClick()
{
    const TRecordCheck check = CheckMemberRight(chosen(m_rights));
    if (!check.ok) {
        ShowInfo(QStringLiteral("Uwaga"), check.message);
        m_rights->setFocus();
        return;
    }
    m_result = true;
    accept();
}

// Affects only the dictionary shortcut; the rights group itself can be changed either way.
void TfMemberRight::setDictionaryRight(bool right)
{
    SetDictionaryShortcutsVisible(m_dictButtons, right);
}
