#include "TreeMenuRules.h"

TTreeMenuState EvaluateTreeMenu(const TTreeMenuInput& in)
{
    TTreeMenuState s;
    s.visible.fill(false);
    s.enabled.fill(true);
    auto show = [&](std::initializer_list<int> entries) {
        for (int e : entries)
            s.visible[size_t(e)] = true;
    };
    auto enable = [&](int e, bool on) { s.enabled[size_t(e)] = on; };
    // Searching the tree does not depend on the node.
    show({kMenuSearch});
    if (!in.hasNode) {
        show({kMenuAddProject});
        if (!in.adminOrManager)
            enable(kMenuAddProject, false);
        return s;
    }
    const int level = in.node.level;
    const int status = in.node.status;
    const int clip = in.clipboardLevel;
    const auto paste = [&] { show({kMenuPaste, kMenuPasteSpecial}); };
    if (status == 1)
        show({kMenuActivate, kMenuCancel});
    else if (status == 2)
        show({kMenuClose, kMenuCancel});
    if (status == 1 || status == 2) {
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
        if (clip == kLevelProject)
            paste();
        const bool parentOpen = in.parentStatus == 1 || in.parentStatus == 2;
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
    const auto allowed = [&](int n) { return in.adminOrManager || (in.allowed && in.allowed(n)); };
    if (level == kLevelProject) {
        show({kMenuArchive});
        enable(kMenuArchive, allowed(16));
    }
    show({kMenuSendMessage, kMenuChangeStatusChildren});
    enable(kMenuSendMessage, allowed(12));
    enable(kMenuChangeStatusChildren, allowed(13));

    if (!in.adminOrManager) {
        const auto right = [&](int action) { return in.projectRight && in.projectRight(action); };
        enable(kMenuAddProject, false);
        enable(kMenuDelProject, false);
        enable(kMenuAddGroup, right(4));
        enable(kMenuDelGroup, right(5));
        enable(kMenuAddTask, right(13));
        enable(kMenuDelTask, right(14));
        if (level == kLevelGroup || level == kLevelTask) {
            const bool group = level == kLevelGroup;
            const bool copy = right(group ? 43 : 44);
            enable(kMenuCopy, copy);
            enable(kMenuPaste, copy);
            enable(kMenuPasteSpecial, copy);
            enable(kMenuActivate, right(group ? 1 : 10));
            enable(kMenuClose, right(group ? 2 : 11));
            enable(kMenuCancel, right(group ? 3 : 12));
        } else {
            enable(kMenuCopy, false);
            enable(kMenuActivate, false);
            enable(kMenuClose, false);
            enable(kMenuCancel, false);
            s.visible[kMenuPaste] = false;
            s.visible[kMenuPasteSpecial] = false;
        }
    }
    return s;
}
