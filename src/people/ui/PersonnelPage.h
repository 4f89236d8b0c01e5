#pragma once
// The personnel file as a table page: the grid osobowaGrid over DBFEmployees and
// the page's parts of the common commands.
//
//   auto* page = new TPersonnelPage(&db, &dispatcher, &biblioteka, slOsobowa);
//   gridStorage.Register("osobowaGrid", GridColumnsOf(page->grid()));
//   // when the page is opened:
//   page->OpenPage();                   // refresh, focus on the grid
//   dispatcher.setCurrentPage(page);
#include "GridColumnsModel.h"
#include "PersonnelFile.h"
#include "TablePage.h"
#include "TableSearch.h"

#include <QWidget>

class QTableView;
class TfBiblioteka;
class TfOsobowa;
class TListGridLink;
class TTablePageDispatcher;
class TmyDataBase;

class TPersonnelPage : public QWidget, public TTablePage
{
    Q_OBJECT
public:
    TPersonnelPage(TmyDataBase* db, TTablePageDispatcher* dispatcher, TfBiblioteka* dictionaries,
                   QWidget* parent = nullptr);

    // The list's query texts; call once after the data module exists.
    static void RegisterLists(TmyDataBase& db) { TPersonnelFile::RegisterLists(db); }

    void OpenPage();
    void setDictionaryRight(bool right);

    QTableView* grid() const { return m_grid; }
    TfOsobowa* editor() const { return m_editor; }
    TPersonnelFile& file() { return m_file; }
    TGridColumnsModel* columnsModel() const { return m_model; }

    // TTablePage
    QString pageKey() const override { return QStringLiteral("osobowa"); }
    QString pageCaption() const override { return QStringLiteral("osobowa"); }
    TRowCursor* cursor() override { return &m_cursor; }
    QAbstractItemModel* gridModel() override;
    void showCurrentRow() override;
    void Refresh() override;
    void View() override;
    void Add(bool copy) override;
    void Edit() override;
    void DeleteCurrent() override;

public slots:
    void osobowaGridTitleClick(int column);

private:
    TmyDataBase* m_db;
    TPersonnelFile m_file;
    TDataSetCursor m_cursor;
    QTableView* m_grid;
    TGridColumnsModel* m_model;
    TListGridLink* m_link;
    TfOsobowa* m_editor;
};
