#include "TfUprawnienia.h"
#include "DataBase.h"
#include "Messenger.h"
#include "Shell.h"
#include "TfBiblioteka.h"
#include "UserRightsFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
const QString kInfo = QStringLiteral("Informacja");

QPushButton* plainButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false); // Enter in a list or field presses nothing
    return b;
}

// Made without a parent; the layout that takes the label gives it one, and with it an owner.
QLabel* explanation(const QString& text)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setMaximumWidth(220);
    l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return l;
}

// The texts beside the lists: what the page changes and when it takes effect.
const char* const kManagersText =
    "Menedżerowie mogą przeglądać i zmieniać wszystkie projekty oraz korzystać ze wszystkich funkcji "
    "programu. Zaznacz osoby na liście (klawisze <shift> <ctrl> pozwalają wskazać kilka) i przenieś je "
    "przyciskiem >> lub <<. Zmiana działa od następnego logowania danej osoby.";
const char* const kTeamsText =
    "Zespoły ułatwiają dodawanie członków do projektów: zamiast wyszukiwać osoby pojedynczo, można wybrać "
    "cały zespół. Wskaż zespół, zaznacz pracowników i przenieś ich przyciskiem >> lub <<.";
const char* const kProgramRightsText =
    "Uprawnienia w programie dotyczą zwykłych użytkowników; menedżerowie mają je zawsze. Wskaż "
    "uprawnienie, zaznacz pracowników i nadaj je lub odbierz przyciskiem >> lub <<.";
const char* const kProjectRightsText =
    "Grupa uprawnień określa, co członek projektu może w nim robić. Każda zmiana pola jest zapisywana "
    "od razu. Grupę przypisuje się członkowi na liście członków projektu.";
const char* const kAccountsText =
    "Wskaż pracownika, aby założyć mu konto lub zmienić istniejące. Hasło nie jest nigdy wyświetlane: "
    "pozostaw pole puste, aby zachować dotychczasowe. Konto nieaktywne nie pozwala się zalogować.";
} // namespace

