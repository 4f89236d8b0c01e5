#pragma once
// The personal organizer in the main window: the pages "Terminarz" and "Sprawy", the deadline check
// ("Narzędzia → Sprawdź terminy" and at start), the due-note reminders, the notepad
// ("Narzędzia → Notatnik") and the index card ("Widok → Fiszka").
#include "DeadlineCheck.h"
#include "Notepad.h"

#include <QObject>

#include <memory>

class TfBiblioteka;
class TfFiszka;
class TfFilters;
class TfNotatki;
class TfShowNotatka;
class TfSprawdzenieDat;
class TGlobalSchedulePage;
class TProjectsPage;
class TRecordsModule;
class TTodoPage;
struct TOrganizerContext;
namespace reports
{
class TDMRaporty;
}

class TOrganizerModule : public QObject
{
    Q_OBJECT
public:
    // filters: the shared "Ustawienia filtra"; projects and records give the tree and
    // the term editor, dictionaries the "[...]" of the to-do editor (any may be null in
    // a reduced wiring).
    TOrganizerModule(TOrganizerContext& ctx, TProjectsPage* projects, TRecordsModule* records,
                     TfFilters* filters, TfBiblioteka* dictionaries);
    ~TOrganizerModule() override;

    TGlobalSchedulePage* schedulePage() const { return m_schedule; }
    TTodoPage* todoPage() const { return m_todo; }
    TfSprawdzenieDat* checkWindow() const { return m_checkWindow; }
    TfShowNotatka* noteWindow() const { return m_noteWindow; }
    TfNotatki* notepadWindow() const { return m_notepadWindow; }
    TfFiszka* indexCard() const { return m_indexCard; }
    TNotepad& notepad() { return m_notepad; }

    // silent: nothing is said when nothing is due.
    void RunDeadlineCheck(bool silent);
    void ShowDueNotes();
    // "Z czym zalegam ?" (overdue) and "Nad czym teraz pracuję ?": the administrator and
    // managers choose the employee, the others report on themselves.
    void QuickReport(bool overdue);
    // The to-do list as the page shows it (employee and order).
    void PrintTodo();
    // Where the report templates are; empty: "raporty" beside the program.
    void setTemplateFolder(const QString& folder) { m_templateFolder = folder; }

public slots:
    void checkTermsClick() { RunDeadlineCheck(false); }
    void notepadClick();
    void indexCardClick();
    void zczymzalegamClick() { QuickReport(true); }
    void NadczymterazpracujClick() { QuickReport(false); }
    void SBDrukujTodoClick() { PrintTodo(); }

private:
    void openSchedule();
    void openTodo();
    TDeadlineSettings settings() const;
    QString templatePath(const QString& file) const;
    TOrganizerContext& m_ctx;
    TProjectsPage* m_projects;
    TDeadlineCheck m_check;
    TNotepad m_notepad;
    TGlobalSchedulePage* m_schedule = nullptr;
    TTodoPage* m_todo = nullptr;
    TfSprawdzenieDat* m_checkWindow = nullptr;
    TfShowNotatka* m_noteWindow = nullptr;
    TfNotatki* m_notepadWindow = nullptr;
    TfFiszka* m_indexCard = nullptr;
    std::unique_ptr<reports::TDMRaporty> m_reports;
    QString m_templateFolder;
    bool m_gridsRegistered = false;
};

TOrganizerModule* InstallOrganizerPages(TOrganizerContext& ctx, TProjectsPage* projects,
                                        TRecordsModule* records, TfFilters* filters,
                                        TfBiblioteka* dictionaries = nullptr);
