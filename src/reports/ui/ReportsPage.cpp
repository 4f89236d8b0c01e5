/*
 * Builds the reports page and turns the state of its controls into the input a report is generated
 * from. The constructor puts the tabs over the filters on the left and the report tree on the
 * right; a press on a report button goes to RunReport, which gathers the filters with input() and
 * passes them to the generator. The generator has to be set before a report can run. ReloadLookups
 * reads the teams and order numbers at once but just marks the employee list stale, so that list
 * is read when the user first opens it or types into it.
 */
#include "ReportsPage.h"

#include "Collation.h"
#include "DataBase.h"
#include "DataSet.h"
#include "ProjectTreePanel.h"
#include "UnitOfWork.h"
#include "ui/DateFields.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace reports;

namespace
{
const QString kInfoHint = QStringLiteral("Zobacz które firtry zostaną użyte przy budowie raportu");
// Reading the teams dictionary is reported like every dictionary list.
constexpr qint64 kTeamsCode = 36;

// name becomes the object name of the check box; caption is UTF-8 text and therefore goes through
// QString::fromUtf8.
struct SectionBox {
    const char* name;
    const char* caption;
};
// cbProjects .. cbProgress: the sections of the terms report in its order.
const SectionBox kSchedulerBoxes[6] = {
    {"cbProjects", "Termin zakończenia projektu"},
    {"cbTasks", "Termin zakończenia zadania"},
    {"cbNotes", "Notatki nieprzeczytane na wskazaną datę"},
    {"cbScheduler", "Zaplanowane aktywne terminy"},
    {"cbMeetings", "Zaplanowane spotkania"},
    {"cbProgress", "Postęp - termin etapu"},
};
// The details report's sections in the order of its data (notes, terms, meetings,
// milestones, problems); the tab shows them in kDetailsShown order.
const SectionBox kDetailsBoxes[5] = {
    {"cbzNotes", "Notatki"},         {"cbzScheduler", "Zaplanowane terminy"}, {"cbzMeetings", "Spotkania"},
    {"cbzProgress", "Postępy prac"}, {"cbzProblems", "Zgłoszone problemy"},
};
// Positions in kDetailsBoxes, from top to bottom on the tab: 4 is the problems, then 2 the
// meetings, 1 the terms, 3 the progress and 0 the notes. This changes the layout alone; m_details
// and input() keep the data order.
const int kDetailsShown[5] = {4, 2, 1, 3, 0};

// The buddy link ties the caption to its field, so accessibility tools can name the field after
// the label.
QLabel* buddyLabel(const QString& text, QWidget* field, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(field);
    return l;
}
} // namespace

// ---------------------------------------------------------------- employee lookup

void TEmployeeLookup::EnsureFilled()
{
    if (!m_stale)
        return;
    // Lowered before the fill runs, so a nested call during the filling returns at once instead of
    // starting a second read.
    m_stale = false;
    if (m_fill)
        m_fill();
}

void TEmployeeLookup::showPopup()
{
    // The items have to be there before the base class opens the list, since it sizes the popup by
    // them.
    EnsureFilled();
    QComboBox::showPopup();
}

void TEmployeeLookup::hidePopup()
{
    QComboBox::hidePopup();
    // Sent whatever row is current: closing the list without changing the row counts as a choice
    // too. The base class closes the list first.
    emit picking();
}

void TEmployeeLookup::keyPressEvent(QKeyEvent* e)
{
    // a letter searches the list, the arrows walk it: either picks somebody
    const bool walks = e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp ||
                       e->key() == Qt::Key_PageDown || e->key() == Qt::Key_Home || e->key() == Qt::Key_End;
    // Space, Tab and Enter trim to an empty text and do not count as picking here. Space may still
    // open the list through showPopup, which fills it by itself.
    if (walks || !e->text().trimmed().isEmpty()) {
        // Filling comes before the base handler below, because that handler searches and walks the
        // items already in the box; with a stale list the first key would find nobody or an
        // outdated row.
        EnsureFilled();
        emit picking();
    }
    QComboBox::keyPressEvent(e);
}

// ---------------------------------------------------------------- page

