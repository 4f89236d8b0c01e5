/*
 * Shows the schedule terms of all projects, task groups and tasks in a grid, together with the
 * page that edits their filter. The page holds no data of its own: TGlobalSchedule reads, sorts
 * and changes the list, and the grid model and the cursor both look at that one dataset. View,
 * Edit and DeleteCurrent all go through run(), which works out the user's right for the term's own
 * element first. After each action, sort or filter the grid is moved to the dataset's current row
 * again.
 */
#include "GlobalSchedulePage.h"

#include "BottomEditPanel.h"
#include "DataBase.h"
#include "GridColumnsModel.h"
#include "GridWidgets.h"
#include "ListGridLink.h"
#include "TablePageDispatcher.h"
#include "TfBiblioteka.h"
#include "TfFilters.h"
#include "UserRightsFactory.h"
#include "ui/DateFields.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// The filter page is added and later shown under this one name, so both calls must use it.
const QString kPage = QStringLiteral("globalTermsFilter");

QLabel* buddyLabel(const QString& text, QWidget* field, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(field);
    return l;
}
} // namespace

// ---------------------------------------------------------------- filter page

TGlobalTermsFilterPage::TGlobalTermsFilterPage(TmyDataBase* db, QWidget* parent) : QWidget(parent), m_db(db)
{
    m_hide = new QCheckBox(QStringLiteral("Ukryj terminy nieaktywne"), this);
    m_hide->setObjectName(QStringLiteral("globalTermsHideInactive"));
    m_from = new TDateField(QStringLiteral("fGlobalTermFrom"), this);
    m_to = new TDateField(QStringLiteral("fGlobalTermTo"), this);
    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("fGlobalTermLevel"));
    // The order of the entries is a rule: input() passes the index on unchanged as the filter's
    // level, so 0 must stay all, 1 projects, 2 task groups and 3 tasks. This is one more than the
    // ASSIGNEDTO value of the same level.
    m_level->addItems({QStringLiteral("Wszystkie"), QStringLiteral("Tylko projekty"),
                       QStringLiteral("Tylko grupy zadań"), QStringLiteral("Tylko zadania")});
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("fGlobalTermType"));
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("SBClearGlobalTermType"));
    m_clear->setText(QStringLiteral("X"));
    m_clear->setToolTip(QStringLiteral("Nie wskazuj żadnego rodzaju"));
    m_clear->setAccessibleName(m_clear->toolTip());
    // Index -1 leaves no entry chosen, which input() reports as type -1, a filter that is not set.
    connect(m_clear, &QToolButton::clicked, m_type, [this] { m_type->setCurrentIndex(-1); });
    auto* g = new QGridLayout(this);
    g->addWidget(m_hide, 0, 0, 1, 2);
    g->addWidget(buddyLabel(QStringLiteral("Od"), m_from->edit(), this), 1, 0);
    g->addWidget(m_from, 1, 1);
    g->addWidget(buddyLabel(QStringLiteral("Do"), m_to->edit(), this), 2, 0);
    g->addWidget(m_to, 2, 1);
    g->addWidget(buddyLabel(QStringLiteral("Pokaż terminy przypisane do:"), m_level, this), 3, 0);
    g->addWidget(m_level, 3, 1);
    g->addWidget(buddyLabel(QStringLiteral("Rodzaj terminu"), m_type, this), 4, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(m_type, 1);
    row->addWidget(m_clear);
    g->addLayout(row, 4, 1);
    g->setRowStretch(5, 1);
}

void TGlobalTermsFilterPage::Preset(const TGlobalTermsFilter& f)
{
    // The dictionary is re-read before the combo is filled below, so the choice offers the present
    // term types.
    m_db->OpenList(m_db->dictionaryList(QStringLiteral("TERMT")), 36);
    m_hide->setChecked(f.hideInactive);
    m_from->setDateCode(f.dateFrom);
    m_to->setDateCode(f.dateTo);
    m_level->setCurrentIndex(f.level);
    FillDictionaryLookup(m_type, m_db, QStringLiteral("TERMT"), f.termType);
}

TGlobalTermsFilterInput TGlobalTermsFilterPage::input() const
{
    TGlobalTermsFilterInput in;
    in.hideInactive = m_hide->isChecked();
    in.dateFrom = m_from->text();
    in.dateTo = m_to->text();
    in.level = m_level->currentIndex();
    // With nothing chosen there is no item data, and toInt() would turn that into 0, which the
    // filter takes for a type that is set. Hence the explicit -1.
    in.termType = m_type->currentIndex() < 0 ? -1 : m_type->currentData().toInt();
    return in;
}

// ---------------------------------------------------------------- page

