/*
 * Puts the reservations and orders pages into their places in the shell and ties them to its
 * signals. A pageShown signal with one of the two place names leads to openPage, which makes that
 * page the dispatcher's current one before opening it. Rights reach both pages through
 * programRightsApplied, and their grids are registered from a start hook. The reserve action runs
 * the reservation page's checker first and turns to the page only with a checked record.
 */
#include "ResourcesModule.h"

#include "GridStorage.h"
#include "GridWidgets.h"
#include "OrdersPage.h"
#include "ReservationsPage.h"
#include "Shell.h"
#include "TablePageDispatcher.h"
#include "TfFilters.h"
#include "UserRightsFactory.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>

namespace
{
const QString kReservations = QStringLiteral("Rezerwacje");
const QString kOrders = QStringLiteral("Zlecenia");
} // namespace

// The shell becomes the QObject parent and so deletes the module; ctx is kept by reference and
// must outlive it.
TResourcesModule::TResourcesModule(TOrganizerContext& ctx, TfBiblioteka* dictionaries, TfFilters* filters)
    : QObject(&ctx.shell), m_ctx(ctx)
{
    TReservationsPage::RegisterLists(ctx.db);
    TOrdersPage::RegisterLists(ctx.db);
    TShell& shell = ctx.shell;
    m_reservations = new TReservationsPage(&ctx.db, &ctx.rights, &ctx.dispatcher, dictionaries,
                                           shell.place(kReservations));
    shell.setPlaceContent(kReservations, m_reservations);
    m_orders = new TOrdersPage(&ctx.db, &ctx.dispatcher, dictionaries, shell.place(kOrders), filters);
    shell.setPlaceContent(kOrders, m_orders);

    if (QAction* a = shell.action(QStringLiteral("Rezerwujzasb1"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, &TResourcesModule::reserveResourceClick);
    }
    // the module buttons open the pages; here they become table pages
    connect(&shell, &TShell::pageShown, this, [this](const QString& name) {
        // openPage treats every name other than kReservations as the orders page, so other places
        // must be filtered out here.
        if (name == kReservations || name == kOrders)
            openPage(name);
    });
    connect(&shell, &TShell::programRightsApplied, this, [this] {
        const bool right = m_ctx.rights.IsAllowed(TGlobalSwitch::AllowDictionaryEdit);
        m_reservations->setDictionaryRight(right);
        m_orders->setDictionaryRight(right);
    });
    shell.addHook(TStartHook::RegisterGrids, [this] {
        // If the hook runs again, the flag keeps the three grids from being registered twice.
        if (m_gridsRegistered)
            return;
        m_ctx.grids.Register(QStringLiteral("reservationGridfFindReservation"),
                             GridColumnsOf(m_reservations->checker()->grid()));
        m_ctx.grids.Register(QStringLiteral("reservationGrid"), GridColumnsOf(m_reservations->grid()));
        m_ctx.grids.Register(QStringLiteral("ordersGrid"), GridColumnsOf(m_orders->grid()));
        m_gridsRegistered = true;
    });
}

void TResourcesModule::openPage(const QString& name)
{
    m_ctx.shell.place(QStringLiteral("bottomEditPanel"))->show();
    if (name == kReservations) {
        m_ctx.dispatcher.setCurrentPage(m_reservations);
        m_reservations->OpenPage();
    } else {
        m_ctx.dispatcher.setCurrentPage(m_orders);
        m_orders->OpenPage();
    }
    m_ctx.dispatcher.updateBar();
}

void TResourcesModule::reserveResourceClick()
{
    TReservationRecord checked;
    // When the checker returns false, the current page stays and no reservation is added.
    if (!m_reservations->checker()->Execute(&checked))
        return;
    m_ctx.shell.showPage(kReservations, QStringLiteral("SBZasoby"));
    m_reservations->AddChecked(checked);
}

TResourcesModule* InstallResources(TOrganizerContext& ctx, TfBiblioteka* dictionaries, TfFilters* filters)
{
    return new TResourcesModule(ctx, dictionaries, filters);
}
