#pragma once
// Which entries of the tree's context menu are shown and enabled for a node.
#include "ProjectTree.h"
#include "RightsNames.h"

#include <array>
#include <functional>

enum TTreeMenuEntry {
    kMenuAddProject,
    kMenuAddGroup,
    kMenuAddTask,
    kMenuDelProject,
    kMenuDelGroup,
    kMenuDelTask,
    kMenuCopy,
    kMenuPaste,
    kMenuPasteSpecial,
    kMenuActivate,
    kMenuClose,
    kMenuCancel,
    kMenuChangeStatusChildren,
    kMenuArchive,
    kMenuSearch,
    kMenuSendMessage,
    kMenuEntryCount
};

struct TTreeMenuInput {
    bool hasNode = false;
    TNodeData node;
    int parentStatus = 0;    // the project's status for a group, the group's for a task
    int clipboardLevel = -1; // level of what the tree clipboard holds, -1 empty
    bool adminOrManager = false;
    std::function<bool(TGlobalSwitch)> allowed;       // IsAllowed(n)
    std::function<bool(TProjectAction)> projectRight; // HasProjectRight(node's project, action)
};

struct TTreeMenuState {
    std::array<bool, kMenuEntryCount> visible{};
    std::array<bool, kMenuEntryCount> enabled{};
};

TTreeMenuState EvaluateTreeMenu(const TTreeMenuInput& in);