TfUprawnienia::TfUprawnienia(TmyDataBase& db, TfBiblioteka* biblioteka, QWidget* parent)
    : QDialog(parent), m_db(db), m_biblioteka(biblioteka), m_admin(db)
{
    setObjectName(QStringLiteral("fUprawnienia"));
    setWindowTitle(QStringLiteral("Uprawnienia"));
    setModal(true);

    m_teams = new QComboBox;
    m_teams->setObjectName(QStringLiteral("fTeams"));
    m_rightGroups = new QComboBox;
    m_rightGroups->setObjectName(QStringLiteral("fRightGroups"));
    m_rightType = new QComboBox;
    m_rightType->setObjectName(QStringLiteral("cbRightType"));
    m_rightType->addItems(UserRightCaptions());
    m_teamsShortcut = new QToolButton;
    m_teamsShortcut->setObjectName(QStringLiteral("SBTeamsDictionary"));
    m_groupsShortcut = new QToolButton;
    m_groupsShortcut->setObjectName(QStringLiteral("SBRightGroupsDictionary"));
    if (m_biblioteka) {
        AttachDictionaryShortcut(m_teamsShortcut, m_biblioteka, DictionaryPos::Teams, [this] {
            reloadTeamsPickList();
            LoadPage(Teams);
        });
        AttachDictionaryShortcut(m_groupsShortcut, m_biblioteka, DictionaryPos::RightsGroups, [this] {
            reloadRightGroupsPickList();
            LoadPage(ProjectRights);
        });
    } else {
        m_teamsShortcut->hide();
        m_groupsShortcut->hide();
    }

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildListsPage(Managers, QStringLiteral("Wszyscy pracownicy"),
                                   QStringLiteral("Pracownicy na stanowiskach menedżerskich"),
                                   QStringLiteral("Dodaj wskazanych pracowników do grupy menedżerów"),
                                   QStringLiteral("Usuń pracowników z grupy menedżerów"),
                                   QString::fromUtf8(kManagersText), nullptr),
                    QStringLiteral("  Menedżerowie  "));
    m_pages->addTab(buildListsPage(Teams, QStringLiteral("Wszyscy pracownicy"),
                                   QStringLiteral("Pracownicy przypisani do grupy"),
                                   QStringLiteral("Dodaj pracowników do grupy"),
                                   QStringLiteral("Usuń pracowników z grupy"), QString::fromUtf8(kTeamsText),
                                   pickRow(QStringLiteral("Nazwa zespołu"), m_teams, m_teamsShortcut)),
                    QStringLiteral("      Zespoły     "));
    m_pages->addTab(buildProjectRightsPage(), QStringLiteral("   Uprawnienia w projektach   "));
    m_pages->addTab(buildListsPage(ProgramRights, QStringLiteral("Wszyscy pracownicy"),
                                   QStringLiteral("Pracownicy posiadający uprawnienie"),
                                   QStringLiteral("Nadaj pracownikowi wskazane uprawnienie"),
                                   QStringLiteral("Odbierz pracownikowi wskazane uprawnienie"),
                                   QString::fromUtf8(kProgramRightsText),
                                   pickRow(QStringLiteral("Nazwa uprawnienia"), m_rightType, nullptr)),
                    QStringLiteral("    Uprawnienia w programie    "));
    m_pages->addTab(buildAccountsPage(), QStringLiteral("  Użytkownicy  "));

    auto* close = plainButton(QStringLiteral("&Zamknij"), QStringLiteral("SBZamknij"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    auto* main = new QVBoxLayout(this);
    main->addWidget(m_pages);
    main->addLayout(bottom);

    connect(m_pages, &QTabWidget::currentChanged, this, &TfUprawnienia::LoadPage);
    watchPickList(m_teams, Teams);
    watchPickList(m_rightGroups, ProjectRights);
    watchPickList(m_rightType, ProgramRights);

    connect(m_add[Managers], &QPushButton::clicked, this, &TfUprawnienia::SBAddManagersClick);
    connect(m_remove[Managers], &QPushButton::clicked, this, &TfUprawnienia::SBRemoveManagersClick);
    connect(m_add[Teams], &QPushButton::clicked, this, &TfUprawnienia::SBAddTeamClick);
    connect(m_remove[Teams], &QPushButton::clicked, this, &TfUprawnienia::SBRemoveTeamClick);
    connect(m_add[ProgramRights], &QPushButton::clicked, this, &TfUprawnienia::SBGrantRightClick);
    connect(m_remove[ProgramRights], &QPushButton::clicked, this, &TfUprawnienia::SBRevokeRightClick);

    attachList(m_left[Managers], "DBFNoAdmins");
    attachList(m_right[Managers], "DBFAdmins");
    attachList(m_left[Teams], "DBFNoTeam");
    attachList(m_right[Teams], "DBFTeam");
    attachList(m_left[ProgramRights], "DBFNoUserRights");
    attachList(m_right[ProgramRights], "DBFUserRights");
    attachList(m_users, "DBFUsers");
    // An account belongs to the employee the user chose, the highlighted row. The
    // cursor alone is no choice: a list that takes the focus puts it on its first row
    // without highlighting it.
    connect(m_users->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_loading)
            return;
        const QModelIndexList chosen = m_users->selectionModel()->selectedIndexes();
        if (chosen.size() == 1)
            showAccount(TRightsAdmin::KeyAt(m_admin.list("DBFUsers"), chosen.at(0).row()));
        else
            showNoAccount();
    });
    resize(sizeHint().expandedTo(QSize(900, 620)));
}

// Lays out a caption, the pick list and an optional shortcut button; the program rights page
// passes null because its choices are fixed in code. The row takes ownership of the widgets put
// into it.
QWidget* TfUprawnienia::pickRow(const QString& caption, QComboBox* box, QToolButton* shortcut)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption);
    label->setBuddy(box);
    box->setMinimumWidth(320);
    h->addWidget(label);
    h->addWidget(box);
    if (shortcut)
        h->addWidget(shortcut);
    h->addStretch();
    return row;
}

void TfUprawnienia::watchPickList(QComboBox* box, Page page)
{
    // A page follows its pick list: a choice, a key that moves it, leaving it.
    connect(box, &QComboBox::currentIndexChanged, this, [this, page] {
        if (!m_loading)
            LoadPage(page);
    });
    box->installEventFilter(this);
    // The event filter receives only the widget, so the page to reload travels with it as a
    // property. Widgets without the property are ignored there.
    box->setProperty("pickListPage", int(page));
}

