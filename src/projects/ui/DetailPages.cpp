/*
 * Builds the introduction, project, group and task tabs and carries records between the database
 * functions and the fields. A load fills the fields, keeps a copy of the record and resets the
 * marker; the details getters later build a fresh record from the fields, so a caller can compare
 * the two. User edits set the shared marker through the connections made in watch, while m_loading
 * keeps text set by code from doing so. An event filter on the same fields turns Enter and Escape
 * into signals, and the saving itself is left to the receiver. The lists need an open connection
 * and must be filled before a load can select anything in them.
 */
#include "DetailPages.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "ProjectIcons.h"
#include "ui/TextLimits.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// The descriptions' column (DMEMO) holds 1,000 characters.
constexpr int kDescriptionLength = 1000;

QPlainTextEdit* description(const char* name, QWidget* parent)
{
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Tab moves on to the next field instead of putting a tab character into the text.
    e->setTabChangesFocus(true);
    // QPlainTextEdit has no maximum length property, unlike QLineEdit, so the limit comes from a
    // helper.
    LimitPlainTextLength(e, kDescriptionLength);
    return e;
}
QComboBox* list(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}
// The length limit is set on editable lines only. QLineEdit also cuts text set by code to its
// maximum, so a limit on a read-only line could shorten the name it displays.
QLineEdit* line(const char* name, QWidget* parent, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (readOnly)
        e->setReadOnly(true);
    else
        e->setMaxLength(200);
    return e;
}
void formStyle(QFormLayout* f)
{
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Lets a long caption, such as the one for the responsible employee, stand above its field
    // instead of squeezing it.
    f->setRowWrapPolicy(QFormLayout::WrapLongRows);
}
// A form row whose label is the buddy of its field.
void row(QFormLayout* f, const QString& caption, QWidget* field, QWidget* focus = nullptr)
{
    // A field made of several widgets passes the inner one as focus, because the container is not
    // where the user types. Date fields pass their edit and the employee row passes its list.
    auto* label = new QLabel(caption, field->parentWidget());
    label->setBuddy(focus ? focus : field);
    f->addRow(label, field);
}
} // namespace