TGlobalSchedulePage::TGlobalSchedulePage(TmyDataBase* db, TUserRightsFactory* rights,
                                         TTablePageDispatcher* dispatcher, TfFilters* filters,
                                         QWidget* parent)
    : QWidget(parent), m_db(db), m_rights(rights), m_schedule(*db), m_cursor(m_schedule.list()),
      m_filters(filters)
{
    // The cursor and the grid model both take m_schedule.list() once, during construction, so the
    // schedule's lists must be registered with the data module before a page is created.
    setObjectName(QStringLiteral("globalSchedulePage"));
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("globalSchedulerGrid"));
    m_model =
        new TGridColumnsModel(m_schedule.list(),
                              {{QStringLiteral("DONE"), QStringLiteral("Akt.")},
                               {QStringLiteral("TERMDATE"), QStringLiteral("Data")},
                               {QStringLiteral("TERMTYPE"), QStringLiteral("Rodzaj terminu")},
                               {QStringLiteral("ASSIGNEDTO"), QStringLiteral("Dotyczy")},
                               {QStringLiteral("PNAME"), QStringLiteral("Nazwa elementu, którego dotyczy:")},
                               {QStringLiteral("SNAME"), QStringLiteral("Nazwa terminu")}},
                              this);
    m_model->setTitleForegrounds(QColor(Qt::black), QColor(Qt::white), QColor(Qt::darkGray));
    m_model->setSortColumn(m_schedule.sortField());
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // One width for each column of the model above, in the same order. A column added there needs
    // a width here and a higher limit in the loop.
    const int widths[] = {40, 80, 140, 90, 300, 250};
    for (int i = 0; i < 6; ++i)
        m_grid->setColumnWidth(i, widths[i]);
    SetupListGrid(m_grid, 5);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TGlobalSchedulePage::globalSchedulerGridTitleClick);
    m_link = new TListGridLink(m_grid, &m_cursor);
    // The popup menu sends its commands through the dispatcher, so without one the grid gets no
    // menu.
    if (dispatcher)
        AttachTablePageGrid(m_grid, CreatePopupMenu1(this, dispatcher), dispatcher);

    // Created as a child of the filter window, which therefore deletes it; this page only keeps
    // the pointer. The window must not be null.
    m_filterPage = new TGlobalTermsFilterPage(db, m_filters);
    m_filters->addPage(kPage, m_filterPage);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

// Until an editor is set, run() ignores every command. The callback is handed on to RunOnCurrent
// each time, so whatever it captures must live as long as this page is used.
void TGlobalSchedulePage::setTermEditor(TRecordDialog* editor, std::function<void()> reloadNodeList)
{
    m_editor = editor;
    m_reloadNodeList = std::move(reloadNodeList);
}

// Only stores the choice and redraws nothing, so it is best set before OpenPage reads the list.
void TGlobalSchedulePage::setFullNames(bool on)
{
    m_schedule.setFullNames(on);
}

// This is the page's share of the decision only; MayEdit combines it with the rights on the term's
// own element. Without a rights object the answer is no.
bool TGlobalSchedulePage::pageRight() const
{
    return m_rights && (m_rights->IsAdminOrManager() || m_rights->IsAllowed(TGlobalSwitch::AllowScheduler));
}

TBarLayout TGlobalSchedulePage::barLayout() const
{
    TBarLayout l = TBarLayout::ForPage(pageKey(), pageRight());
    l.filterActive = filterActive();
    return l;
}

QAbstractItemModel* TGlobalSchedulePage::gridModel()
{
    return m_model;
}

void TGlobalSchedulePage::showCurrentRow()
{
    m_link->showCurrentRow();
}

void TGlobalSchedulePage::OpenPage()
{
    Refresh();
    m_grid->setFocus();
}

// The title mark is set again after the read, so it shows the sort the list really has, also when
// that was changed elsewhere.
void TGlobalSchedulePage::Refresh()
{
    m_schedule.Refresh();
    m_model->setSortColumn(m_schedule.sortField());
    showCurrentRow();
}

void TGlobalSchedulePage::globalSchedulerGridTitleClick(int column)
{
    const QString field = m_model->fieldOf(column);
    // A click on a column with no field behind it changes nothing.
    if (field.isEmpty())
        return;
    m_schedule.SortByTitle(field);
    m_model->setSortColumn(m_schedule.sortField());
    showCurrentRow();
}

void TGlobalSchedulePage::run(TTermAction action)
{
    if (!m_editor || m_cursor.IsEmpty())
        return;
    // Evaluated after the check for an empty list, because CurrentNode describes the row under the
    // cursor. A missing right does not stop the call: RunOnCurrent gets the answer along with the
    // action, so a term can still be passed on for viewing.
    const bool may = m_rights && TGlobalSchedule::MayEdit(*m_rights, m_schedule.CurrentNode(), pageRight());
    m_schedule.RunOnCurrent(action, *m_editor, may, m_reloadNodeList);
    showCurrentRow();
}

void TGlobalSchedulePage::View()
{
    run(TTermAction::View);
}

void TGlobalSchedulePage::Edit()
{
    run(TTermAction::Edit);
}

void TGlobalSchedulePage::DeleteCurrent()
{
    run(TTermAction::Delete);
}

bool TGlobalSchedulePage::DeleteAllowed()
{
    // the term's own element decides, not the element the tree has selected
    return m_rights && TGlobalSchedule::MayEdit(*m_rights, m_schedule.CurrentNode(), pageRight());
}

void TGlobalSchedulePage::Filter()
{
    // The controls are set from the filter in force before the window opens. Since whatever they
    // hold afterwards becomes the new filter, skipping this would replace it with leftovers from
    // the last time.
    m_filterPage->Preset(m_schedule.filter());
    m_filters->ShowPage(kPage);
    // no cancel: the controls as the dialog leaves them are the filter
    m_schedule.setFilter(GlobalTermsFilterFrom(m_filterPage->input()));
    // The filter only changes what the next read returns, so the list is read again at once.
    Refresh();
}

bool TGlobalSchedulePage::filterActive() const
{
    return m_schedule.filter().active();
}
