#include "EmployeeImportModule.h"

#include "PeopleModule.h"
#include "Shell.h"
#include "TfImportPracownik.h"

#include <QAction>

TEmployeeImportModule::TEmployeeImportModule(TOrganizerContext& ctx, TPeopleModule* people)
    : QObject(&ctx.shell), m_people(people)
{
    // created once: the sheet and the mapping survive between showings
    m_window = new TfImportPracownik(ctx.db, ctx.programFolder, ctx.window);
    QAction* a = ctx.shell.action(QStringLiteral("Importujpracownikw1"));
    if (!a)
        return;
    connect(a, &QAction::triggered, this, &TEmployeeImportModule::importEmployeesClick);
    // the main window has set the personnel file's right on the entry
    connect(&ctx.shell, &TShell::programRightsApplied, a,
            [a] { a->setEnabled(a->property("rightAllowed").toBool()); });
}

void TEmployeeImportModule::importEmployeesClick()
{
    m_window->exec();
    if (m_people)
        m_people->SBOsobowaClick();
}

TEmployeeImportModule* InstallEmployeeImport(TOrganizerContext& ctx, TPeopleModule* people)
{
    return new TEmployeeImportModule(ctx, people);
}
