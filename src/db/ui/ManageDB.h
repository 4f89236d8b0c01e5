#pragma once
#include "ConnectionConfig.h"
#include "DatabaseCreator.h"

#include <QDialog>

class IniFile;
class QLabel;
class QLineEdit;
class QTabWidget;
class TmyDataBase;

// "Konfiguracja bazy danych": quick creation on the embedded default, advanced
// creation on a local path or host:/path, or an existing database.
class TfManageDB : public QDialog
{
    Q_OBJECT
public:
    TfManageDB(TmyDataBase& db, IniFile& ini, ConnectionSettings& remembered, QWidget* parent = nullptr);

    QLineEdit* crName;
    QLineEdit* crUser;
    QLineEdit* crPassword;
    QLineEdit* opName;
    QLineEdit* opUser;
    QLineEdit* opPassword;

public slots:
    void FormShow();
    void CreateQuickClick();
    void CreateDBClick();
    void OpenDBClick();
    void crNameChooseClick();
    void opNameChooseClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void focusField(TManageField f, QLineEdit* location, QLineEdit* user, QLineEdit* password);
    TmyDataBase& m_db;
    IniFile& m_ini;
    ConnectionSettings& m_remembered;
    TDatabaseCreator m_creator;
    QTabWidget* m_tabs;
    QLabel* m_current;
    QLabel* m_serverUser; // the note under the creation fields for a server location
};