// The pages and this object are children of the tab widget and are deleted with it. The database
// is held by reference and must outlive them. The order matters: all fields are created first,
// then watched, and the lists are filled last.
TfProjectDetailPages::TfProjectDetailPages(TmyDataBase& db, QTabWidget* tabs) : QObject(tabs), m_db(db)
{
    m_intro = new QWidget(tabs);
    m_intro->setObjectName(QStringLiteral("tabWstep"));
    auto* il = new QVBoxLayout(m_intro);
    auto* hint = new QLabel(QStringLiteral("Wskaż element drzewa projektów po lewej stronie."), m_intro);
    hint->setAlignment(Qt::AlignCenter);
    il->addWidget(hint);

    // Projekt
    m_project = new QWidget(tabs);
    m_project->setObjectName(QStringLiteral("tabProjekt"));
    auto* pf = new QFormLayout(m_project);
    formStyle(pf);
    projNAME = line("projNAME", m_project);
    projSTARTDATE = new TDateField(QStringLiteral("projSTARTDATE"), m_project);
    projENDDATE = new TDateField(QStringLiteral("projENDDATE"), m_project);
    projDEATHLINE = new TDateField(QStringLiteral("projDEATHLINE"), m_project);
    projSTATUS = list("projSTATUS", m_project);
    projDESCRIPTION = description("projDESCRIPTION", m_project);
    row(pf, QStringLiteral("Nazwa projektu"), projNAME);
    row(pf, QStringLiteral("Data rozpoczęcia"), projSTARTDATE, projSTARTDATE->edit());
    row(pf, QStringLiteral("Data zakończenia"), projENDDATE, projENDDATE->edit());
    row(pf, QStringLiteral("Termin wykonania"), projDEATHLINE, projDEATHLINE->edit());
    row(pf, QStringLiteral("Status projektu"), projSTATUS);
    row(pf, QStringLiteral("Opis projektu"), projDESCRIPTION);

    // Grupa zadań
    m_group = new QWidget(tabs);
    m_group->setObjectName(QStringLiteral("tabGrupa"));
    auto* gf = new QFormLayout(m_group);
    formStyle(gf);
    mtaskProject = line("mtaskProject", m_group, true);
    mtaskNAME = line("mtaskNAME", m_group);
    mtaskSTATUS = list("mtaskSTATUS", m_group);
    mtaskDESCRIPTION = description("mtaskDESCRIPTION", m_group);
    row(gf, QStringLiteral("Projekt"), mtaskProject);
    row(gf, QStringLiteral("Nazwa grupy zadań"), mtaskNAME);
    row(gf, QStringLiteral("Status grupy zadań"), mtaskSTATUS);
    row(gf, QStringLiteral("Opis grupy zadań"), mtaskDESCRIPTION);

    // Zadanie
    m_task = new QWidget(tabs);
    m_task->setObjectName(QStringLiteral("tabZadanie"));
    auto* tf = new QFormLayout(m_task);
    formStyle(tf);
    taskProject = line("taskProject", m_task, true);
    taskGroup = line("taskGroup", m_task, true);
    taskNAME = line("taskNAME", m_task);
    taskSTARTNOTIFY = new TDateField(QStringLiteral("taskSTARTNOTIFY"), m_task);
    taskFINISHNOTIFY = new TDateField(QStringLiteral("taskFINISHNOTIFY"), m_task);
    taskDEATHLINE = new TDateField(QStringLiteral("taskDEATHLINE"), m_task);
    taskSTATUS = list("taskSTATUS", m_task);
    taskIDEMPLOYEE = list("taskIDEMPLOYEE", m_task);
    taskNoEmployee = new QPushButton(QStringLiteral("X"), m_task);
    taskNoEmployee->setObjectName(QStringLiteral("bNieprzypisuj"));
    taskNoEmployee->setToolTip(QStringLiteral("Nie przypisuj żadnego pracownika"));
    taskNoEmployee->setAccessibleName(QStringLiteral("Nie przypisuj żadnego pracownika"));
    taskNoEmployee->setMaximumWidth(30);
    // A form row takes one field widget, so the list and its clearing button are wrapped in a
    // container. The container is a child of the page, which row relies on when it takes the
    // field's parent for the label.
    auto* employeeRow = new QWidget(m_task);
    auto* el = new QHBoxLayout(employeeRow);
    el->setContentsMargins(0, 0, 0, 0);
    taskIDEMPLOYEE->setParent(employeeRow);
    taskNoEmployee->setParent(employeeRow);
    // The stretch of 1 gives the spare width to the list and leaves the button narrow.
    el->addWidget(taskIDEMPLOYEE, 1);
    el->addWidget(taskNoEmployee);
    taskDESCRIPTION = description("taskDESCRIPTION", m_task);
    row(tf, QStringLiteral("Projekt"), taskProject);
    row(tf, QStringLiteral("Grupa zadań"), taskGroup);
    row(tf, QStringLiteral("Nazwa zadania"), taskNAME);
    row(tf, QStringLiteral("Data rozpoczęcia"), taskSTARTNOTIFY, taskSTARTNOTIFY->edit());
    row(tf, QStringLiteral("Data zakończenia"), taskFINISHNOTIFY, taskFINISHNOTIFY->edit());
    row(tf, QStringLiteral("Termin wykonania"), taskDEATHLINE, taskDEATHLINE->edit());
    row(tf, QStringLiteral("Status zadania"), taskSTATUS);
    row(tf, QStringLiteral("Wskaż pracownika, który jest odpowiedzialny za wykonanie zadania"), employeeRow,
        taskIDEMPLOYEE);
    row(tf, QStringLiteral("Opis zadania"), taskDESCRIPTION);

    tabs->addTab(m_intro, QStringLiteral("Wstęp"));
    tabs->addTab(m_project, QStringLiteral("Projekt"));
    tabs->addTab(m_group, QStringLiteral("Grupa zadań"));
    tabs->addTab(m_task, QStringLiteral("Zadanie"));

    // For dates the inner edit is watched, as watch connects only to combo boxes, line edits and
    // plain text edits. Read-only lines are left out because they cannot hold changes.
    for (QWidget* w : QList<QWidget*>{projNAME, projSTARTDATE->edit(), projENDDATE->edit(),
                                      projDEATHLINE->edit(), projSTATUS, projDESCRIPTION})
        watch(w, ProjectChanged);
    for (QWidget* w : QList<QWidget*>{mtaskNAME, mtaskSTATUS, mtaskDESCRIPTION})
        watch(w, GroupChanged);
    for (QWidget* w : QList<QWidget*>{taskNAME, taskSTARTNOTIFY->edit(), taskFINISHNOTIFY->edit(),
                                      taskDEATHLINE->edit(), taskSTATUS, taskIDEMPLOYEE, taskDESCRIPTION})
        watch(w, TaskChanged);
    // A date that is picked rather than typed does not come through textEdited, so it marks the
    // tab by its own signal. The capture m = m copies the value, since C++17 does not let a lambda
    // capture a structured binding directly.
    for (auto [field, m] : {std::pair{projSTARTDATE, ProjectChanged},
                            {projENDDATE, ProjectChanged},
                            {projDEATHLINE, ProjectChanged},
                            {taskSTARTNOTIFY, TaskChanged},
                            {taskFINISHNOTIFY, TaskChanged},
                            {taskDEATHLINE, TaskChanged}})
        connect(field, &TDateField::picked, this, [this, m = m] { m_marker = m; });
    connect(taskNoEmployee, &QPushButton::clicked, this, [this] {
        // Selecting by code does not emit activated, so the marker has to be set by hand on the
        // next line.
        taskIDEMPLOYEE->setCurrentIndex(-1);
        m_marker = TaskChanged;
    });
    reloadLists();
}

