#pragma once
// The work-time subsystem in the organizer: the task tab "Czas pracy" in the
// project page's tabs and the Tools command that goes to the task being worked on.
#include <QObject>

class TProjectsPage;
class TWorkTimeTab;
struct TOrganizerContext;

class TWorkTimeModule : public QObject
{
    Q_OBJECT
public:
    TWorkTimeModule(TOrganizerContext& ctx, TProjectsPage* projects);

    TWorkTimeTab* tab() const { return m_tab; }

public slots:
    // "Przejdź do zadania nad którym pracuje (Czas pracy) "
    void goToCurrentTaskClick();

signals:
    // The command has shown the task with the employee's intervals.
    void taskShown(int task);

private:
    void showTask(int task, const QString& employee);
    TOrganizerContext& m_ctx;
    TProjectsPage* m_projects;
    TWorkTimeTab* m_tab = nullptr;
    bool m_gridRegistered = false;
};

// Installs the tab next to the task's details and enables the Tools command; the
// project tree must be installed before.
TWorkTimeModule* InstallWorkTime(TOrganizerContext& ctx);