// Reloads the page when the focus leaves its pick list. The event is only observed and still goes
// on to the base class, so the combo box handles its loss of focus as usual.
bool TfUprawnienia::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_loading) {
        // Only a move to another control of this window: a message box or the pick
        // list's own popup taking the focus would otherwise reload (and say) it again.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const QVariant page = watched->property("pickListPage");
        if (page.isValid() && isVisible() && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason)
            LoadPage(page.toInt());
    }
    return QDialog::eventFilter(watched, event);
}

// Ties a view to a data set for the life of the window. Later loads reopen the same data set, and
// its model tells the view, so the model is set only once.
void TfUprawnienia::attachList(QListView* view, const char* dataSet)
{
    TDataSet* ds = m_admin.list(dataSet);
    // selectedKeys reads this name back to find the data set whose rows the view shows.
    view->setProperty("dataSet", QByteArray(dataSet));
    view->setModel(ds->model());
    view->setUniformItemSizes(true); // thousands of rows lay out without measuring each
    // NAME_O is the second column of every employee list; a closed list has no columns,
    // so the view takes it again whenever the list opens.
    connect(ds->model(), &QAbstractItemModel::modelReset, view, [view] { view->setModelColumn(1); });
}

// Builds the common page of two lists with >> and << between them and files the widgets under p,
// where the constructor and the click handlers find them. The pick row may be null, as for the
// managers, who need no choice above the lists.
QWidget* TfUprawnienia::buildListsPage(Page p, const QString& leftCaption, const QString& rightCaption,
                                       const QString& addHint, const QString& removeHint, const QString& text,
                                       QWidget* pick)
{
    // Indexed by Page, so the row order must match it. The blank third row keeps the place of
    // ProjectRights, which has a page of its own; without it ProgramRights would read past the
    // end.
    static const char* const names[][4] = {
        {"lbNoAdmins", "lbAdmins", "SBAddManagers", "SBRemoveManagers"},
        {"lbNoTeam", "lbTeam", "SBAddTeam", "SBRemoveTeam"},
        {"", "", "", ""},
        {"lbNoUserRights", "lbUserRights", "SBGrantRight", "SBRevokeRight"},
    };
    auto* page = new QWidget;
    auto* left = new QListView;
    auto* right = new QListView;
    left->setObjectName(QLatin1String(names[p][0]));
    right->setObjectName(QLatin1String(names[p][1]));
    for (QListView* v : {left, right}) {
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    auto* add = plainButton(QStringLiteral(">>"), QLatin1String(names[p][2]), page);
    auto* remove = plainButton(QStringLiteral("<<"), QLatin1String(names[p][3]), page);
    add->setToolTip(addHint);
    remove->setToolTip(removeHint);
    m_left[p] = left;
    m_right[p] = right;
    m_add[p] = add;
    m_remove[p] = remove;

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(leftCaption), 0, 0);
    grid->addWidget(new QLabel(rightCaption), 0, 2);
    grid->addWidget(left, 1, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(right, 1, 2);
    auto* lists = new QVBoxLayout;
    if (pick)
        lists->addWidget(pick);
    lists->addLayout(grid);
    auto* h = new QHBoxLayout(page);
    h->addLayout(lists, 1);
    h->addWidget(explanation(text));
    return page;
}

QWidget* TfUprawnienia::buildProjectRightsPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout;
    v->addWidget(pickRow(QStringLiteral("Grupa uprawnień"), m_rightGroups, m_groupsShortcut));
    m_actionsPanel =
        new QGroupBox(QStringLiteral(" Zaznacz odpowiednie pole w celu nadania wskazanego uprawnienia "));
    m_actionsPanel->setObjectName(QStringLiteral("gbActions"));
    auto* grid = new QGridLayout(m_actionsPanel);
    const QList<TActionGroupDef>& groups = ProjectActionGroups();
    for (int g = 0; g < groups.size(); ++g) {
        const TActionGroupDef& def = groups[g];
        auto* box = new QGroupBox(def.title);
        auto* inner = new QVBoxLayout(box);
        auto* all = new QCheckBox; // unlabelled: switches the whole group
        all->setObjectName(QStringLiteral("cbAllGroup%1").arg(g + 1));
        all->setToolTip(QStringLiteral("Zaznacz / odznacz całą grupę"));
        m_switchAll[g] = all;
        inner->addWidget(all);
        for (TProjectAction a : def.members) {
            const int n = static_cast<int>(a);
            auto* cb = new QCheckBox(ProjectActionCaption(a));
            cb->setObjectName(QStringLiteral("actionID%1").arg(n));
            m_actionBoxes[n] = cb;
            inner->addWidget(cb);
            connect(cb, &QCheckBox::toggled, this, [this, n](bool on) { actionBoxToggled(n, on); });
        }
        inner->addStretch();
        connect(all, &QCheckBox::toggled, this, [this, members = def.members](bool on) {
            if (!m_loading)
                setMembers(members, on);
        });
        grid->addWidget(box, g / 4, g % 4);
    }
    m_master = new QCheckBox(QStringLiteral("Włącz / wyłącz wszystkie"));
    m_master->setObjectName(QStringLiteral("cbAllActions"));
    connect(m_master, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        QList<TProjectAction> all;
        for (int n = 1; n <= kProjectActionCount; ++n)
            all << static_cast<TProjectAction>(n);
        setMembers(all, on);
        m_loading = true;
        for (QCheckBox* s : std::as_const(m_switchAll))
            s->setChecked(on);
        m_loading = false;
    });
    grid->addWidget(m_master, 2, 0, 1, 4);
    // the 44 boxes take the whole width; their explanation stands above them
    QLabel* help = explanation(QString::fromUtf8(kProjectRightsText));
    help->setMaximumWidth(QWIDGETSIZE_MAX);
    v->insertWidget(0, help);
    v->addWidget(m_actionsPanel);
    v->addStretch();
    new QVBoxLayout(page);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(v, 1);
    return page;
}

