/*
 * Lets the user write one message to employees picked from a group and gives it to a mail sender
 * that the window owns as a member. Prepare sets the opening state, and the private fields hold a
 * project key, a recipient mode and an employee alongside the widgets. Accessors and public slots
 * let code outside the class reach the widgets and run the same steps as the buttons.
 */
#pragma once
// "Wyślij wiadomość": a message for chosen employees, handed to the mail client.
#include "EmailMessages.h"
#include "MapiSendMail.h"

#include <QDialog>

class IniFile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TmyDataBase;
struct ProgramOptions;

class TfSendEmail : public QDialog
{
    Q_OBJECT
public:
    TfSendEmail(TmyDataBase& db, ProgramOptions& options, IniFile* ini, QWidget* parent = nullptr);

    // Resets the window for the tree's selection (group, recipients, kind, subject, body).
    void Prepare(const TSendOpening& opening);

    // Returns the member itself and not a copy, so changes reach the window's own sender, and the
    // reference is valid only while the window lives.
    TMapiSendMail& mail() { return m_mail; }
    QComboBox* fTYPEOFMEMBERSLIST() const { return m_groups; }
    QListWidget* membersList() const { return m_members; }
    QComboBox* cbEmailType() const { return m_kinds; }
    QLineEdit* subject() const { return m_subject; }
    QPlainTextEdit* body() const { return m_body; }
    QCheckBox* cbSendAsSMTP() const { return m_smtp; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* closeButton() const { return m_close; }

public slots:
    void FillGroupList();
    void FillRecipientList();
    void sendClick();  // "Wyślij email"
    void closeClick(); // "&Zamknij"
    void fTYPEOFMEMBERSLISTChange();
    void cbEmailTypeCloseUp();
    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void reloadKinds();
    int currentGroup() const;

    // Held by reference, like m_options, so the database and the options must both outlive the
    // window.
    TmyDataBase& m_db;
    ProgramOptions& m_options;
    IniFile* m_ini;
    TMapiSendMail m_mail;
    QComboBox* m_groups;
    QListWidget* m_members;
    QComboBox* m_kinds;
    QLineEdit* m_subject;
    QPlainTextEdit* m_body;
    QCheckBox* m_smtp;
    QPushButton* m_send;
    QPushButton* m_close;
    int m_projectKey = 0;
    TRecipientMode m_mode = TRecipientMode::Nobody;
    QString m_employee;
    bool m_smtpAtShow = false;
    bool m_filling = false;
};