TfReportsPage::TfReportsPage(TmyDataBase* db, TfProjectTreePanel* treePanel, QWidget* parent)
    : QWidget(parent), m_db(db), m_tree(treePanel)
{
    setObjectName(QStringLiteral("reportsPage"));
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("reportsSplitter"));
    auto* left = new QWidget(split);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(left);
    m_tabs->setObjectName(QStringLiteral("pageControlReports"));
    ll->addWidget(m_tabs, 1);
    // buildFilters and buildTreeSide create the controls that the tab order below refers to, so
    // both have to run before that list is made.
    ll->addWidget(buildFilters());
    split->addWidget(left);
    split->addWidget(buildTreeSide());
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    buildTabs();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // the keyboard goes through the page as it reads: the tabs, the filters below
    // them, then the tree side (the tree was made before the page)
    QList<QWidget*> order{m_tabs,
                          m_dateFrom->edit(),
                          m_dateFrom->calendarButton(),
                          m_dateTo->edit(),
                          m_dateTo->calendarButton(),
                          m_allEmployees,
                          m_chosenEmployee,
                          m_employee,
                          m_teams,
                          m_allElements,
                          m_chosenElement};
    if (m_tree)
        order << m_tree->filterButton() << m_tree->expandButton() << m_tree->searchButton() << m_tree->view();
    // Each pair places its second widget right after its first in the focus chain, so the pairs
    // must run from front to back: (0,1), then (1,2), and so on.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Nothing is deleted by hand. The widgets go with their Qt parents, and that includes m_tree once
// buildTreeSide has moved it into the page; m_db and m_generator are left alone.
TfReportsPage::~TfReportsPage() = default;

void TfReportsPage::buildTabs()
{
    // Indexed by TReportTab, like the pages of m_tabs, so a catalogue row finds both its page and
    // its layout by r.tab.
    QVBoxLayout* tabLayouts[kReportTabCount] = {};
    for (int t = 0; t < kReportTabCount; ++t) {
        auto* tab = new QWidget(m_tabs);
        tab->setObjectName(ReportTabName(TReportTab(t)));
        tabLayouts[t] = new QVBoxLayout(tab);
        m_tabs->addTab(tab, ReportTabCaption(TReportTab(t)));
    }
    for (const TCatalogueRow& r : ReportCatalogue()) {
        QWidget* tab = m_tabs->widget(r.tab);
        auto* row = new QHBoxLayout;
        auto* b = new QPushButton(r.caption, tab);
        b->setObjectName(r.button);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 8px;"));
        auto* info = new QToolButton(tab);
        info->setObjectName(r.button + QStringLiteral("Info"));
        info->setText(QStringLiteral("?"));
        info->setToolTip(kInfoHint);
        info->setAccessibleName(r.caption + QStringLiteral(": ") + kInfoHint);
        // The lambdas capture this copy of the kind and not the reference to the catalogue row.
        // The info button calls a static function, so it works without a generator, unlike the
        // report button.
        const TReportKind kind = r.kind;
        connect(b, &QPushButton::clicked, this, [this, kind] { RunReport(kind); });
        connect(info, &QToolButton::clicked, this, [kind] { TReportGenerator::ShowInformation(kind); });
        row->addWidget(b, 1);
        row->addWidget(info);
        tabLayouts[r.tab]->addLayout(row);
        m_buttons.insert(int(kind), b);
        m_infoButtons.insert(int(kind), info);
    }
    QWidget* terms = m_tabs->widget(kTabTerms);
    for (int i = 0; i < 6; ++i) {
        m_scheduler[i] = new QCheckBox(QString::fromUtf8(kSchedulerBoxes[i].caption), terms);
        m_scheduler[i]->setObjectName(QLatin1String(kSchedulerBoxes[i].name));
        m_scheduler[i]->setChecked(true);
        // Appended after the catalogue rows, so the section boxes stand below the report buttons
        // of the terms tab.
        tabLayouts[kTabTerms]->addWidget(m_scheduler[i]);
    }
    QWidget* details = m_tabs->widget(kTabDetails);
    // Created in data order, so that m_details[i] answers for in.details[i]; the place on the tab
    // is settled separately below.
    for (int i = 0; i < 5; ++i) {
        m_details[i] = new QCheckBox(QString::fromUtf8(kDetailsBoxes[i].caption), details);
        m_details[i]->setObjectName(QLatin1String(kDetailsBoxes[i].name));
        m_details[i]->setChecked(true);
    }
    // the details report's boxes sit under its own button, the other two reports below them
    auto* detailsLayout = tabLayouts[kTabDetails];
    // Row 0 is the first catalogue row of this tab and has to be the details report. The boxes
    // take rows 1 to 5: i = 0 puts the problems box at row 1, i = 4 the notes box at row 5, and
    // the later reports are pushed below.
    for (int i = 0; i < 5; ++i)
        detailsLayout->insertWidget(1 + i, m_details[kDetailsShown[i]]);
    QWidget* other = m_tabs->widget(kTabOther);
    m_orderNumber = new QComboBox(other);
    m_orderNumber->setObjectName(QStringLiteral("RapNrOrder"));
    m_orderNumber->setEditable(true);
    // A typed number stays in the edit field and is not added to the list of known numbers.
    m_orderNumber->setInsertPolicy(QComboBox::NoInsert);
    m_orderNumber->setToolTip(
        QStringLiteral("Wybierz zlecenie, dla którego przygotować raport (na podstawie numeru zlecenia)"));
    auto* orderRow = new QHBoxLayout;
    orderRow->addWidget(buddyLabel(QStringLiteral("Nr zlecenia"), m_orderNumber, other));
    orderRow->addWidget(m_orderNumber, 1);
    // the number belongs to "Druk zlecenia": it goes right above that button
    const int orderButtonRow = 1;
    // Inserting at 1 moves the second catalogue row of the tab to row 2. The catalogue order
    // therefore decides which button the number field stands above.
    tabLayouts[kTabOther]->insertLayout(orderButtonRow, orderRow);
    // The stretch has to come last, after the boxes and the number row: a widget appended behind
    // it would sink to the bottom of the tab.
    for (QVBoxLayout* l : tabLayouts)
        l->addStretch();
}

