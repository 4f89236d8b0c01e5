#pragma once
#include <QObject>

#include <memory>

class QWidget;
class TfMain;
class TmyDataBase;
class TUserRightsFactory;
class TTablePageDispatcher;
class TbottomEditPanel;
class TFindTextDialog;
class TfBiblioteka;
class TPersonnelPage;
class TQBGridStorage;

// The table pages of the main window and what they share: the command bar, the
// find window, the grid layouts, the dictionaries window and the personnel file.
class TTablePages : public QObject {
    Q_OBJECT
public:
    TTablePages(TfMain& main, TmyDataBase& db, TUserRightsFactory& rights);
    ~TTablePages() override;

    TTablePageDispatcher& dispatcher() { return *m_dispatcher; }
    TPersonnelPage* personnelPage() const { return m_personnel; }
    TfBiblioteka* biblioteka() const { return m_biblioteka; }
    TQBGridStorage& grids() { return *m_grids; }

public slots:
    void SBOsobowaClick();
    void SBBibliotekaClick();

private:
    void pageShown(const QString& name);
    void rightsApplied();

    TfMain& m_main;
    TmyDataBase& m_db;
    TUserRightsFactory& m_rights;
    std::unique_ptr<TTablePageDispatcher> m_dispatcher;
    std::unique_ptr<TQBGridStorage> m_grids;
    TbottomEditPanel* m_bar = nullptr;
    TFindTextDialog* m_find = nullptr;
    TfBiblioteka* m_biblioteka = nullptr;
    TPersonnelPage* m_personnel = nullptr;
    bool m_gridsLoaded = false;
};
