/*
 * Shows one employee's work intervals on one task and lets the user start, stop, correct and
 * delete them. Enter stores the task and fills the employee selector; Refresh then has the list
 * loaded, brings the grid model and the toggle's caption in line with it and selects the dataset's
 * current row. The grid and the dataset share one cursor: selecting a row moves the record number,
 * and editing and deleting work on the current record. While code changes the selector, m_filling
 * keeps its signals from starting a refresh.
 */
#include "WorkTimeTab.h"
#include "DataBase.h"
#include "DataSet.h"
#include "GridWidgets.h"
#include "Messenger.h"
#include "RcpEditor.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace
{
const char* const kColumns[] = {"RCPSTART", "RCPEND"};
const char* const kCaptions[] = {"Data rozpoczęcia", "Data zakończenia"};
} // namespace

// ---------------------------------------------------------------- grid model

TRcpGridModel::TRcpGridModel(TDataSet* ds, QObject* parent) : QAbstractTableModel(parent), m_ds(ds) {}

int TRcpGridModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no children. m_rows is the count last announced to
    // the views, which can differ from the dataset's until sync() runs.
    return parent.isValid() ? 0 : m_rows;
}

int TRcpGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TRcpGridModel::data(const QModelIndex& index, int role) const
{
    // The dataset may be closed or reloaded before sync() runs, so both its state and the
    // announced row count are checked.
    if (role != Qt::DisplayRole || !index.isValid() || !m_ds || !m_ds->Active() || index.row() >= m_rows)
        return {};
    // Columns are found by field name, so their order in the query does not matter; a field that
    // is absent gives an empty cell.
    const int column = m_ds->FieldIndex(QLatin1String(kColumns[index.column()]));
    return column < 0 ? QVariant() : QVariant(m_ds->displayText(index.row(), column));
}

QVariant TRcpGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2)
        return QString::fromUtf8(kCaptions[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TRcpGridModel::sync()
{
    // The old rows are removed and the new ones inserted, with m_rows changed between each begin
    // and end call as Qt requires. Going from 3 records to 5 removes rows 0 to 2 and inserts 0 to
    // 4. The checks for zero are needed because a range ending at -1 is not valid. The removal
    // also drops the grid's current row, so Refresh calls showRow afterwards.
    const int rows = m_ds && m_ds->Active() ? m_ds->RecordCount() : 0;
    if (m_rows > 0) {
        beginRemoveRows({}, 0, m_rows - 1);
        m_rows = 0;
        endRemoveRows();
    }
    if (rows > 0) {
        beginInsertRows({}, 0, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

// ---------------------------------------------------------------- the tab

TWorkTimeTab::TWorkTimeTab(TmyDataBase& db, TUserRightsFactory& rights, QWidget* parent)
    : QWidget(parent), m_db(db), m_work(db, rights)
{
    setObjectName(QStringLiteral("tabCzasPracy"));
    TWorkTime::RegisterLists(db);
    auto* top = new QHBoxLayout;
    m_employee = new QComboBox(this);
    m_employee->setObjectName(QStringLiteral("fEMPLFORRCP"));
    m_employee->setToolTip(QStringLiteral("Pracujący pracownik"));
    m_employee->setMinimumContentsLength(12);
    m_employee->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_startStop = new QPushButton(QStringLiteral("Rozpocznij pracę ..."), this);
    m_startStop->setObjectName(QStringLiteral("rcpStartStop"));
    m_startStop->setToolTip(QStringLiteral("Dodaj nową pozycję"));
    m_edit = new QPushButton(QStringLiteral("Edytuj"), this);
    m_edit->setObjectName(QStringLiteral("rcpEdit"));
    m_delete = new QPushButton(QStringLiteral("Usuń"), this);
    m_delete->setObjectName(QStringLiteral("rcpDelete"));
    // two rows, so that the tab does not widen the detail panel
    top->addWidget(new QLabel(QStringLiteral("Pracujący pracownik"), this));
    top->addWidget(m_employee, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_startStop);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("rcpGrid"));
    m_model = new TRcpGridModel(m_work.list(), this);
    m_grid->setModel(m_model);
    m_grid->setSortingEnabled(false); // no sorting by title
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 160);
    m_grid->setColumnWidth(1, 160);
    SetupListGrid(m_grid);
    // The filter lets Enter open the editor, a key the view would otherwise handle itself.
    m_grid->installEventFilter(this);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);
    main->addWidget(m_grid, 1);
    m_editor = new TfRCP(this);

    connect(m_startStop, &QPushButton::clicked, this, &TWorkTimeTab::rcpStartStopClick);
    connect(m_edit, &QPushButton::clicked, this, &TWorkTimeTab::rcpEditClick);
    connect(m_delete, &QPushButton::clicked, this, &TWorkTimeTab::rcpDeleteClick);
    connect(m_grid, &QTableView::doubleClicked, this, &TWorkTimeTab::rcpEditClick);
    // a choice made with the mouse or the keys refreshes at once; leaving the
    // selector refreshes as well
    connect(m_employee, &QComboBox::currentIndexChanged, this, [this] {
        // Enter and SelectEmployee change the index themselves and refresh once when they are
        // done.
        if (!m_filling)
            Refresh();
    });
    m_employee->installEventFilter(this);
    // Moves the dataset to the row the user selected. When sync() removes the rows, the current
    // index becomes invalid; ignoring it leaves the record number alone for showRow.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                TDataSet* ds = m_work.list();
                if (current.isValid() && ds && ds->Active())
                    ds->SetRecNo(current.row());
            });
}

