#pragma once
// Names of the numbers the rights tables store: program-wide switches and texts,
// per-employee program rights and the actions of a project rights group.
#include "Domain.h"

// SYSTEMPARAMS rows GLOBALPARAM1..19 (the option window's switches).
enum class TGlobalSwitch {
    RcpOnClose = 1, // 0 leave running work, 1 ask, 2 end it when the program closes
    ShowPreparedProjects,
    AllowChangeAssignedToTask,
    AllowStatusManualEdit,
    AllowRcpManualEdit,
    AllowEmployeesEdit,
    AllowDictionaryEdit,
    AllowRightsChanges,
    AllowReports,
    AllowScheduler,
    AllowEmailDef,
    AllowSendEmail,
    AllowUserRecurrenceStatus,
    AllowUserNotAssignedTask,
    AddUserIdToNewTask,
    AllowEmployeeMoveToArchive,
    AllowEmployeeAccessToArchive,
    AllowEmployeeMoveFromArchive,
    AllowEmployeeModifyAllToDo,
};

// SYSTEMPARAMS rows GLOBALSTRINGPARAM1..9 (company and mail settings).
enum class TGlobalText {
    CompanyName = 1,
    Nip,
    Address,
    EmailHost,
    EmailPort,
    EmailFrom,
    EmailUser,
    EmailPass,
    EmailAuth, // "1" when the mail server wants a login
};

// IDRIGHT of USERRIGHTS: program rights given to one employee.
enum class TUserRight {
    FreeReservationEditing = 1,
    OrdersRegister = 2,
};

// ACTIONID of RIGHTSGROUPS: what a project rights group lets its members do.
enum class TProjectAction {
    ActivateGroup = 1,
    CloseGroup = 2,
    CancelGroup = 3,
    AddGroup = 4,
    DeleteGroup = 5,
    EditGroupInPreparation = 6, // 6..9 follow the statuses in order
    EditGroupActive = 7,
    EditGroupFinished = 8,
    EditGroupCancelled = 9,
    ActivateTask = 10,
    CloseTask = 11,
    CancelTask = 12,
    AddTask = 13,
    DeleteTask = 14,
    EditTaskInPreparation = 15, // 15..18 follow the statuses in order
    EditTaskActive = 16,
    EditTaskFinished = 17,
    EditTaskCancelled = 18,
    ProjectDetails = 19,
    ProjectNotes = 20,
    ProjectTerms = 21,
    ProjectMeetings = 22,
    ProjectProblems = 23,
    ProjectProgress = 24,
    ProjectMembers = 25,
    GroupDetails = 26,
    GroupNotes = 27,
    GroupTerms = 28,
    GroupMeetings = 29,
    GroupProblems = 30,
    GroupProgress = 31,
    TaskDetails = 32,
    TaskNotes = 33,
    TaskTerms = 34,
    TaskMeetings = 35,
    TaskProblems = 36,
    TaskProgress = 37,
    TaskWorkTime = 38,
    EditProjectInPreparation = 39, // 39..42 follow the statuses in order
    EditProjectActive = 40,
    EditProjectFinished = 41,
    EditProjectCancelled = 42,
    CopyGroup = 43,
    CopyTask = 44,
};
constexpr int kProjectActionCount = 44;

// The edit gate of an element in a given status: each level's four gates follow the
// statuses in order from its "in preparation" gate.
constexpr TProjectAction EditGateFor(TProjectAction inPreparationGate, int status)
{
    return static_cast<TProjectAction>(static_cast<int>(inPreparationGate) + status -
                                       ToInt(TStatus::InPreparation));
}
