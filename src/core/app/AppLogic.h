#pragma once
#include <QSize>
#include <QString>
#include <exception>

class TmyDataBase;
class TUserRightsFactory;

// The organizer's start/stop logic that does not need windows.

// Ends (or, on the user's word, keeps) the logged-in employee's open work time when
// the program closes, as the program-wide switch RCPONCLOSE says. Database errors
// are reported with code 761716 and the close goes on.
// unattended: nobody is there to answer (the program ends on a signal or because its
// display went away); where the switch says to ask, the work is ended, the safe
// choice, and the error log says so.
void CloseOpenWorkOnExit(TmyDataBase& db, TUserRightsFactory& rights, bool unattended = false);

// Width of panelPrawy after the splitter rules: at least 460, the left panel at
// least 240, and 460 again when the window cannot hold both.
struct TSplitterState {
    int zakladkiWidth = 0;
    int windowWidth = 0;
    int prawyWidth = 0;
};
int ApplySplitterRules(const TSplitterState& s);

// The main window's size on the first start (no saved geometry): a share of the
// screen's free area, never below the designed 793 x 567 nor above the area.
QSize FirstStartSize(const QSize& available);
// Width of panelPrawy on the first start: its detail tabs in one row without
// scroll arrows (tabsWidth) and the larger share of the page, after the rules above.
int FirstSplitPosition(int zakladkiWidth, int windowWidth, int tabsWidth);

// The text logged or reported for an exception nobody caught.
QString UncaughtExceptionText(const QString& message, const QString& senderClass, int osError);
bool IsLostTransaction(const QString& message); // "Transaction is not active", also in Polish
// The connection to the database is gone: the client's network, shutdown and lost-
// connection errors, or a transaction that is no longer active.
bool IsLostConnection(const std::exception& e);
