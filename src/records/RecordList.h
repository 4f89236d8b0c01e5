#pragma once
// The record list of one kind on the selected element of the tree: refresh with
// filter and sort, sort by a column title, and the view, add, edit and delete
// sequences. The editors are reached through TRecordDialog, so the logic runs the
// same with the real windows and with a scripted stand-in.
//
//   TRecordList notes(db, TRecordKind::Notes);
//   notes.SetNode(key, level);       // the tab was shown for this element
//   notes.Refresh();
//   notes.setEditAllowed(buttons.notes);
//   notes.Add(editor);               // editor: a TRecordDialog
#include "RecordKinds.h"

#include <functional>

class TDataSet;
class TmyDataBase;
class TUnit;
struct TRecordButtons;

// Whether the node's rights enable Add, Edit and Delete of a kind.
bool KindButtonsEnabled(const TRecordButtons& buttons, TRecordKind kind);

enum class TDialogMode { Add, Edit, View };

// An editor as the logic sees it: shows rec, and in Add or Edit mode returns true
// when "&Zapisz" closed it after the checks passed, with the typed values in rec.
class TRecordDialog
{
public:
    virtual ~TRecordDialog() = default;
    virtual bool Execute(TRecord* rec, TDialogMode mode) = 0;
};

class TRecordList
{
public:
    TRecordList(TmyDataBase& db, TRecordKind kind);

    TRecordKind kind() const { return m_kind; }
    const TRecordKindInfo& info() const { return KindInfo(m_kind); }
    TDataSet* list() const;

    // The element whose records the list shows (key and level 0 project, 1 group, 2 task).
    void SetNode(int key, int level);
    int nodeKey() const { return m_nodeKey; }
    int nodeLevel() const { return m_nodeLevel; }

    // Re-runs the list for the element with its filter and sort.
    bool Refresh();
    // A click on a column title: the field comes from the grid's own columns.
    bool SortByTitle(const QString& field);
    QString sortColumn() const;
    bool sortAscending() const;

    // The kind's Edit button: without it Add does nothing and Edit shows the record.
    void setEditAllowed(bool allowed) { m_editAllowed = allowed; }
    bool editAllowed() const { return m_editAllowed; }
    // The workstation option pytajPrzedKasowaniem.
    void setAskBeforeDelete(bool ask) { m_askBeforeDelete = ask; }

    TRecord CurrentRecord() const;

    // Each returns true when a row was written (View: when the editor was shown).
    bool View(TRecordDialog& dialog);
    // prefilled: what the editor opens with instead of an empty record (a row paste);
    // it belongs to this one call, so an Add refused for want of the right leaves
    // nothing behind for the next one.
    bool Add(TRecordDialog& dialog, const TRecord* prefilled = nullptr);
    bool Edit(TRecordDialog& dialog); // the editor, or the view without the right
    bool DeleteCurrent();             // asks first when the option says so

    // Called after an add was refused because another workstation deleted the
    // element meanwhile (the user was told): the tree shows what is left.
    void setElementDeletedHandler(std::function<void()> handler) { m_elementDeleted = std::move(handler); }
    // Inside an adding unit: locks the list's element, false when it is gone.
    bool LockElement(TUnit& u) const;
    // Tells the user the element is gone and calls the handler.
    void ElementDeleted() const;

    static QString DeletedMeanwhileText()
    {
        return QStringLiteral("Pozycja została w międzyczasie usunięta przez innego użytkownika.");
    }

private:
    void relocate(int key);
    TmyDataBase& m_db;
    TRecordKind m_kind;
    int m_nodeKey = 0;
    int m_nodeLevel = 0;
    bool m_editAllowed = false;
    bool m_askBeforeDelete = true;
    std::function<void()> m_elementDeleted;
};
