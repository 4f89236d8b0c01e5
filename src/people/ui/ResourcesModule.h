#pragma once
// Resources and orders in the organizer: the pages "Rezerwacje" and "Zlecenia" and
// the checker "Narzędzia → Rezerwuj zasób".
#include <QObject>

class TfBiblioteka;
class TfFilters;
class TOrdersPage;
class TReservationsPage;
struct TOrganizerContext;

class TResourcesModule : public QObject
{
    Q_OBJECT
public:
    // dictionaries: the window the editors' "[...]" buttons open (may be null).
    // filters: the shared filter dialog the orders page adds its page to (may be null).
    TResourcesModule(TOrganizerContext& ctx, TfBiblioteka* dictionaries, TfFilters* filters = nullptr);

    TReservationsPage* reservationsPage() const { return m_reservations; }
    TOrdersPage* ordersPage() const { return m_orders; }

public slots:
    void reserveResourceClick();

private:
    void openPage(const QString& name);
    TOrganizerContext& m_ctx;
    TReservationsPage* m_reservations = nullptr;
    TOrdersPage* m_orders = nullptr;
    bool m_gridsRegistered = false;
};

TResourcesModule* InstallResources(TOrganizerContext& ctx, TfBiblioteka* dictionaries,
                                   TfFilters* filters = nullptr);
