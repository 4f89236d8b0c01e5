#pragma once
// The members of a project: the list (DBFMembers), the candidates who are not yet
// members (DBFNoMembersAll, or DBFNoMembersGroups for one team), adding several at
// once, changing a member's rights group and removing a member.
#include "RecordList.h"

#include <QList>
#include <QPair>
#include <QStringList>

class TMemberList;

// One candidate of the list "Wskaż pracownika".
struct TMemberCandidate {
    QString employee; // the personnel number
    QString text;     // NAME_O: surname, name and the number in parentheses
};

// What "Dodaj nowego członka projektu" returns.
struct TMemberChoice {
    QStringList employees;
    int rightsGroup = -1;
};

class TMembersDialog
{
public:
    virtual ~TMembersDialog() = default;
    // The dialog fills its team selector from list.Teams() and its candidates from
    // list.Candidates(team) (again on every team change); true after a valid "&Zapisz".
    virtual bool Execute(TMemberList& list, TMemberChoice* choice) = 0;
};

class TMemberRightDialog
{
public:
    virtual ~TMemberRightDialog() = default;
    // rightsGroup holds the member's group and receives the chosen one.
    virtual bool Execute(TMemberList& list, int* rightsGroup) = 0;
};

class TMemberList
{
public:
    static constexpr int kAllEmployees = -1; // the team "(Wszyscy pracownicy)"

    explicit TMemberList(TmyDataBase& db);

    TRecordList& records() { return m_list; }
    TDataSet* list() const { return m_list.list(); }
    void SetProject(int projectKey) { m_list.SetNode(projectKey, 0); }
    int projectKey() const { return m_list.nodeKey(); }
    bool Refresh() { return m_list.Refresh(); }
    bool SortByTitle(const QString& field) { return m_list.SortByTitle(field); }
    void setEditAllowed(bool allowed) { m_list.setEditAllowed(allowed); }
    bool editAllowed() const { return m_list.editAllowed(); }
    void setAskBeforeDelete(bool ask) { m_list.setAskBeforeDelete(ask); }

    // "(Wszyscy pracownicy)" (key kAllEmployees) then the teams (USRGR) by description.
    QList<QPair<int, QString>> Teams();
    // The rights groups (RIGGR) by description.
    QList<QPair<int, QString>> RightsGroups();
    // Employees who are not members of the project; of one team unless kAllEmployees.
    // A database error is reported (371817, the message, a blank and the query's name).
    QList<TMemberCandidate> Candidates(int team);

    // Each returns true when something was written.
    bool Add(TMembersDialog& dialog);
    bool EditRight(TMemberRightDialog& dialog); // only while the list has rows and editing is allowed
    bool DeleteCurrent();
    // Adds the members of another project who are not members of this one, each with
    // the rights group they have there, in one transaction, and refreshes the list.
    // Only while editing is allowed. Returns how many were added: 0 when there was
    // nobody to add, -1 when the paste failed (rolled back and reported under
    // kMemberPasteCode, -803 included: someone added one of them meanwhile) or the
    // project was deleted meanwhile (the user is told, nothing is written).
    int PasteMembers(int sourceProject);
    // The write of PasteMembers alone, without the refresh: one select of the people
    // to add and one prepared insert executed per person.
    int InsertMembersOf(int sourceProject);

    QString currentEmployee() const;
    int currentRightsGroup() const;

    static QString ConcurrentAddText()
    {
        return QStringLiteral(
            "Ktoś inny dodał już osoby do projektu przez co próbowano dodać dwukrotnie tą samą "
            "osobę. Spróbuj dodać pracowników ponownie.");
    }

private:
    // The members the destination lacks, read here and inserted one by one.
    // *gone: the project was deleted meanwhile and nothing was written.
    int InsertMembersRowByRow(int sourceProject, const QString& insert, bool* gone);
    TmyDataBase& m_db;
    TRecordList m_list;
};
