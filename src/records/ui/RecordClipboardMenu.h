#pragma once
// The clipboard items of the record tabs' popup menus: "Kopiuj wiersz" (Ctrl+C) and
// "Wklej wiersz" (Ctrl+V) on the five node-level tabs, "Kopiuj listę członków
// projektu" and "Wklej listę członków projektu" on the members tab. On every change
// of the tab in use and after each copy the items of all tabs are hidden and
// disabled, then those of the tab in use shown: paste only for a row of its kind.
// Log-out empties the clipboard.
#include "RecordClipboard.h"

#include <QObject>

class TRecordsModule;
struct TOrganizerContext;

class TRecordClipboardMenu : public QObject
{
    Q_OBJECT
public:
    TRecordClipboardMenu(TOrganizerContext& ctx, TRecordsModule* records);

    const TRowClipboard& clipboard() const { return m_clipboard; }

public slots:
    void copyToClipClick();
    void pasteFromClipClick();
    void copyMembersClick();  // remember the member list
    void pasteMembersClick(); // paste it onto the selected project
    void UpdateMenuState();

private:
    TRecordsModule* m_records;
    TRowClipboard m_clipboard;
};

TRecordClipboardMenu* InstallRecordClipboard(TOrganizerContext& ctx, TRecordsModule* records);
