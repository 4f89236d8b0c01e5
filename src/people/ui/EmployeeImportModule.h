#pragma once
// The employee import in the organizer: "Importuj pracowników" in "&Narzędzia" opens
// the import window; afterwards the personnel file is shown, re-read.
#include <QObject>

class TfImportPracownik;
class TPeopleModule;
struct TOrganizerContext;

class TEmployeeImportModule : public QObject
{
    Q_OBJECT
public:
    TEmployeeImportModule(TOrganizerContext& ctx, TPeopleModule* people);
    TfImportPracownik* window() const { return m_window; }

public slots:
    void importEmployeesClick();

private:
    TPeopleModule* m_people;
    TfImportPracownik* m_window = nullptr;
};

TEmployeeImportModule* InstallEmployeeImport(TOrganizerContext& ctx, TPeopleModule* people);
