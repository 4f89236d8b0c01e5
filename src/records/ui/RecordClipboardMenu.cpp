/*
 * Connects the copy and paste actions of the record tabs to one clipboard that they all share. The
 * slots don't take the tab from the signal: they ask the module for the tab in use at the moment
 * of the click and check its kind again. One routine works out what the menus show, and it runs at
 * construction, when the module announces a kind, after a successful row copy and at log-out.
 */
#include "RecordClipboardMenu.h"

#include "RecordTabs.h"
#include "Shell.h"

#include <QAction>

TRecordClipboardMenu::TRecordClipboardMenu(TOrganizerContext& ctx, TRecordsModule* records)
    : QObject(records), m_records(records)
{
    // The bound is inclusive: indices 0 to 4 are the node-level kinds, and index 5 is the members
    // tab, which gets its own pair of slots.
    for (int i = 0; i <= kNodeRecordKindCount; ++i) {
        TRecordTab* tab = m_records->tab(static_cast<TRecordKind>(i));
        const bool members = tab->kind() == TRecordKind::Members;
        connect(tab->copyAction(), &QAction::triggered, this,
                members ? &TRecordClipboardMenu::copyMembersClick : &TRecordClipboardMenu::copyToClipClick);
        connect(tab->pasteAction(), &QAction::triggered, this,
                members ? &TRecordClipboardMenu::pasteMembersClick
                        : &TRecordClipboardMenu::pasteFromClipClick);
    }
    connect(m_records, &TRecordsModule::kindShown, this, &TRecordClipboardMenu::UpdateMenuState);
    // the next user must not paste what they may not see
    ctx.shell.addHook(TStartHook::ClearMainTree, [this] {
        // Clear first: the update asks the clipboard what can be pasted, so the other order would
        // leave the old paste item showing.
        m_clipboard.Clear();
        UpdateMenuState();
    });
    UpdateMenuState();
}

void TRecordClipboardMenu::UpdateMenuState()
{
    for (int i = 0; i <= kNodeRecordKindCount; ++i) {
        TRecordTab* tab = m_records->tab(static_cast<TRecordKind>(i));
        for (QAction* a : {tab->copyAction(), tab->pasteAction()}) {
            a->setEnabled(false);
            a->setVisible(false);
        }
    }
    TRecordTab* tab = m_records->current();
    // With no kind in use the items stay hidden and disabled from the loop above.
    if (!tab)
        return;
    tab->copyAction()->setEnabled(true);
    tab->copyAction()->setVisible(true);
    // The members tab offers paste without asking the clipboard, which is why copyMembersClick
    // needs no update afterwards.
    const bool paste = tab->kind() == TRecordKind::Members || m_clipboard.CanPaste(tab->kind());
    tab->pasteAction()->setEnabled(paste);
    tab->pasteAction()->setVisible(paste);
}

void TRecordClipboardMenu::copyToClipClick()
{
    TRecordTab* tab = m_records->current();
    if (!tab || tab->kind() == TRecordKind::Members)
        return;
    if (m_clipboard.Copy(tab->records()))
        UpdateMenuState();
}

void TRecordClipboardMenu::pasteFromClipClick()
{
    TRecordTab* tab = m_records->current();
    if (tab && m_clipboard.CanPaste(tab->kind()))
        tab->PasteRow(m_clipboard);
}

void TRecordClipboardMenu::copyMembersClick()
{
    TRecordTab* tab = m_records->current();
    if (tab && tab->kind() == TRecordKind::Members)
        m_clipboard.CopyMembers(tab->records().nodeKey());
}

void TRecordClipboardMenu::pasteMembersClick()
{
    TRecordTab* tab = m_records->current();
    if (tab && tab->kind() == TRecordKind::Members)
        tab->PasteMembers(m_clipboard);
}

TRecordClipboardMenu* InstallRecordClipboard(TOrganizerContext& ctx, TRecordsModule* records)
{
    return new TRecordClipboardMenu(ctx, records);
}