QWidget* TfReportsPage::buildFilters()
{
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("reportFilters"));
    auto* g = new QGridLayout(box);

    m_dateFrom = new TDateField(QStringLiteral("filterDataOd"), box);
    m_dateTo = new TDateField(QStringLiteral("filterDataDo"), box);
    auto* dates = new QHBoxLayout;
    dates->addWidget(m_dateFrom);
    dates->addWidget(m_dateTo);
    auto* note = new QLabel(QStringLiteral("DD-MM-RRRR"), box);
    note->setObjectName(QStringLiteral("filterDataNote"));
    dates->addWidget(note);
    dates->addStretch();
    g->addWidget(buddyLabel(QStringLiteral("Data od-do"), m_dateFrom->edit(), box), 0, 0);
    g->addLayout(dates, 0, 1);
    // The visible label is the buddy of the first date alone, so the second one needs a name of
    // its own.
    m_dateTo->edit()->setAccessibleName(QStringLiteral("Data do"));

    auto* employees = new QGroupBox(box);
    employees->setObjectName(QStringLiteral("filterEmployee"));
    auto* el = new QVBoxLayout(employees);
    m_allEmployees = new QRadioButton(QStringLiteral("Dla wszystkich pracowników"), employees);
    m_allEmployees->setObjectName(QStringLiteral("filterEmployeeAll"));
    m_chosenEmployee = new QRadioButton(QStringLiteral("Dla wskazanego"), employees);
    m_chosenEmployee->setObjectName(QStringLiteral("filterEmployeeChosen"));
    // Radio buttons exclude each other within one parent. The separate group box keeps this pair
    // independent of the element pair beside the tree.
    m_allEmployees->setChecked(true);
    m_employee = new TEmployeeLookup(employees);
    m_employee->setObjectName(QStringLiteral("filterSelectEmployee"));
    m_employee->setToolTip(
        QStringLiteral("Wskaż pracownika, który jest odpowiedzialny za wykonanie zadania"));
    m_employee->setAccessibleName(m_chosenEmployee->text());
    m_employee->setFill([this] { fillEmployees(); });
    // Picking somebody in the lookup switches the option to the chosen employee, so the user need
    // not press the radio button as well.
    connect(m_employee, &TEmployeeLookup::picking, this, [this] { m_chosenEmployee->setChecked(true); });
    el->addWidget(m_allEmployees);
    auto* chosenRow = new QHBoxLayout;
    chosenRow->addWidget(m_chosenEmployee);
    chosenRow->addWidget(m_employee, 1);
    el->addLayout(chosenRow);
    g->addWidget(employees, 1, 0, 1, 2);

    m_teams = new QComboBox(box);
    m_teams->setObjectName(QStringLiteral("filterTeams"));
    g->addWidget(buddyLabel(QStringLiteral("Wskaż zespół"), m_teams, box), 2, 0);
    g->addWidget(m_teams, 2, 1);
    g->setColumnStretch(1, 1);
    return box;
}