QString TWorkTimeTab::currentEmployee() const
{
    return m_employee->currentIndex() < 0 ? QString() : m_employee->currentData().toString();
}

void TWorkTimeTab::Enter(int taskKey)
{
    m_task = taskKey;
    // Clearing the box and adding its first item both change the current index; without the flag
    // each would refresh against a half-filled list.
    m_filling = true;
    m_employee->clear();
    if (m_work.LoadEmployees()) {
        TDataSet* ds = m_work.employees();
        for (int i = 0; i < ds->RecordCount(); ++i)
            m_employee->addItem(ds->value(i, QStringLiteral("NAME_O")).toString(),
                                ds->value(i, QStringLiteral("IDEMPLOYEE")).toString().trimmed());
    }
    m_filling = false;
    // With nobody to choose, the buttons are hidden, but Refresh still runs so that the previous
    // task's rows do not stay in the grid.
    const bool anybody = m_employee->count() > 0;
    m_employee->setEnabled(anybody);
    m_startStop->setVisible(anybody);
    m_edit->setVisible(anybody);
    m_delete->setVisible(anybody);
    if (anybody) {
        m_filling = true;
        m_employee->setCurrentIndex(0);
        m_filling = false;
    }
    Refresh();
}

bool TWorkTimeTab::SelectEmployee(const QString& employee)
{
    const int i = m_employee->findData(employee);
    if (i < 0)
        return false;
    // The signal is held back and Refresh called explicitly, so it runs exactly once, even when
    // this employee was already selected and no signal would come.
    m_filling = true;
    m_employee->setCurrentIndex(i);
    m_filling = false;
    Refresh();
    return true;
}

void TWorkTimeTab::ApplyRights(bool startStop, bool editDelete)
{
    m_mayStartStop = startStop;
    m_mayEdit = editDelete;
    // Rights set only the enabled state, while Enter sets visibility. The click slots require
    // both, so neither call undoes the other.
    m_startStop->setEnabled(startStop);
    m_edit->setEnabled(editDelete);
    m_delete->setEnabled(editDelete);
}

