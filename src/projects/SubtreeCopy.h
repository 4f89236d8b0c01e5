#pragma once
// "Kopiuj" / "Wklej" / "Wklej specjalnie ...": a project, task group or task copied with
// everything under it and the records of every copied element, in one transaction.
#include "ProjectCommands.h"

#include <array>

struct ProgramOptions;

// Site codes of the paste.
namespace SubtreeCopyCodes
{
constexpr qint64 Records = 111333;
constexpr qint64 ProjectOrGroup = 612156;
constexpr qint64 Task = 612014;
constexpr qint64 Paste = 612013;
} // namespace SubtreeCopyCodes

// What "Kopiuj" remembered: nothing until the first copy of a login.
struct TCopySource {
    int key = 0;
    int level = kLevelProject;
    bool isSet() const { return key != 0; }
};

enum class TPasteMode { Plain, Special };

// One date's shift of the special paste.
struct TDateShift {
    bool on = false;
    int days = 0;
};

// What the special paste applies; taken from the [CHOICE] settings.
struct TPasteSettings {
    int projStatus = 1, mtaskStatus = 1, taskStatus = 1;
    std::array<TDateShift, 3> project; // STARTDATE, ENDDATE, DEATHLINE
    std::array<TDateShift, 3> task;    // STARTNOTIFY, FINISHNOTIFY, DEATHLINE
    static TPasteSettings FromOptions(const ProgramOptions& o);
};

// A date code moved by whole calendar days. No date (0) becomes today plus the days;
// a stored code that is no real date stays as it is.
int ShiftDateCode(int dateCode, int days, int todayCode);

struct TPasteResult {
    TCommandResult result = TCommandResult::Cancelled;
    int selectKey = 0; // the new project, or the target project or group
};

class TSubtreeCopy
{
public:
    static constexpr int kNameLength = 200;

    TSubtreeCopy(TmyDataBase& db, const ProgramOptions& options);
    // Copies the source to the place the selection gives; messages and errors are shown
    // here. Nothing is written unless every step succeeds.
    TPasteResult Paste(const TCopySource& source, const TNodeData& selection, TPasteMode mode);

private:
    struct Run;
    TmyDataBase& m_db;
    const ProgramOptions& m_options;
};
