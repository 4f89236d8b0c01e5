#pragma once
// The project archive: moving a project out of the tree with an archive entry, the
// entry list DBFArchive with its filter and sort, and editing, restoring and deleting
// archived projects. Each change is one transaction.
#include "ProjectCommands.h"

#include <QString>

class TDataSet;

namespace ArchiveCodes
{
constexpr qint64 Move = 252057;
constexpr qint64 Edit = 242213;
constexpr qint64 RestoreOrDelete = 251958; // restore, and the entry of a delete for good
constexpr qint64 List = 242038;
} // namespace ArchiveCodes

// One ARCHIVE row. archiveKey: the NARCH entry, 0 or -1 when none; date a date code.
struct TArchiveEntry {
    int projectKey = 0;
    int archiveKey = 0;
    QString name;
    int date = 0;
    QString comments;
    static TArchiveEntry FromRow(const TDataSet& ds, int row);
};

namespace ArchiveLimits
{
constexpr int NAME = 200, COMMENTS = 1000;
}

// The archive-name filter of the list: a NARCH key, -1 when none.
struct TArchiveFilter {
    int archiveKey = -1;
    bool active() const { return archiveKey != -1; }
    // The filter item as the dialog stores it: a key as text; empty or "-1" sets none.
    static TArchiveFilter FromItem(const QString& item);
};

// The editor as the logic sees it: fills the entry, false when cancelled.
class TArchiveDialog
{
public:
    virtual ~TArchiveDialog() = default;
    virtual bool Execute(TArchiveEntry* entry) = 0;
};

class TProjectArchive
{
public:
    TProjectArchive(TmyDataBase& db, TProjectCommands& commands, const ProgramOptions& options);

    static void RegisterLists(TmyDataBase& db);
    TDataSet* list() const; // DBFArchive

    // --- moving a project out of the tree
    // The entry the editor starts from: the node's text, no archive name, today.
    static TArchiveEntry Preset(int projectKey, const QString& nodeText);
    // Asks (with potwierdzZmianeStatusu) and archives. A project that another workstation
    // archived or deleted meanwhile gets no second entry: the user is told.
    TCommandResult MoveToArchive(const TArchiveEntry& entry);

    // --- the list
    bool Refresh();
    bool SortByTitle(const QString& field);
    QString sortColumn() const;
    bool sortAscending() const;
    TArchiveFilter filter() const;
    void setFilter(const TArchiveFilter& f);
    TArchiveEntry CurrentEntry() const;

    // Editor on the current entry; writes the archive name, date and comment, never the name.
    TCommandResult Edit(TArchiveDialog& dialog);
    // "Przywróć z archiwum": asks always; the project goes back to the tree.
    TCommandResult Restore();
    // Deletes the current project with everything under it and its entry (the caller
    // asked). Records stay.
    TCommandResult DeleteCurrent();

private:
    TmyDataBase& m_db;
    TProjectCommands& m_commands;
    const ProgramOptions& m_options;
};
