#pragma once
// The project archive in the main window: the editor "Projekt archiwalny", the page
// "Archiwum" (grid archiwumGrid over DBFArchive) and "Przenieś do archiwum" of the tree.
#include "GridColumnsModel.h"
#include "ProjectArchive.h"
#include "TablePage.h"
#include "TableSearch.h"

#include <QDialog>
#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TDateField;
class TfBiblioteka;
class TfFilters;
class TListGridLink;
class TProjectsPage;
class TTablePageDispatcher;
struct TOrganizerContext;

class TfArchive : public QDialog, public TArchiveDialog
{
    Q_OBJECT
public:
    TfArchive(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent = nullptr);
    // Fills the fields (the name list re-read) and shows the editor; the entry gets
    // what was typed when "&Zapisz" took it.
    bool Execute(TArchiveEntry* entry) override;
    void Fill(const TArchiveEntry& entry);

    QLineEdit* fNAME() const { return m_name; }
    QComboBox* fIDDICARCHIVE() const { return m_archive; }
    QToolButton* clearButton() const { return m_clear; }
    TDateField* fARCHIVEDATE() const { return m_date; }
    QPlainTextEdit* fCOMMENTS() const { return m_comments; }
    QPushButton* saveButton() const { return m_save; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void SBZapiszClick();

private:
    TmyDataBase* m_db;
    QLineEdit* m_name;
    QComboBox* m_archive;
    QToolButton* m_dictionary;
    QToolButton* m_clear;
    TDateField* m_date;
    QPlainTextEdit* m_comments;
    QPushButton* m_save;
    QPushButton* m_cancel;
    TArchiveEntry m_entry;
};

class TArchivePage : public QWidget, public TTablePage
{
    Q_OBJECT
public:
    TArchivePage(TmyDataBase* db, TProjectCommands& commands, const ProgramOptions& options,
                 TTablePageDispatcher* dispatcher, TfBiblioteka* dictionaries, TfFilters* filters,
                 QWidget* parent = nullptr);

    void OpenPage(bool restoreAllowed);
    QTableView* grid() const { return m_grid; }
    TfArchive* editor() const { return m_editor; }
    QAction* restoreAction() const { return m_restore; }
    TProjectArchive& archive() { return m_archive; }

    // TTablePage
    QString pageKey() const override { return QStringLiteral("archiwum"); }
    QString pageCaption() const override { return QStringLiteral("Archiwum"); }
    TRowCursor* cursor() override { return &m_cursor; }
    QAbstractItemModel* gridModel() override { return m_model; }
    void showCurrentRow() override;
    void Refresh() override;
    void View() override;
    void Add(bool) override {}
    void Edit() override;
    void DeleteCurrent() override;
    TDeleteQuestion deleteQuestion() const override;
    bool filterActive() const override { return m_archive.filter().active(); }
    // "Filtr": the archive-name page of the shared filter dialog; however it closes,
    // the chosen name (or none) is the filter.
    void Filter() override;
    QComboBox* filterArchiveName() const { return m_filterName; }

public slots:
    void archiwumGridTitleClick(int column);
    void archMenuPrzywrocClick();

private:
    TProjectArchive m_archive;
    TDataSetCursor m_cursor;
    QTableView* m_grid;
    TGridColumnsModel* m_model;
    TListGridLink* m_link;
    TfArchive* m_editor;
    QAction* m_restore;
    TmyDataBase* m_db;
    TfFilters* m_filters;
    QComboBox* m_filterName = nullptr;
};

// The page, the tree's "Przenieś do archiwum" and the grid's layout store entry.
class TArchiveModule : public QObject
{
    Q_OBJECT
public:
    TArchiveModule(TOrganizerContext& ctx, TProjectsPage* projects, TfBiblioteka* dictionaries,
                   TfFilters* filters);
    TArchivePage* page() const { return m_page; }

public slots:
    void moveToArchiveClick();

private:
    TOrganizerContext& m_ctx;
    TProjectsPage* m_projects;
    TProjectCommands m_commands;
    TArchivePage* m_page;
    bool m_gridRegistered = false;
};

TArchiveModule* InstallArchive(TOrganizerContext& ctx, TProjectsPage* projects, TfBiblioteka* dictionaries,
                               TfFilters* filters);