void TWorkTimeTab::Refresh()
{
    const QString employee = currentEmployee();
    // Task 0 means that no task was entered: the list is closed and the sync below empties the
    // grid. The sync has to follow the load, as it reads the record count.
    if (m_task != 0)
        m_work.Refresh(m_task, employee);
    else if (TDataSet* ds = m_work.list())
        ds->Close();
    m_model->sync();
    m_startStop->setText(m_work.ToggleCaption());
    showRow();
}

void TWorkTimeTab::showRow()
{
    TDataSet* ds = m_work.list();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    // The record number serves directly as the grid row. Setting the current index comes back
    // through currentRowChanged and sets the same number again, which changes nothing.
    const QModelIndex i = m_model->index(ds->RecNo(), 0);
    m_grid->setCurrentIndex(i);
    m_grid->scrollTo(i);
}

void TWorkTimeTab::rcpStartStopClick()
{
    if (!m_startStop->isEnabled() || !m_startStop->isVisible() || m_task == 0)
        return;
    m_work.Toggle(m_task, currentEmployee());
    Refresh();
}

void TWorkTimeTab::rcpEditClick()
{
    TDataSet* ds = m_work.list();
    // A double click and the Enter key get here without the button, so its state is tested again
    // to keep the rights in force for them too.
    if (!m_edit->isEnabled() || !m_edit->isVisible() || !ds || !ds->Active() || ds->IsEmpty())
        return;
    // The key and the employee are copied before the editor opens, so the checks and the update
    // refer to this interval whatever the selection does meanwhile.
    const int id = ds->FieldByName(QStringLiteral("IDRCP")).toInt();
    const QString employee = currentEmployee();
    m_editor->setFields(RcpFieldsOf({ds->FieldByName(QStringLiteral("DATESTART")).toInt(),
                                     ds->FieldByName(QStringLiteral("TIMESTART")).toInt(),
                                     ds->FieldByName(QStringLiteral("DATEEND")).toInt(),
                                     ds->FieldByName(QStringLiteral("TIMEEND")).toInt()}));
    const QString busy = QStringLiteral("Pracownik ma już rozpoczętą inną pracę. Najpierw ją zakończ.");
    m_editor->extraCheck = [this, id, employee, busy](const TRcpInterval& v) {
        // Only an interval without an end can clash with other work in progress, so a closed one
        // passes at once. A lookup that gives no answer does not refuse here; Update reports the
        // clash again through otherOpen.
        if (!v.isOpen())
            return QString();
        return m_work.HasOtherOpen(employee, id).value_or(false) ? busy : QString();
    };
    m_editor->confirmSave = [this, id, employee](const TRcpInterval& v) {
        return m_work.MaySaveOverlapping(employee, id, v);
    };
    m_editor->exec();
    if (!m_editor->Result())
        return;
    bool otherOpen = false;
    m_work.Update(id, employee, m_editor->value(), &otherOpen);
    if (otherOpen) // opened elsewhere meanwhile
        ShowInfo(QStringLiteral("Uwaga"), busy);
    Refresh();
    // The reload may place the corrected interval on another row, so it is found again by key. If
    // it is no longer in the list, the row chosen by Refresh stays.
    if (ds->Active() && m_db.LocateByNumber(ds, QStringLiteral("IDRCP"), id))
        showRow();
}

void TWorkTimeTab::rcpDeleteClick()
{
    TDataSet* ds = m_work.list();
    if (!m_delete->isEnabled() || !m_delete->isVisible() || !ds || !ds->Active() || ds->IsEmpty())
        return;
    m_work.Delete(ds->FieldByName(QStringLiteral("IDRCP")).toInt());
    Refresh();
}

bool TWorkTimeTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the keypad. Returning true keeps the key
        // from the view.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            rcpEditClick();
            return true;
        }
    }
    // The event is not consumed, so the selector still handles its own loss of focus.
    if (watched == m_employee && event->type() == QEvent::FocusOut && !m_filling)
        Refresh();
    return QWidget::eventFilter(watched, event);
}