// Ties a field to its tab's marker and puts it under the event filter, which handles keys only for
// objects in m_fieldMarker. The signals for lists and lines, activated and textEdited, come from
// the user alone, so a load can fill those fields without marking the tab.
void TfProjectDetailPages::watch(QWidget* field, int marker)
{
    m_fieldMarker.insert(field, marker);
    field->installEventFilter(this);
    // Only an edit that changes the text or the choice marks the tab: moving through
    // the fields with Tab or copying with Ctrl+C does not.
    if (auto* c = qobject_cast<QComboBox*>(field))
        connect(c, &QComboBox::activated, this, [this, marker] { m_marker = marker; });
    else if (auto* e = qobject_cast<QLineEdit*>(field))
        connect(e, &QLineEdit::textEdited, this, [this, marker] { m_marker = marker; });
    else if (auto* m = qobject_cast<QPlainTextEdit*>(field))
        connect(m, &QPlainTextEdit::textChanged, this, [this, marker] {
            // Unlike textEdited, textChanged also fires for setPlainText and clear, so the flag
            // has to hold it back while code fills the field.
            if (!m_loading)
                m_marker = marker;
        });
}

// Returning true stops the key here, so neither the field nor a parent window acts on it as well.
bool TfProjectDetailPages::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_fieldMarker.contains(watched)) {
        auto* k = static_cast<QKeyEvent*>(event);
        // In a description Enter has to start a new line, so it is passed on; Escape is still
        // taken.
        const bool multiLine = qobject_cast<QPlainTextEdit*>(watched) != nullptr;
        if (k->key() == Qt::Key_Escape) {
            emit cancelWanted();
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !multiLine) {
            auto* c = qobject_cast<QComboBox*>(watched);
            // While the drop-down is open, Enter belongs to choosing an entry and must not start a
            // save.
            if (!c || !c->view()->isVisible()) {
                emit saveWanted();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void TfProjectDetailPages::reloadLists()
{
    if (!m_db.Connected())
        return; // built before the connection; filled again after the login
    reloadStatusList();
    // The key is kept, not the row, because the new list may be ordered differently. If the
    // employee is no longer listed, findData gives -1 and the box ends up without a selection.
    const QString current = taskIDEMPLOYEE->currentData().toString();
    taskIDEMPLOYEE->clear();
    for (const auto& [key, name] : LoadEmployeeChoices(m_db))
        taskIDEMPLOYEE->addItem(name, key);
    taskIDEMPLOYEE->setCurrentIndex(taskIDEMPLOYEE->findData(current));
}

// Each item carries its status number as data; setStatus and statusOf depend on that, not on the
// order of the names.
void TfProjectDetailPages::reloadStatusList()
{
    if (!m_db.Connected())
        return;
    const QList<QPair<int, QString>> statuses = LoadStatusNames(m_db);
    for (QComboBox* c : {projSTATUS, mtaskSTATUS, taskSTATUS}) {
        c->clear();
        for (const auto& [id, name] : statuses)
            c->addItem(name, id);
        SetStatusListIcons(c);
    }
}

// A key that the list does not contain gives the same " " as an empty key, so the result depends
// on the employees having been loaded.
QString TfProjectDetailPages::employeeName(const QString& key) const
{
    const int i = key.isEmpty() ? -1 : taskIDEMPLOYEE->findData(key);
    return i < 0 ? QStringLiteral(" ") : taskIDEMPLOYEE->itemText(i);
}

// A status missing from the list gives index -1, which leaves the box without a selection.
void TfProjectDetailPages::setStatus(QComboBox* box, int status)
{
    box->setCurrentIndex(box->findData(status));
}

// No selection reads as status 1, so a cleared tab yields 1 and not 0.
int TfProjectDetailPages::statusOf(const QComboBox* box)
{
    return box->currentIndex() < 0 ? 1 : box->currentData().toInt();
}

// The flag ends as false whatever it was before, so this must not be called within another stretch
// that relies on m_loading; clearFields clears the descriptions directly.
void TfProjectDetailPages::setDescription(QPlainTextEdit* e, const QString& text)
{
    m_loading = true;
    e->setPlainText(text);
    m_loading = false;
}

// The flag covers the whole switch because clearing a description emits textChanged. The marker is
// reset at the end for any level, even one with no tab.
void TfProjectDetailPages::clearFields(int level)
{
    m_loading = true;
    switch (level) {
    case 0:
        for (QLineEdit* e : {projNAME})
            e->clear();
        for (TDateField* f : {projSTARTDATE, projENDDATE, projDEATHLINE})
            f->setDateCode(0);
        projSTATUS->setCurrentIndex(-1);
        projDESCRIPTION->clear();
        // The kept record is emptied with the fields; otherwise a later comparison would use the
        // element shown before.
        m_loadedProject = TProjectDetails();
        break;
    case 1:
        for (QLineEdit* e : {mtaskProject, mtaskNAME})
            e->clear();
        mtaskSTATUS->setCurrentIndex(-1);
        mtaskDESCRIPTION->clear();
        m_loadedGroup = TGroupDetails();
        break;
    case 2:
        for (QLineEdit* e : {taskProject, taskGroup, taskNAME})
            e->clear();
        for (TDateField* f : {taskSTARTNOTIFY, taskFINISHNOTIFY, taskDEATHLINE})
            f->setDateCode(0);
        taskSTATUS->setCurrentIndex(-1);
        taskIDEMPLOYEE->setCurrentIndex(-1);
        taskDESCRIPTION->clear();
        m_loadedTask = TTaskDetails();
        break;
    default:
        break;
    }
    m_loading = false;
    m_marker = NoChange;
}

// Reads into a local record first, so any result but Loaded leaves the fields, the kept record and
// the marker as they were; emptying the tab is then up to the caller. The leading :: picks the
// free function, as the bare name would find this method.
TLoadResult TfProjectDetailPages::LoadProjectDetails(int key)
{
    TProjectDetails d;
    const TLoadResult r = ::LoadProjectDetails(m_db, key, &d);
    if (r != TLoadResult::Loaded)
        return r;
    projNAME->setText(d.name);
    projSTARTDATE->setDateCode(d.startDate);
    projENDDATE->setDateCode(d.endDate);
    projDEATHLINE->setDateCode(d.deadline);
    setStatus(projSTATUS, d.status);
    setDescription(projDESCRIPTION, d.description);
    m_loadedProject = d;
    // Drops any mark left from earlier edits, so unsaved changes must be dealt with before a load.
    m_marker = NoChange;
    return r;
}

// Works like the project load; the project name only tells the user where the group belongs and is
// not read back.
TLoadResult TfProjectDetailPages::LoadGroupDetails(int key)
{
    TGroupDetails d;
    const TLoadResult r = ::LoadGroupDetails(m_db, key, &d);
    if (r != TLoadResult::Loaded)
        return r;
    mtaskProject->setText(d.projectName);
    mtaskNAME->setText(d.name);
    setStatus(mtaskSTATUS, d.status);
    setDescription(mtaskDESCRIPTION, d.description);
    m_loadedGroup = d;
    m_marker = NoChange;
    return r;
}

TLoadResult TfProjectDetailPages::LoadTaskDetails(int key)
{
    TTaskDetails d;
    const TLoadResult r = ::LoadTaskDetails(m_db, key, &d);
    if (r != TLoadResult::Loaded)
        return r;
    taskProject->setText(d.projectName);
    taskGroup->setText(d.groupName);
    taskNAME->setText(d.name);
    taskSTARTNOTIFY->setDateCode(d.startNotify);
    taskFINISHNOTIFY->setDateCode(d.finishNotify);
    taskDEATHLINE->setDateCode(d.deadline);
    setStatus(taskSTATUS, d.status);
    // An employee missing from the list shows as nobody, though m_loadedTask still holds the key.
    // The list is not refreshed here, so it has to be filled beforehand.
    taskIDEMPLOYEE->setCurrentIndex(d.employee.isEmpty() ? -1 : taskIDEMPLOYEE->findData(d.employee));
    setDescription(taskDESCRIPTION, d.description);
    m_loadedTask = d;
    m_marker = NoChange;
    return r;
}

// Builds a new record from the fields; members without a field keep the defaults of
// TProjectDetails.
TProjectDetails TfProjectDetailPages::projectDetails() const
{
    TProjectDetails d;
    d.name = projNAME->text();
    d.startDate = projSTARTDATE->dateCode();
    d.endDate = projENDDATE->dateCode();
    d.deadline = projDEATHLINE->dateCode();
    d.status = statusOf(projSTATUS);
    d.description = projDESCRIPTION->toPlainText();
    return d;
}

// The project name is shown but not copied, so it keeps its default here and differs from the one
// in loadedGroup.
TGroupDetails TfProjectDetailPages::groupDetails() const
{
    TGroupDetails d;
    d.name = mtaskNAME->text();
    d.status = statusOf(mtaskSTATUS);
    d.description = mtaskDESCRIPTION->toPlainText();
    return d;
}

// As with groups, the project and group names are left out and must not be compared with the
// loaded record.
TTaskDetails TfProjectDetailPages::taskDetails() const
{
    TTaskDetails d;
    d.name = taskNAME->text();
    d.startNotify = taskSTARTNOTIFY->dateCode();
    d.finishNotify = taskFINISHNOTIFY->dateCode();
    d.deadline = taskDEATHLINE->dateCode();
    d.status = statusOf(taskSTATUS);
    // Nobody selected gives an empty key, the same form in which LoadTaskDetails receives an
    // unassigned task.
    d.employee = taskIDEMPLOYEE->currentIndex() < 0 ? QString() : taskIDEMPLOYEE->currentData().toString();
    d.description = taskDESCRIPTION->toPlainText();
    return d;
}

// The rights are stored only as the enabled state of the widgets. The clearing button follows the
// employee list because it changes the same value.
void TfProjectDetailPages::setFieldRights(bool statusEditable, bool employeeEditable)
{
    for (QComboBox* c : {projSTATUS, mtaskSTATUS, taskSTATUS})
        c->setEnabled(statusEditable);
    taskIDEMPLOYEE->setEnabled(employeeEditable);
    taskNoEmployee->setEnabled(employeeEditable);
}

bool TfProjectDetailPages::statusEditable() const
{
    // One box can answer for all three, since setFieldRights switches them together. Qt also
    // reports a widget as disabled while its parent is, so a disabled tab makes this false.
    return projSTATUS->isEnabled();
}

bool TfProjectDetailPages::employeeEditable() const
{
    return taskIDEMPLOYEE->isEnabled();
}