// Builds the employee list and the account form beside it. The form is filled by showAccount when
// a row becomes current, and its buttons are enabled to suit what that employee has.
QWidget* TfUprawnienia::buildAccountsPage()
{
    auto* page = new QWidget;
    m_users = new QListView;
    m_users->setObjectName(QStringLiteral("lbUsers"));
    m_users->setSelectionMode(QAbstractItemView::SingleSelection);
    m_users->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_login = new QLineEdit;
    m_login->setObjectName(QStringLiteral("usrLogin"));
    m_login->setMaxLength(TRightsAdmin::kMaxLoginLength);
    m_pwd = new QLineEdit;
    m_pwd->setObjectName(QStringLiteral("usrPwd"));
    m_pwd->setEchoMode(QLineEdit::Password);
    // the login window takes no more: a longer password could never be typed there
    m_pwd->setMaxLength(TUserRightsFactory::kMaxPasswordLength);
    m_active = new QCheckBox(QStringLiteral("Konto aktywne?"));
    m_active->setObjectName(QStringLiteral("cbActive"));
    m_usrAdd = plainButton(QStringLiteral("Dodaj"), QStringLiteral("usrAdd"), page);
    m_usrSave = plainButton(QStringLiteral("Zapisz"), QStringLiteral("usrSave"), page);
    m_usrDelete = plainButton(QStringLiteral("Usuń"), QStringLiteral("usrDelete"), page);
    // These signals come only from the user's own typing and clicking, not from setText or
    // setChecked, so filling the form does not count as an edit.
    connect(m_login, &QLineEdit::textEdited, this, &TfUprawnienia::accountEdited);
    connect(m_pwd, &QLineEdit::textEdited, this, &TfUprawnienia::accountEdited);
    connect(m_active, &QCheckBox::clicked, this, &TfUprawnienia::accountEdited);
    connect(m_usrAdd, &QPushButton::clicked, this, &TfUprawnienia::usrAddClick);
    connect(m_usrSave, &QPushButton::clicked, this, &TfUprawnienia::usrSaveClick);
    connect(m_usrDelete, &QPushButton::clicked, this, &TfUprawnienia::usrDeleteClick);

    auto* form = new QGridLayout;
    auto* loginLabel = new QLabel(QStringLiteral("Nazwa użytkownika (Login):"));
    loginLabel->setBuddy(m_login);
    auto* pwdLabel = new QLabel(QStringLiteral("Hasło:"));
    pwdLabel->setBuddy(m_pwd);
    form->addWidget(loginLabel, 0, 0);
    form->addWidget(m_login, 0, 1);
    form->addWidget(pwdLabel, 1, 0);
    form->addWidget(m_pwd, 1, 1);
    form->addWidget(m_active, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_usrAdd);
    buttons->addWidget(m_usrSave);
    buttons->addWidget(m_usrDelete);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addLayout(buttons);
    right->addWidget(explanation(QString::fromUtf8(kAccountsText)));
    right->addStretch();
    auto* h = new QHBoxLayout(page);
    h->addWidget(m_users, 1);
    h->addLayout(right);
    return page;
}