QWidget* TfReportsPage::buildTreeSide()
{
    auto* side = new QWidget(this);
    auto* l = new QVBoxLayout(side);
    l->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(side);
    group->setObjectName(QStringLiteral("filterProjectTree"));
    auto* gl = new QVBoxLayout(group);
    m_allElements = new QRadioButton(QStringLiteral("Dla wszystkich elementrów"), group);
    m_allElements->setObjectName(QStringLiteral("filterProjectTreeAll"));
    m_chosenElement = new QRadioButton(QStringLiteral("Dla wskazanego na drzewie poniżej"), group);
    m_chosenElement->setObjectName(QStringLiteral("filterProjectTreeChosen"));
    m_allElements->setChecked(true);
    gl->addWidget(m_allElements);
    gl->addWidget(m_chosenElement);
    l->addWidget(group);
    if (m_tree) {
        // the report tree was waiting in the page's place; it moves into this layout
        if (QWidget* place = m_tree->parentWidget(); place && place->layout())
            place->layout()->removeWidget(m_tree);
        // setParent hides a widget, hence the show() after it; without that the tree would stay
        // invisible on the page.
        m_tree->setParent(side);
        l->addWidget(m_tree, 1);
        m_tree->show();
        m_treeMenu = new QMenu(m_tree);
        m_treeMenu->setObjectName(QStringLiteral("TreeSelectMenu"));
        auto* search = new QAction(QStringLiteral("Szukaj ..."), m_tree->view());
        search->setObjectName(QStringLiteral("SzukajRaporty1"));
        search->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
        // Ctrl+F works while the focus is in the tree view. The action must be added to the view
        // itself for this, as the context is judged by the widgets that hold the action.
        search->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_tree->view()->addAction(search);
        m_treeMenu->addAction(search);
        connect(search, &QAction::triggered, this, &TfReportsPage::searchTreeWanted);
        // a click on the node already selected chooses it as well
        connect(m_tree->view(), &QAbstractItemView::clicked, this, [this] { elementChosen(); });
        // popup() takes a global position, so the signal has to deliver one.
        connect(m_tree, &TfProjectTreePanel::contextMenuWanted, this,
                [this](const QPoint& pos) { m_treeMenu->popup(pos); });
    }
    return side;
}

void TfReportsPage::elementChosen()
{
    // A rebuild of the tree can move its selection. With the flag set, such a move does not turn
    // "all elements" into "chosen element" and narrow the report.
    if (!m_keepingSelection)
        m_chosenElement->setChecked(true);
}

void TfReportsPage::Defaults()
{
    // Just the tab is reset; the dates, options and check boxes keep what the user set.
    m_tabs->setCurrentIndex(kTabTerms);
}

void TfReportsPage::ClearOrderNumber()
{
    m_orderNumber->setEditText(QString());
}

void TfReportsPage::ReloadLookups()
{
    // Marking costs nothing, so opening the page stays quick even with a long employee list. The
    // teams box is a plain combo box with no such hook and is filled right away.
    m_employee->MarkStale();
    fillTeams();
    fillOrderNumbers();
}

