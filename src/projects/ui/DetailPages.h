#pragma once
// The three detail tabs of the "Zadania" page ("Projekt", "Grupa zadań", "Zadanie")
// and the empty introduction tab. They fill their fields from the logic's records
// and read them back; the changed-details marker says which tab holds unsaved edits.
#include "ProjectDetails.h"
#include "ui/DateFields.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TmyDataBase;

class TfProjectDetailPages : public QObject
{
    Q_OBJECT
public:
    enum Marker { NoChange = 0, ProjectChanged = 1, GroupChanged = 2, TaskChanged = 3 };

    TfProjectDetailPages(TmyDataBase& db, QTabWidget* tabs);

    QWidget* introTab() const { return m_intro; }
    QWidget* projectTab() const { return m_project; }
    QWidget* groupTab() const { return m_group; }
    QWidget* taskTab() const { return m_task; }

    int marker() const { return m_marker; }
    void clearMarker() { m_marker = NoChange; }

    // Fill a tab (Loaded), or report that the element is gone (Missing).
    TLoadResult LoadProjectDetails(int key);
    TLoadResult LoadGroupDetails(int key);
    TLoadResult LoadTaskDetails(int key);
    // What the fields hold now.
    TProjectDetails projectDetails() const;
    TGroupDetails groupDetails() const;
    TTaskDetails taskDetails() const;
    // What each tab was filled with: a save compares the row with it.
    const TProjectDetails& loadedProject() const { return m_loadedProject; }
    const TGroupDetails& loadedGroup() const { return m_loadedGroup; }
    const TTaskDetails& loadedTask() const { return m_loadedTask; }
    QString loadedEmployee() const { return m_loadedTask.employee; }
    // Empties the fields of a level's tab (0 project, 1 group, 2 task), unmarked:
    // what a failed load leaves must never be saved onto another element.
    void clearFields(int level);
    // The employee's name as the list shows it ("surname name"), " " for nobody.
    QString employeeName(const QString& key) const;

    // Status and employee fields follow the program-wide switches.
    void setFieldRights(bool statusEditable, bool employeeEditable);
    bool statusEditable() const;
    bool employeeEditable() const;
    void reloadLists();
    // The statuses only: the employees' list is read when a task's tab loads.
    void reloadStatusList();

    // fields by their names
    QLineEdit *projNAME, *mtaskNAME, *taskNAME, *mtaskProject, *taskProject, *taskGroup;
    TDateField *projSTARTDATE, *projENDDATE, *projDEATHLINE, *taskSTARTNOTIFY, *taskFINISHNOTIFY,
        *taskDEATHLINE;
    QComboBox *projSTATUS, *mtaskSTATUS, *taskSTATUS, *taskIDEMPLOYEE;
    QPlainTextEdit *projDESCRIPTION, *mtaskDESCRIPTION, *taskDESCRIPTION;
    QPushButton* taskNoEmployee;

signals:
    void saveWanted();   // Enter in a single-line field or a closed list
    void cancelWanted(); // Escape in any detail field

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* field, int marker);
    void setStatus(QComboBox* box, int status);
    static int statusOf(const QComboBox* box);

    TmyDataBase& m_db;
    QWidget* m_intro;
    QWidget* m_project;
    QWidget* m_group;
    QWidget* m_task;
    void setDescription(QPlainTextEdit* e, const QString& text);
    int m_marker = NoChange;
    bool m_loading = false;
    TProjectDetails m_loadedProject;
    TGroupDetails m_loadedGroup;
    TTaskDetails m_loadedTask;
    QHash<QObject*, int> m_fieldMarker;
};
