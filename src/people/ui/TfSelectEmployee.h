#pragma once
// "Wybierz pracownika": picks one person from the employee list.
//
//   TfSelectEmployee picker(&db, parent);
//   QString who;
//   if (picker.Choose(&who)) ...   // who is empty when nothing was chosen
#include <QDialog>

class QComboBox;
class QPushButton;
class TmyDataBase;

class TfSelectEmployee : public QDialog
{
    Q_OBJECT
public:
    explicit TfSelectEmployee(TmyDataBase* db, QWidget* parent = nullptr);

    // Re-reads the list and shows the picker; true when "&Ok" closed it.
    bool Choose(QString* employee);
    // Fills the pick list from the open employee list (Choose does it itself).
    void FillList();
    QString SelectedEmployee() const;

    QComboBox* fWHO() const { return m_who; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    TmyDataBase* m_db;
    QComboBox* m_who;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
