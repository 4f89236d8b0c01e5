#pragma once
// "Uprawnienia": the modal window in which the administrator (or a manager allowed to)
// names the managers, fills the teams, sets what each project rights group allows,
// grants the two program rights and keeps the login accounts. Every change is written
// at once; only the accounts page has its own save.
#include "RightsAdmin.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListView;
class QPushButton;
class QTabWidget;
class QToolButton;
class TfBiblioteka;
class TmyDataBase;
struct TOrganizerContext;

class TfUprawnienia : public QDialog
{
    Q_OBJECT
public:
    enum Page { Managers = 0, Teams, ProjectRights, ProgramRights, Accounts };

    TfUprawnienia(TmyDataBase& db, TfBiblioteka* biblioteka, QWidget* parent = nullptr);

    // Re-reads the teams and rights groups, puts each pick list on its first entry,
    // shows and loads the managers page and shows the window modally.
    void Execute();
    // What Execute does before the window shows (a test shows it itself).
    void Prepare();

    TRightsAdmin& admin() { return m_admin; }
    QTabWidget* pages() const { return m_pages; }
    QListView* leftList(Page p) const;  // managers, teams, program rights
    QListView* rightList(Page p) const; // managers, teams, program rights
    QPushButton* addButton(Page p) const;
    QPushButton* removeButton(Page p) const;
    QComboBox* fTeams() const { return m_teams; }
    QComboBox* fRightGroups() const { return m_rightGroups; }
    QComboBox* cbRightType() const { return m_rightType; }
    QCheckBox* actionBox(int action) const { return m_actionBoxes.value(action); }
    QCheckBox* switchAllBox(int group) const { return m_switchAll.value(group); } // 0..7
    QCheckBox* masterBox() const { return m_master; }
    QGroupBox* actionsPanel() const { return m_actionsPanel; }
    QListView* usersList() const { return m_users; }
    QLineEdit* usrLogin() const { return m_login; }
    QLineEdit* usrPwd() const { return m_pwd; }
    QCheckBox* cbActive() const { return m_active; }
    QPushButton* usrAdd() const { return m_usrAdd; }
    QPushButton* usrSave() const { return m_usrSave; }
    QPushButton* usrDelete() const { return m_usrDelete; }
    QString shownEmployee() const { return m_employee; }

public slots:
    void LoadPage(int page);
    void SBAddManagersClick();
    void SBRemoveManagersClick();
    void SBAddTeamClick();
    void SBRemoveTeamClick();
    void SBGrantRightClick();
    void SBRevokeRightClick();
    void usrAddClick();
    void usrSaveClick();
    void usrDeleteClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildListsPage(Page p, const QString& leftCaption, const QString& rightCaption,
                            const QString& addHint, const QString& removeHint, const QString& explanation,
                            QWidget* pickRow);
    QWidget* buildProjectRightsPage();
    QWidget* buildAccountsPage();
    QWidget* pickRow(const QString& caption, QComboBox* box, QToolButton* shortcut);
    void watchPickList(QComboBox* box, Page page);
    void fillPickList(QComboBox* box, const QList<TDictionaryItem>& items, bool keepCurrent);
    void reloadTeamsPickList();
    void reloadRightGroupsPickList();
    void loadManagers();
    void loadTeam();
    void loadProjectRights();
    void loadProgramRights();
    void loadAccounts();
    void showAccount(const QString& employee);
    void showNoAccount(); // no employee chosen: fields and buttons disabled
    void accountEdited();
    void actionBoxToggled(int action, bool on);
    void setMembers(const QList<TProjectAction>& members, bool on);
    QStringList selectedKeys(QListView* view) const;
    void attachList(QListView* view, const char* dataSet);

    TmyDataBase& m_db;
    TfBiblioteka* m_biblioteka;
    TRightsAdmin m_admin;
    bool m_loading = false; // lists and boxes are being filled: change events write nothing
    QString m_employee;     // the employee whose account is shown

    QTabWidget* m_pages;
    QHash<int, QListView*> m_left, m_right;
    QHash<int, QPushButton*> m_add, m_remove;
    QComboBox* m_teams;
    QComboBox* m_rightGroups;
    QComboBox* m_rightType;
    QToolButton* m_teamsShortcut;
    QToolButton* m_groupsShortcut;
    QGroupBox* m_actionsPanel = nullptr;
    QHash<int, QCheckBox*> m_actionBoxes;
    QHash<int, QCheckBox*> m_switchAll;
    QCheckBox* m_master = nullptr;
    QListView* m_users = nullptr;
    QLineEdit* m_login = nullptr;
    QLineEdit* m_pwd = nullptr;
    QCheckBox* m_active = nullptr;
    QPushButton* m_usrAdd = nullptr;
    QPushButton* m_usrSave = nullptr;
    QPushButton* m_usrDelete = nullptr;
};

// Puts the window behind the "Uprawnienia" button of the Słowniki page.
TfUprawnienia* InstallRightsAdmin(TOrganizerContext& ctx, TfBiblioteka* biblioteka);
