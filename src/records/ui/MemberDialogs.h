/*
 * Declares two dialogs for a project's member list: one offers a team box, an employee list and a
 * rights box, the other the rights box alone. Each is a Qt dialog and also implements an abstract
 * interface, so a caller can run it through Execute, passing the list by reference and a pointer
 * for the choice. The accessors expose the inner widgets without giving them away.
 */
#pragma once
// "Dodaj nowego członka projektu" (several employees at once, narrowed by team) and
// "Zmień grupę uprawnień dla członka projektu".
#include "MemberList.h"

#include <QDialog>

class QAbstractButton;
class QComboBox;
class QListWidget;
class QPushButton;
class TfBiblioteka;

// QDialog has to stay the first base, because Qt's moc requires the QObject-derived class in that
// place.
class TfMembers : public QDialog, public TMembersDialog
{
    Q_OBJECT
public:
    TfMembers(TfBiblioteka* dictionaries, QWidget* parent = nullptr);
    bool Execute(TMemberList& list, TMemberChoice* choice) override;

    QComboBox* teamBox() const { return m_team; }
    QListWidget* employeeList() const { return m_employees; }
    QComboBox* rightsBox() const { return m_rights; }
    QPushButton* saveButton() const { return m_save; }
    QList<QAbstractButton*> dictionaryButtons() const { return m_dictButtons; }
    void setDictionaryRight(bool right);

public slots:
    void SBZapiszClick();
    void fTeamChange(int index);

private:
    void fillRights(int key);
    // Starts as null, whereas the widget pointers below have no initialiser and are undefined
    // until the constructor sets them.
    TMemberList* m_list = nullptr;
    QComboBox* m_team;
    QListWidget* m_employees;
    QComboBox* m_rights;
    QPushButton* m_save;
    QPushButton* m_cancel;
    QList<QAbstractButton*> m_dictButtons;
    bool m_result = false;
};

class TfMemberRight : public QDialog, public TMemberRightDialog
{
    Q_OBJECT
public:
    TfMemberRight(TfBiblioteka* dictionaries, QWidget* parent = nullptr);
    bool Execute(TMemberList& list, int* rightsGroup) override;

    QComboBox* rightsBox() const { return m_rights; }
    QPushButton* saveButton() const { return m_save; }
    QList<QAbstractButton*> dictionaryButtons() const { return m_dictButtons; }
    void setDictionaryRight(bool right);

public slots:
    void SBZapiszClick();

private:
    void fillRights(int key);
    TMemberList* m_list = nullptr;
    QComboBox* m_rights;
    QPushButton* m_save;
    QPushButton* m_cancel;
    QList<QAbstractButton*> m_dictButtons;
    bool m_result = false;
};