// This and the next three lookups give null for a page that has no such widgets, namely
// ProjectRights and Accounts.
QListView* TfUprawnienia::leftList(Page p) const
{
    return m_left.value(p);
}
QListView* TfUprawnienia::rightList(Page p) const
{
    return m_right.value(p);
}
QPushButton* TfUprawnienia::addButton(Page p) const
{
    return m_add.value(p);
}
QPushButton* TfUprawnienia::removeButton(Page p) const
{
    return m_remove.value(p);
}

// Refills a pick list without loading its page; the caller does that afterwards. With keepCurrent
// the choice is found again by key, not by position. If key 5 was chosen among 3, 5 and 8 and is
// now gone, findData gives -1 and the first entry, 3, is taken. An empty list ends with index -1.
void TfUprawnienia::fillPickList(QComboBox* box, const QList<TDictionaryItem>& items, bool keepCurrent)
{
    // Read before clear(), which would lose the chosen key.
    const QVariant current = box->currentData();
    m_loading = true;
    box->clear();
    for (const TDictionaryItem& i : items)
        box->addItem(i.description, i.key);
    int at = keepCurrent ? box->findData(current) : -1;
    if (at < 0 && box->count() > 0)
        at = 0;
    box->setCurrentIndex(at);
    m_loading = false;
}

void TfUprawnienia::reloadTeamsPickList()
{
    fillPickList(m_teams, m_admin.Teams(), true);
}

void TfUprawnienia::reloadRightGroupsPickList()
{
    fillPickList(m_rightGroups, m_admin.RightsGroups(), true);
}

// Brings the window to its starting state, since the same object serves each opening: first team,
// first rights group and the managers tab. The chosen program right is kept.
void TfUprawnienia::Prepare()
{
    fillPickList(m_teams, m_admin.Teams(), false);
    fillPickList(m_rightGroups, m_admin.RightsGroups(), false);
    if (m_rightType->currentIndex() < 0)
        m_rightType->setCurrentIndex(0);
    // The tab change is kept silent and the page loaded explicitly. That gives exactly one load
    // whether or not the managers tab was already in front, in which case no change signal would
    // come.
    m_loading = true;
    m_pages->setCurrentIndex(Managers);
    m_loading = false;
    LoadPage(Managers);
}

// Fills the window, then blocks in exec() until it is closed. The names below are those attached
// in the constructor; a list added there belongs here too, or its rows stay open after closing.
void TfUprawnienia::Execute()
{
    Prepare();
    exec();
    // nothing is kept between openings
    for (const char* name :
         {"DBFNoAdmins", "DBFAdmins", "DBFNoTeam", "DBFTeam", "DBFNoUserRights", "DBFUserRights", "DBFUsers"})
        m_admin.list(name)->Close();
}

// The gate for signals, shortcuts and focus changes. A request is dropped while widgets are being
// filled, and also when its page is not in front; that page is loaded when its tab is chosen.
void TfUprawnienia::LoadPage(int page)
{
    if (m_loading || page != m_pages->currentIndex())
        return;
    switch (page) {
    case Managers:
        loadManagers();
        break;
    case Teams:
        loadTeam();
        break;
    case ProjectRights:
        loadProjectRights();
        break;
    case ProgramRights:
        loadProgramRights();
        break;
    case Accounts:
        loadAccounts();
        break;
    }
}

// Also called directly after a press of >> or <<, past the gate in LoadPage. The guard is a plain
// flag, not a counter: a loader called while another holds it would release it too early, so these
// sections must not be nested.
void TfUprawnienia::loadManagers()
{
    m_loading = true;
    m_admin.OpenManagers();
    m_loading = false;
}

// Shows the members and non-members of the chosen team. With no team at all both lists are closed,
// so that rows of a team deleted meanwhile do not stay on screen, and the user is told where to
// add one.
void TfUprawnienia::loadTeam()
{
    if (m_teams->count() == 0) {
        m_admin.CloseTeamLists();
        ShowInfo(kInfo, QStringLiteral(
                            "Lista grup użytkowników jest pusta. Dodaj grupę w słownikach - przycisk [...]"));
        return;
    }
    m_loading = true;
    m_admin.OpenTeam(m_teams->currentData().toInt());
    m_loading = false;
}

