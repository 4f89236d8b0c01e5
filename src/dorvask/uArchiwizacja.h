#pragma once
#include "ArchiwizacjaLogic.h"
#include "Harmonogram.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TBackupCheck;

// The backup tool's window: reads the fields, asks the logic, shows the result.
class TfArchiwizacja : public QWidget
{
    Q_OBJECT
public:
    // productArgument: the first command-line argument (may be empty).
    explicit TfArchiwizacja(const QString& productArgument, QWidget* parent = nullptr);

    // Where doBackup.sh and doRestore.sh lie and run (the program's own folder by
    // default); relative file names in the fields mean files in this folder.
    void setScriptFolder(const QString& folder)
    {
        m_scriptFolder = folder;
        m_workFolder = folder;
    }
    QString scriptFolder() const { return m_scriptFolder; }
    // Where the scripts run when it is not their own folder (a read-only installation).
    void setWorkFolder(const QString& folder) { m_workFolder = folder; }
    QString workFolder() const { return m_workFolder; }
    QString productCode() const { return m_productCode; }
    QString productTitle() const { return m_productTitle; }
    bool ending() const { return m_ending; }

    QLineEdit* field(TField f) const;
    // The service manager the schedule talks to ("systemctl --user" normally).
    void setSystemctl(const TSystemctl& systemctl) { m_systemctl = systemctl; }

public slots:
    // First show only: choose the product and read its machine-store key.
    void FormShow();
    void SBArchiwizacjaClick();
    void restoreClick();
    void chooseBackupDatabaseClick();  // [...] beside editDBUrl1
    void chooseBackupFileClick();      // [...] beside editDBBakDir1
    void chooseRestoreFileClick();     // [...] beside editDBBakDir2
    void chooseRestoreDatabaseClick(); // [...] beside editDBUrl2
    void editDBBakDir2Exit();
    // " Harmonogram ": backups on a schedule.
    void HarmonogramClick();
    // " Sprawdź kopię ": restores the chosen backup into a scratch database and
    // compares it with what was recorded when it was made.
    void SprawdzKopieClick();

signals:
    // A command passed its checks and its script was asked to start.
    void scriptStarted(const QString& script);
    // "Sprawdź kopię" has its verdict (also shown to the user).
    void checkFinished(bool good, const QString& message);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refuse(const TRefusal& r);
    void startedMessage(const QString& text);
    QString chooseFile(const QString& title, const QString& filter, bool save, QString* lastChosen,
                       const QString& proposal);

    QString m_argument;
    QString m_scriptFolder;
    QString m_workFolder;
    QString m_productCode;
    QString m_productTitle;
    bool m_firstShow = true;
    bool m_ending = false;

    QLabel* m_labTitle;
    QLineEdit* m_editDBUrl1;
    QLineEdit* m_editDBUser1;
    QLineEdit* m_editDBPwd1;
    QLineEdit* m_editDBBakDir1;
    QLineEdit* m_editDBBakDir2;
    QLineEdit* m_editDBUser2;
    QLineEdit* m_editDBPwd2;
    QLineEdit* m_editDBUrl2;
    QPlainTextEdit* m_help;
    QPushButton* m_sbSprawdz;
    TBackupCheck* m_check;
    TSystemctl m_systemctl;

    // Each file dialog keeps the last name chosen in it.
    QString m_chosenUrl1;
    QString m_chosenBakDir1;
    QString m_chosenBakDir2;
    QString m_chosenUrl2;
};
