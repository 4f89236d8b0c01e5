/*
 * Joins a page that lists terms in a grid with the form that filters them. The form turns a filter
 * into control values and back into raw input, while the page applies that input to its schedule
 * and re-reads the list. Toolbar, search and menu code reaches the page through the TTablePage
 * overrides, and the application supplies the term editor separately after construction.
 */
#pragma once
// The page "Terminarz" (grid globalSchedulerGrid over DBFGlobalScheduler) and its
// page of "Ustawienia filtra" (globalTermsFilter).
#include "GlobalSchedule.h"
#include "TablePage.h"
#include "TableSearch.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QTableView;
class QToolButton;
class TDateField;
class TfFilters;
class TGridColumnsModel;
class TListGridLink;
class TRecordDialog;
class TTablePageDispatcher;
class TUserRightsFactory;
class TmyDataBase;

class TGlobalTermsFilterPage : public QWidget
{
    Q_OBJECT
public:
    explicit TGlobalTermsFilterPage(TmyDataBase* db, QWidget* parent = nullptr);
    void Preset(const TGlobalTermsFilter& f); // the term types re-read
    TGlobalTermsFilterInput input() const;

    // These accessors lend out the controls; they remain children of the form and must not be
    // deleted by the caller.
    QCheckBox* hideInactive() const { return m_hide; }
    TDateField* dateFrom() const { return m_from; }
    TDateField* dateTo() const { return m_to; }
    QComboBox* level() const { return m_level; }
    QComboBox* termType() const { return m_type; }
    QToolButton* clearTermType() const { return m_clear; }

private:
    TmyDataBase* m_db;
    QCheckBox* m_hide;
    TDateField* m_from;
    TDateField* m_to;
    QComboBox* m_level;
    QComboBox* m_type;
    QToolButton* m_clear;
};

// QWidget has to stay the first base, because Qt's meta-object compiler expects the QObject side
// of multiple inheritance there.
class TGlobalSchedulePage : public QWidget, public TTablePage
{
    Q_OBJECT
public:
    // filters: the shared "Ustawienia filtra", which gets the page globalTermsFilter.
    TGlobalSchedulePage(TmyDataBase* db, TUserRightsFactory* rights, TTablePageDispatcher* dispatcher,
                        TfFilters* filters, QWidget* parent = nullptr);

    // The term editor and the re-read of the node-level term list for its own element.
    void setTermEditor(TRecordDialog* editor, std::function<void()> reloadNodeList);
    void setFullNames(bool on);
    void OpenPage();
    // Edit and delete: administrator, manager or the option ALLOWSCHEDULER.
    bool pageRight() const;

    QTableView* grid() const { return m_grid; }
    TGridColumnsModel* columnsModel() const { return m_model; }
    TGlobalSchedule& schedule() { return m_schedule; }
    TGlobalTermsFilterPage* filterPage() const { return m_filterPage; }

    // TTablePage
    QString pageKey() const override { return QStringLiteral("terminarz"); }
    QString pageCaption() const override { return QStringLiteral("Terminarz"); }
    TBarLayout barLayout() const override;
    // Points into the page itself, so it is valid only as long as the page is.
    TRowCursor* cursor() override { return &m_cursor; }
    QAbstractItemModel* gridModel() override;
    void showCurrentRow() override;
    void Refresh() override;
    void View() override;
    // Deliberately does nothing: this page offers no way to create a term.
    void Add(bool) override {}
    void Edit() override;
    void DeleteCurrent() override;
    bool DeleteAllowed() override;
    void Filter() override;
    bool filterActive() const override;

public slots:
    void globalSchedulerGridTitleClick(int column);

private:
    void run(TTermAction action);
    TmyDataBase* m_db;
    TUserRightsFactory* m_rights;
    // Must stay declared before m_cursor: members are built in the order of declaration, and the
    // cursor is constructed from this object's list.
    TGlobalSchedule m_schedule;
    TDataSetCursor m_cursor;
    QTableView* m_grid;
    TGridColumnsModel* m_model;
    TListGridLink* m_link;
    TfFilters* m_filters;
    TGlobalTermsFilterPage* m_filterPage;
    // Null until setTermEditor; run() tests it before each use.
    TRecordDialog* m_editor = nullptr;
    // May be empty, and is handed to RunOnCurrent as it is.
    std::function<void()> m_reloadNodeList;
};
