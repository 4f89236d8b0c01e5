/*
 * Turns one TTreeMenuInput into the visible and enabled flags of the tree's context menu. Status,
 * node level and clipboard level decide what is shown, then the global switches and project rights
 * decide what is enabled. The steps overwrite each other's flags, so their order matters: the
 * block for ordinary users comes last and can take back what the earlier steps gave.
 */
#include "TreeMenuRules.h"

TTreeMenuState EvaluateTreeMenu(const TTreeMenuInput& in)
{
    TTreeMenuState s;
    // Every entry starts hidden but enabled, so a branch only has to show what it offers. A hidden
    // entry can therefore still read as enabled, and a caller has to test both flags.
    s.visible.fill(false);
    s.enabled.fill(true);
    auto show = [&](std::initializer_list<int> entries) {
        for (int e : entries)
            s.visible[size_t(e)] = true;
    };
    auto enable = [&](int e, bool on) { s.enabled[size_t(e)] = on; };
    if (!in.hasNode) {
        // an empty place of the tree (or an empty tree) offers a new project only
        show({kMenuAddProject});
        if (!in.adminOrManager)
            enable(kMenuAddProject, false);
        return s;
    }
    // on a node the tree can be searched whatever the node is
    show({kMenuSearch});
    const int level = in.node.level;
    const int status = in.node.status;
    const int clip = in.clipboardLevel;
    const auto paste = [&] { show({kMenuPaste, kMenuPasteSpecial}); };
    const bool open = status == TStatus::InPreparation || status == TStatus::Active;
    if (status == TStatus::InPreparation)
        show({kMenuActivate, kMenuCancel});
    else if (status == TStatus::Active)
        show({kMenuClose, kMenuCancel});
    if (open) {
        switch (level) {
        case kLevelProject:
            show({kMenuAddProject, kMenuAddGroup, kMenuDelProject, kMenuCopy});
            if (clip == kLevelProject || clip == kLevelGroup)
                paste();
            break;
        case kLevelGroup:
            show({kMenuAddGroup, kMenuAddTask, kMenuDelGroup, kMenuCopy});
            if (clip == kLevelGroup || clip == kLevelTask)
                paste();
            break;
        default:
            show({kMenuAddTask, kMenuDelTask, kMenuCopy});
            if (clip == kLevelTask)
                paste();
            break;
        }
    } else {
        // On a node that is neither in preparation nor active, a copied project can be pasted at
        // every level, without a look at the parent. A copied group or task needs a node of its
        // own level with an open parent: a closed task in an active group offers the paste of a
        // task, the same task in a closed group does not.
        if (clip == kLevelProject)
            paste();
        const bool parentOpen =
            in.parentStatus == TStatus::InPreparation || in.parentStatus == TStatus::Active;
        switch (level) {
        case kLevelProject:
            show({kMenuAddProject, kMenuDelProject, kMenuCopy});
            break;
        case kLevelGroup:
            show({kMenuDelGroup, kMenuCopy});
            if (clip == kLevelGroup && parentOpen)
                paste();
            break;
        default:
            show({kMenuDelTask, kMenuCopy});
            if (clip == kLevelTask && parentOpen)
                paste();
            break;
        }
    }
    // Calling an empty std::function throws, so an unset callback is tested first and counts as a
    // refusal. For an administrator or manager the callback is not asked at all.
    const auto allowed = [&](TGlobalSwitch n) { return in.adminOrManager || (in.allowed && in.allowed(n)); };
    if (level == kLevelProject) {
        show({kMenuArchive});
        enable(kMenuArchive, allowed(TGlobalSwitch::AllowEmployeeMoveToArchive));
    }
    show({kMenuSendMessage, kMenuChangeStatusChildren});
    enable(kMenuSendMessage, allowed(TGlobalSwitch::AllowSendEmail));
    enable(kMenuChangeStatusChildren, allowed(TGlobalSwitch::AllowUserRecurrenceStatus));

    if (!in.adminOrManager) {
        using A = TProjectAction;
        const auto right = [&](A action) { return in.projectRight && in.projectRight(action); };
        enable(kMenuAddProject, false);
        enable(kMenuDelProject, false);
        enable(kMenuAddGroup, right(A::AddGroup));
        enable(kMenuDelGroup, right(A::DeleteGroup));
        enable(kMenuAddTask, right(A::AddTask));
        enable(kMenuDelTask, right(A::DeleteTask));
        // The copy right of the level governs both paste entries too; there is no separate right
        // for pasting.
        if (level == kLevelGroup || level == kLevelTask) {
            const bool group = level == kLevelGroup;
            const bool copy = right(group ? A::CopyGroup : A::CopyTask);
            enable(kMenuCopy, copy);
            enable(kMenuPaste, copy);
            enable(kMenuPasteSpecial, copy);
            enable(kMenuActivate, right(group ? A::ActivateGroup : A::ActivateTask));
            enable(kMenuClose, right(group ? A::CloseGroup : A::CloseTask));
            enable(kMenuCancel, right(group ? A::CancelGroup : A::CancelTask));
        } else {
            enable(kMenuCopy, false);
            enable(kMenuActivate, false);
            enable(kMenuClose, false);
            enable(kMenuCancel, false);
            // Takes back what paste() may have shown above: with a project copied, an active
            // project node first gets both paste entries, and here an ordinary user loses them
            // again.
            s.visible[kMenuPaste] = false;
            s.visible[kMenuPasteSpecial] = false;
        }
    }
    return s;
}
