/*
 * Puts the work-time tab among the task tabs and handles the command that jumps to the task an
 * employee is working on. The constructor wires the project page's signals straight to the tab, so
 * task changes and rights reach it without passing through a method here. The command works in two
 * stages: it settles the employee and the task and opens the tasks page, then selects the task and
 * the employee from the event loop.
 */
#include "WorkTimeModule.h"
#include "DataBase.h"
#include "GridStorage.h"
#include "GridWidgets.h"
#include "Messenger.h"
#include "ProjectTreePanel.h"
#include "ProjectsPage.h"
#include "Shell.h"
#include "TfSelectEmployee.h"
#include "UserRightsFactory.h"
#include "WorkTimeTab.h"

#include <QAction>
#include <QTabWidget>
#include <QTimer>

TWorkTimeModule::TWorkTimeModule(TOrganizerContext& ctx, TProjectsPage* projects)
    : QObject(&ctx.shell), m_ctx(ctx), m_projects(projects)
{
    auto* tabs = qobject_cast<QTabWidget*>(ctx.shell.place(QStringLiteral("zadaniaZakladki")));
    m_tab = new TWorkTimeTab(ctx.db, ctx.rights, tabs);
    // right after the task's own tab; the project page shows it for tasks only
    int at = tabs->count();
    // When no "tabZadanie" exists, the count set above stands and the tab goes last; with it at
    // index 0 the new tab gets index 1.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == QLatin1String("tabZadanie"))
            at = i + 1;
    const int index = tabs->insertTab(at, m_tab, QStringLiteral("Czas pracy"));
    tabs->setTabVisible(index, projects && projects->currentLevel() == 2);

    if (projects) {
        connect(projects, &TProjectsPage::workTimeTabShown, m_tab, &TWorkTimeTab::Enter);
        connect(projects, &TProjectsPage::nodeRightsApplied, m_tab,
                [this](const TRecordButtons& b) { m_tab->ApplyRights(b.workStartStop, b.workEditDelete); });
        // The signal reports only later changes, so the rights already in force are applied once
        // by hand.
        m_tab->ApplyRights(projects->recordButtons().workStartStop, projects->recordButtons().workEditDelete);
    }
    if (QAction* a = ctx.shell.action(QStringLiteral("Przejdzdozadania1"))) {
        a->setEnabled(projects != nullptr);
        connect(a, &QAction::triggered, this, &TWorkTimeModule::goToCurrentTaskClick);
    }
    ctx.shell.addHook(TStartHook::RegisterGrids, [this] {
        // The flag keeps a repeated run of the hook from registering the same grid twice.
        if (m_gridRegistered)
            return;
        m_ctx.grids.Register(QStringLiteral("rcpGrid"), GridColumnsOf(m_tab->rcpGrid()));
        m_gridRegistered = true;
    });
}

void TWorkTimeModule::goToCurrentTaskClick()
{
    if (!m_projects || !m_ctx.db.Connected())
        return;
    QString employee = m_ctx.rights.EmployeeKey();
    if (m_ctx.rights.IsAdminOrManager()) {
        TfSelectEmployee picker(&m_ctx.db, m_ctx.window);
        if (!picker.Choose(&employee) || employee.trimmed().isEmpty())
            return; // nothing chosen: the command ends silently
        // Enter stores the selector's keys trimmed, and SelectEmployee finds only an equal key.
        employee = employee.trimmed();
    }
    const int task = m_tab->logic().TaskBeingWorkedOn(employee);
    if (task < 0)
        return; // reported
    if (task == 0) {
        ShowInfo(QStringLiteral("Informacja"), QStringLiteral("Obecnie nie pracujesz nad żadnym zadaniem"));
        return;
    }
    m_ctx.shell.showPage(QStringLiteral("Zadania"), QStringLiteral("SBZadania"));
    // after the page's own re-read of the tree, which opening the page queues
    QTimer::singleShot(0, this, [this, task, employee] { showTask(task, employee); });
}

void TWorkTimeModule::showTask(int task, const QString& employee)
{
    m_projects->RebuildAndSelect(task);
    // Both conditions are checked after the rebuild, because a filter can leave the task out of
    // the tree.
    if (m_projects->currentKey() != task || !m_projects->treePanel()->ContainsKey(task)) {
        ShowInfo(QStringLiteral("Informacja"),
                 QStringLiteral("Zadanie nad którym teraz pracujesz jest ukryte (wybrano filtr)"));
        return;
    }
    QTabWidget* tabs = m_projects->tabs();
    // Setting a tab that is already current emits no change signal, so Enter is then called
    // directly. It must run before SelectEmployee, since it refills the selector and picks the
    // first entry.
    if (tabs->currentWidget() != m_tab)
        tabs->setCurrentWidget(m_tab); // entering the tab fills the selector
    else
        m_tab->Enter(task);
    m_tab->SelectEmployee(employee);
    emit taskShown(task);
}

TWorkTimeModule* InstallWorkTime(TOrganizerContext& ctx)
{
    return new TWorkTimeModule(ctx, ctx.shell.findChild<TProjectsPage*>());
}