void TfReportsPage::fillEmployees()
{
    // Taken before clear(), which would lose it. The key is remembered and not the row, because
    // the person may stand elsewhere in the new list.
    const QVariant chosen = m_employee->currentData();
    m_employee->clear();
    if (!m_db)
        return;
    TDataSet* ds = m_db->dataSet(QStringLiteral("DBFAllEmployees"));
    // the whole list, whatever another page narrowed it to
    if (!ds || ds->SQLText().trimmed().isEmpty() || !m_db->OpenList(ds, 9001))
        return;
    const int key = ds->FieldIndex(QStringLiteral("IDEMPLOYEE"));
    const int name = ds->FieldIndex(QStringLiteral("NAME_O"));
    // one insertion for the whole list: a large office has a hundred thousand people
    QList<QStandardItem*> items;
    items.reserve(ds->RecordCount());
    for (int r = 0; r < ds->RecordCount(); ++r) {
        auto* item = new QStandardItem(ds->value(r, name).toString());
        item->setData(ds->value(r, key).toString(), Qt::UserRole);
        items.append(item);
    }
    // appendRows hands the items over to the model, which owns them from then on.
    if (auto* model = qobject_cast<QStandardItemModel*>(m_employee->model()))
        model->invisibleRootItem()->appendRows(items);
    // Filling an empty combo box makes its first row current, so -1 has to be set explicitly when
    // nobody was chosen. findData also gives -1 when the chosen person is no longer listed.
    m_employee->setCurrentIndex(chosen.isValid() ? m_employee->findData(chosen) : -1);
}

void TfReportsPage::fillTeams()
{
    const QVariant chosen = m_teams->currentData();
    m_teams->clear();
    if (!m_db || !m_db->Connected())
        return;
    QList<QPair<int, QString>> teams;
    RunUnitOfWork(*m_db, TUnitRole::AdHoc, kTeamsCode, [&](TUnit& u) {
        // Emptied inside the unit, so that running the lambda again does not list the teams twice.
        teams.clear();
        TDbStatement& q = u.execute(QStringLiteral("SELECT IDDICTIONARY, DESCRIPTION FROM DICTIONARY "
                                                   "WHERE IDTYPE=:IDTYPE ORDER BY ") +
                                        DictionaryOrder(),
                                    {{QStringLiteral("IDTYPE"), QStringLiteral("USRGR")}});
        while (q.fetch())
            teams.append({q.value(0).toInt(), q.value(1).toString()});
    });
    for (const auto& [key, name] : teams)
        m_teams->addItem(name, key);
    // Without this the first team would become current by itself, and input() would send it as a
    // filter the user did not choose.
    m_teams->setCurrentIndex(chosen.isValid() ? m_teams->findData(chosen) : -1);
}

void TfReportsPage::fillOrderNumbers()
{
    // Clearing and refilling the editable box overwrites its text, so the text is saved here and
    // put back at the end, even if it matches none of the numbers.
    const QString typed = m_orderNumber->currentText();
    QStringList numbers;
    if (m_db && m_db->Connected())
        m_db->FillOrderNumbers(&numbers);
    m_orderNumber->clear();
    m_orderNumber->addItems(numbers);
    m_orderNumber->setEditText(typed);
}

TReportsPageInput TfReportsPage::input() const
{
    TReportsPageInput in;
    in.dateFrom = m_dateFrom->dateCode();
    in.dateTo = m_dateTo->dateCode();
    in.chosenEmployeeOption = m_chosenEmployee->isChecked();
    // The key is passed on even while "all employees" is selected; chosenEmployeeOption tells the
    // two cases apart. The tree node below is handled the same way.
    if (m_employee->currentIndex() >= 0)
        in.employee = m_employee->currentData().toString();
    in.chosenElementOption = m_chosenElement->isChecked();
    if (m_tree) {
        if (const TTreeNode* n = m_tree->currentNodeData()) {
            in.elementKey = n->data.key;
            in.elementLevel = n->data.level;
        }
    }
    if (m_teams->currentIndex() >= 0) {
        in.team = m_teams->currentData().toInt();
        in.teamName = m_teams->currentText();
    }
    in.orderNumber = m_orderNumber->currentText();
    // The positions follow kSchedulerBoxes and kDetailsBoxes, so reordering those tables would
    // change the meaning of these flags.
    for (int i = 0; i < 6; ++i)
        in.scheduler[size_t(i)] = m_scheduler[i]->isChecked();
    for (int i = 0; i < 5; ++i)
        in.details[size_t(i)] = m_details[i]->isChecked();
    return in;
}

TReportOutcome TfReportsPage::RunReport(TReportKind kind)
{
    // Until setGenerator is called a press produces no report and gives Failed. The filters are
    // read at the moment of the press.
    if (!m_generator)
        return TReportOutcome::Failed;
    return m_generator->Generate(kind, input());
}