// Shows the rights of the chosen group. Without a group the whole panel is hidden, as a tick would
// have no group to be stored for.
void TfUprawnienia::loadProjectRights()
{
    if (m_rightGroups->count() == 0) {
        m_actionsPanel->hide();
        ShowInfo(kInfo, QStringLiteral(
                            "Lista grup uprawnień jest pusta. Dodaj grupę w słownikach - przycisk [...]"));
        return;
    }
    m_actionsPanel->show();
    // When no set comes back, all action boxes are cleared below, the same picture as for a group
    // without rights.
    const std::optional<QSet<int>> granted = m_admin.GroupActions(m_rightGroups->currentData().toInt());
    // Filling the boxes must not write: the guard holds until every box is set.
    m_loading = true;
    // The switches start off even if all rights of a group are granted: they give commands and do
    // not sum up the boxes below them.
    for (QCheckBox* s : std::as_const(m_switchAll))
        s->setChecked(false);
    m_master->setChecked(false);
    for (auto it = m_actionBoxes.cbegin(); it != m_actionBoxes.cend(); ++it)
        it.value()->setChecked(granted && granted->contains(it.key()));
    m_loading = false;
}

void TfUprawnienia::loadProgramRights()
{
    // With nothing chosen the first right is taken. The guard is needed because the index change
    // would otherwise call this method again through LoadPage.
    if (m_rightType->currentIndex() < 0) {
        m_loading = true;
        m_rightType->setCurrentIndex(0);
        m_loading = false;
    }
    m_loading = true;
    m_admin.OpenUserRight(UserRightAt(m_rightType->currentIndex()));
    m_loading = false;
}

void TfUprawnienia::loadAccounts()
{
    m_loading = true;
    m_admin.OpenAllEmployees();
    m_loading = false;
    showNoAccount();
}

void TfUprawnienia::showNoAccount()
{
    m_loading = true;
    m_employee.clear();
    m_login->clear();
    m_pwd->clear();
    m_active->setChecked(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_login, m_pwd, m_active, m_usrAdd, m_usrSave, m_usrDelete})
        w->setEnabled(false);
    m_loading = false;
}

// Sets the form to one of three states. No value from LoadAccount disables it all; an employee
// without an account gets empty fields, a ticked active box and only Add; an existing account gets
// its login and Delete, while Save waits for an edit.
void TfUprawnienia::showAccount(const QString& employee)
{
    m_employee = employee;
    const std::optional<TAccount> account = m_admin.LoadAccount(employee);
    m_loading = true;
    m_pwd->clear(); // the password is never shown
    const bool exists = account && account->exists;
    m_login->setText(exists ? account->login : QString());
    m_active->setChecked(exists ? account->active : true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_login, m_pwd, m_active})
        w->setEnabled(account.has_value());
    m_usrAdd->setEnabled(account && !exists);
    m_usrSave->setEnabled(false);
    m_usrDelete->setEnabled(exists);
    m_loading = false;
}

// Add being enabled means that there is no account yet, so an edit must not offer Save. For an
// existing account the first edit enables it, and showAccount disables it again after saving.
void TfUprawnienia::accountEdited()
{
    if (!m_loading && !m_usrAdd->isEnabled() && !m_employee.isEmpty())
        m_usrSave->setEnabled(true);
}

// Checks the entry first: an empty message means that it may be stored. The account is then read
// back through showAccount, so the form and buttons follow what is stored and not what was typed.
void TfUprawnienia::usrAddClick()
{
    if (m_employee.isEmpty())
        return;
    const QString message = CheckAccountEntry(TAccountPress::Add, m_login->text(), m_pwd->text());
    if (!message.isEmpty()) {
        ShowInfo(kInfo, message); // the entry stays for mending
        return;
    }
    m_admin.AddAccount(m_employee, m_login->text(), m_pwd->text(), m_active->isChecked());
    showAccount(m_employee);
}

