#pragma once
// The people subsystem in the organizer: the dictionaries window ("Biblioteka") and
// the personnel file page ("Kartoteka osobowa") on the Słowniki page.
#include <QObject>

class TfBiblioteka;
class TPersonnelPage;
struct TOrganizerContext;

class TPeopleModule : public QObject
{
    Q_OBJECT
public:
    explicit TPeopleModule(TOrganizerContext& ctx);

    TPersonnelPage* personnelPage() const { return m_personnel; }
    TfBiblioteka* biblioteka() const { return m_biblioteka; }

public slots:
    void SBOsobowaClick();
    void SBBibliotekaClick();

private:
    TOrganizerContext& m_ctx;
    TfBiblioteka* m_biblioteka = nullptr;
    TPersonnelPage* m_personnel = nullptr;
    bool m_gridsRegistered = false;
};

TPeopleModule* InstallPeople(TOrganizerContext& ctx);
