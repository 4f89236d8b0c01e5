#pragma once
// The six kinds of records kept per element of the project tree: what each kind
// stores, where, under which site codes, and the checks of its editor.
#include "Domain.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <optional>

class TDataSet;
class TmyDataBase;

enum class TRecordKind { Notes, Terms, Meetings, Problems, Progress, Members };
constexpr int kNodeRecordKindCount = 5; // the kinds every element carries (members: projects only)

struct TRecordKindInfo {
    TRecordKind kind;
    const char* code;        // the kind code of the tab in use: "NOTES", "TERM", ...
    const char* list;        // DBFNotes, ...
    const char* statements;  // DBFUNotes, ...
    const char* table;       // NOTES, ...
    const char* keyColumn;   // IDNOTE, ... (members: none)
    TKeyFamily family;       // GetKey family (members: none, ProjectElements is unused)
    const char* nameColumn;  // NAME or MILESTONE
    const char* dateColumn;  // NOTEDATE, ...; progress: MILESTONEDATE (reached)
    const char* flagColumn;  // DONE, SOLVED, REACHED
    bool newFlag;            // what a new record's flag starts with
    const char* dictColumn1; // the first lookup's column, or null
    const char* dictKind1;   // its dictionary kind
    const char* dictColumn2; // problems: the priority
    const char* dictKind2;   //
    const char* keyFailure;  // "Nie udało się pobrać nowego klucza dla ..."
    const char* defaultSort; // the sort column at start
    qint64 listCode, addCode, editCode, deleteCode;
};

const TRecordKindInfo& KindInfo(TRecordKind kind);
std::optional<TRecordKind> KindFromCode(const QString& code);
QString KindCode(TRecordKind kind);

// Members relocate after a rights change under a code of their own; candidates too.
constexpr qint64 kMemberRelocateCode = 371858;
constexpr qint64 kMemberCandidatesCode = 371817;
// Pasting a copied member list.
constexpr qint64 kMemberPasteCode = 551731;
// Relocating after add or edit of a node-level record.
constexpr qint64 kRecordRelocateCode = 2030;

// The editors' limits in characters (the columns' lengths).
namespace RecordLimits
{
constexpr int Name = 200, Milestone = 100, Body = 1000, Duration = 100, Date = 10, Time = 5;
}

// One record of a node-level kind as its editor shows it: dates and the time as the
// texts of their masked edits, dictionary keys -1 when none.
struct TRecord {
    int key = 0;
    QString name; // NAME; progress: MILESTONE
    QString body;
    QString dateText;  // NOTEDATE, TERMDATE, MEETINGDATE, REPORTDATE; progress: MILESTONETERM
    QString date2Text; // progress: MILESTONEDATE (reached)
    QString timeText;  // MEETINGTIME
    QString duration;  // PLANNEDDURATION
    int dict1 = -1;    // the type (problems: the kind)
    int dict2 = -1;    // problems: the priority
    int lp = 0;        // progress
    bool flag = false;

    // What Add shows: empty texts, no entries, the kind's starting flag.
    static TRecord Empty(TRecordKind kind);
    // The row of a kind's list.
    static TRecord FromRow(TRecordKind kind, const TDataSet& ds, int row);
    // The columns of the insert or update (without the key, IDPROJECT and ASSIGNEDTO).
    QVariantMap Params(TRecordKind kind) const;
};

// The date edit's empty text (blanks and separators) and the time edit's ("  :  ").
QString EmptyDateText();
QString EmptyTimeText();
// Valid: the empty text, or a date / a time the program understands.
bool DateFieldValid(const QString& text);
bool TimeFieldValid(const QString& text);
// The stored codes: 0 for the empty text.
int DateFieldCode(const QString& text);
int TimeFieldCode(const QString& text);
QString DateFieldText(int code); // the empty text for 0
QString TimeFieldText(int code);

enum class TRecordField { None, Name, Date, Date2, Time, Employees, RightsGroup };

struct TRecordCheck {
    bool ok = true;
    QString message; // shown with the title "Uwaga"
    TRecordField field = TRecordField::None;
};

// The checks of "&Zapisz", in their order.
TRecordCheck CheckRecord(TRecordKind kind, const TRecord& rec);
// Adding members: at least one employee, a rights group.
TRecordCheck CheckMembers(int selectedCount, int rightsGroup);
// Changing a member's rights group.
TRecordCheck CheckMemberRight(int rightsGroup);

// Gives the data module the list queries of the six kinds and of the member
// candidates. The five record lists and the members' list have the filter slot on
// line 31 and the sort column and direction on lines 37 and 38.
void RegisterRecordLists(TmyDataBase& db);

// The entries of one dictionary kind (key, description) ordered by description;
// a database error is reported with the code and gives an empty list.
QList<QPair<int, QString>> DictionaryEntries(TmyDataBase& db, const QString& kind, qint64 errorCode);