// Works like usrAddClick but checks by the rules for Save. The text beside the form promises that
// an empty password keeps the present one, so the field is passed on as it stands and not filled
// in here.
void TfUprawnienia::usrSaveClick()
{
    if (m_employee.isEmpty())
        return;
    const QString message = CheckAccountEntry(TAccountPress::Save, m_login->text(), m_pwd->text());
    if (!message.isEmpty()) {
        ShowInfo(kInfo, message);
        return;
    }
    m_admin.SaveAccount(m_employee, m_login->text(), m_pwd->text(), m_active->isChecked());
    showAccount(m_employee);
}

// Afterwards showAccount finds the employee's present state; once the account is gone, the form
// offers Add again.
void TfUprawnienia::usrDeleteClick()
{
    if (m_employee.isEmpty())
        return;
    m_admin.DeleteAccount(m_employee);
    showAccount(m_employee);
}

// Turns the selected rows into employee keys in list order, each row once: rows 4, 1, 4 become 1,
// 4. Rows are positions in the open data set, so the keys must be taken before the lists are
// reloaded. An empty selection gives an empty list.
QStringList TfUprawnienia::selectedKeys(QListView* view) const
{
    const TDataSet* ds = m_admin.list(view->property("dataSet").toByteArray().constData());
    QList<int> rows;
    for (const QModelIndex& i : view->selectionModel()->selectedIndexes())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList keys;
    for (int r : rows)
        keys << TRightsAdmin::KeyAt(ds, r);
    return keys;
}

// The left list holds those who are not managers yet, so its selection is what can be added;
// removal takes its keys from the right list.
void TfUprawnienia::SBAddManagersClick()
{
    m_admin.SetManagers(selectedKeys(m_left[Managers]), true);
    loadManagers(); // failed presses included: the lists show what is stored
}

void TfUprawnienia::SBRemoveManagersClick()
{
    m_admin.SetManagers(selectedKeys(m_right[Managers]), false);
    loadManagers();
}

// Without a team there is no key to write to, but loadTeam still runs and tells the user that the
// list of teams is empty.
void TfUprawnienia::SBAddTeamClick()
{
    if (m_teams->count() > 0)
        m_admin.AddToTeam(m_teams->currentData().toInt(), selectedKeys(m_left[Teams]));
    loadTeam();
}

void TfUprawnienia::SBRemoveTeamClick()
{
    if (m_teams->count() > 0)
        m_admin.RemoveFromTeam(m_teams->currentData().toInt(), selectedKeys(m_right[Teams]));
    loadTeam();
}

// The index in the pick list stands for the right, here as in loadProgramRights, so the captions
// from UserRightCaptions must keep the order that UserRightAt uses.
void TfUprawnienia::SBGrantRightClick()
{
    m_admin.GrantUserRight(UserRightAt(m_rightType->currentIndex()), selectedKeys(m_left[ProgramRights]));
    loadProgramRights();
}

void TfUprawnienia::SBRevokeRightClick()
{
    m_admin.RevokeUserRight(UserRightAt(m_rightType->currentIndex()), selectedKeys(m_right[ProgramRights]));
    loadProgramRights();
}

// Writes one right for the chosen group at once; this page has no save button. The guard keeps
// loadProjectRights from writing back the values it has just read.
void TfUprawnienia::actionBoxToggled(int action, bool on)
{
    if (m_loading || m_rightGroups->count() == 0)
        return;
    m_admin.SetGroupAction(m_rightGroups->currentData().toInt(), action, on);
}

void TfUprawnienia::setMembers(const QList<TProjectAction>& members, bool on)
{
    // Each box whose state changes writes its own row through its change event.
    for (TProjectAction a : members)
        if (QCheckBox* cb = m_actionBoxes.value(static_cast<int>(a)))
            cb->setChecked(on);
}

// Creates the window once, as a child of the main window, and opens it at each press of the shell
// button. The lists are registered first because the constructor already attaches views to them.
// If the shell has no such button, the window is still returned and can be opened through Execute.
TfUprawnienia* InstallRightsAdmin(TOrganizerContext& ctx, TfBiblioteka* biblioteka)
{
    TRightsAdmin::RegisterLists(ctx.db);
    auto* window = new TfUprawnienia(ctx.db, biblioteka, ctx.window);
    TShell& shell = ctx.shell;
    shell.setButtonWindow(QStringLiteral("SBUprawnienia"));
    if (QPushButton* b = shell.button(QStringLiteral("SBUprawnienia")))
        QObject::connect(b, &QPushButton::clicked, window, &TfUprawnienia::Execute);
    return window;
}
