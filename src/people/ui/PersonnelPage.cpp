/*
 * Shows the personnel list in a grid and carries out the page's commands on it. The column model
 * and the row cursor both work on the list of m_file, so a command changes that list and
 * showCurrentRow then brings the grid to the cursor's row. Add and Edit hand the editor to m_file,
 * which runs the whole operation, while View fills and shows the same editor itself.
 */
#include "PersonnelPage.h"

#include "BottomEditPanel.h"
#include "DataBase.h"
#include "GridWidgets.h"
#include "ListGridLink.h"
#include "TablePageDispatcher.h"
#include "TfOsobowa.h"

#include <QColor>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

// db is dereferenced at once, so it must not be null. A null dispatcher is allowed and leaves the
// grid without the popup menu. m_cursor is built from m_file.list(), which works because the class
// declares m_file before m_cursor.
TPersonnelPage::TPersonnelPage(TmyDataBase* db, TTablePageDispatcher* dispatcher, TfBiblioteka* dictionaries,
                               QWidget* parent)
    : QWidget(parent), m_db(db), m_file(*db), m_cursor(m_file.list())
{
    setObjectName(QStringLiteral("slOsobowa"));
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("osobowaGrid"));
    m_model = new TGridColumnsModel(m_file.list(),
                                    {{QStringLiteral("IDEMPLOYEE"), QStringLiteral("Nr ewid.")},
                                     {QStringLiteral("NAME_O"), QStringLiteral("Nazwisko")},
                                     {QStringLiteral("NIP"), QStringLiteral("NIP")},
                                     {QStringLiteral("UNIT_O"), QStringLiteral("Dział")},
                                     {QStringLiteral("WORKPOS_O"), QStringLiteral("Stanowisko")},
                                     {QStringLiteral("LOCALIZATION_O"), QStringLiteral("Lokalizacja")}},
                                    this);
    m_model->setTitleForegrounds(QColor(Qt::black), QColor(Qt::white), QColor(Qt::darkGray));
    m_model->setSortColumn(m_file.sortColumn());
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 80);
    m_grid->setColumnWidth(1, 200);
    m_grid->setColumnWidth(2, 100);
    m_grid->setColumnWidth(3, 140);
    m_grid->setColumnWidth(4, 140);
    m_grid->setColumnWidth(5, 140);
    SetupListGrid(m_grid, 1);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TPersonnelPage::osobowaGridTitleClick);
    m_link = new TListGridLink(m_grid, &m_cursor);
    if (dispatcher)
        AttachTablePageGrid(m_grid, CreatePopupMenu1(this, dispatcher), dispatcher);

    m_editor = new TfOsobowa(db, dictionaries, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

QAbstractItemModel* TPersonnelPage::gridModel()
{
    return m_model;
}

void TPersonnelPage::showCurrentRow()
{
    m_link->showCurrentRow();
}

void TPersonnelPage::OpenPage()
{
    Refresh();
    m_grid->setFocus();
}

void TPersonnelPage::setDictionaryRight(bool right)
{
    m_editor->setDictionaryRight(right);
}

void TPersonnelPage::Refresh()
{
    m_file.Refresh();
    m_model->setSortColumn(m_file.sortColumn());
    showCurrentRow();
}

void TPersonnelPage::osobowaGridTitleClick(int column)
{
    const QString field = m_model->fieldOf(column);
    // A column without a field cannot be sorted by, so a click on its title changes nothing.
    if (field.isEmpty())
        return;
    m_file.SortByTitle(field);
    // The sort column is read back from m_file instead of taken from the click, so the marked
    // title follows the order the list really has.
    m_model->setSortColumn(m_file.sortColumn());
    showCurrentRow();
}

void TPersonnelPage::View()
{
    if (m_cursor.IsEmpty())
        return;
    m_file.ReloadDictionaries();
    m_editor->Fill(m_file.CurrentRecord());
    // The same editor also serves Add and Edit, so view mode has to be taken off again once exec
    // returns.
    SetViewMode(m_editor, true);
    m_editor->exec();
    SetViewMode(m_editor, false);
    // Comes last, so that the dictionary right decides over whatever the switch of mode did to the
    // controls.
    m_editor->applyDictionaryRight();
}

void TPersonnelPage::Add(bool copy)
{
    m_file.Add(*m_editor, copy);
    showCurrentRow();
}

void TPersonnelPage::Edit()
{
    m_file.Edit(*m_editor);
    showCurrentRow();
}

void TPersonnelPage::DeleteCurrent()
{
    m_file.DeleteCurrent();
    showCurrentRow();
}
