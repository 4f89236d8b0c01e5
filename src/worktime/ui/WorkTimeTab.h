#pragma once
// The task's tab "Czas pracy": the working employee, the start/stop toggle, the
// corrections and the intervals of that employee on the task.
#include "WorkTime.h"

#include <QAbstractTableModel>
#include <QWidget>

class QComboBox;
class QPushButton;
class QTableView;
class TfRCP;
class TmyDataBase;
class TUserRightsFactory;

// The list's two shown columns over the dataset. Rows come and go as rows, so the
// grid keeps the column widths the user set.
class TRcpGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TRcpGridModel(TDataSet* ds, QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Follows the dataset after it was opened or closed.
    void sync();

private:
    TDataSet* m_ds;
    int m_rows = 0;
};

class TWorkTimeTab : public QWidget
{
    Q_OBJECT
public:
    TWorkTimeTab(TmyDataBase& db, TUserRightsFactory& rights, QWidget* parent = nullptr);

    TWorkTime& logic() { return m_work; }
    QComboBox* fEMPLFORRCP() const { return m_employee; }
    QPushButton* rcpStartStop() const { return m_startStop; }
    QPushButton* rcpEdit() const { return m_edit; }
    QPushButton* rcpDelete() const { return m_delete; }
    QTableView* rcpGrid() const { return m_grid; }
    TfRCP* editor() const { return m_editor; }
    int taskKey() const { return m_task; }
    QString currentEmployee() const;

public slots:
    // The tab became current for a task (zadaniaZakladkiChange).
    void Enter(int taskKey);
    // The node's rights: the toggle, and the corrections.
    void ApplyRights(bool startStop, bool editDelete);
    // Selects the employee in the selector and refreshes; false when he is not in it.
    bool SelectEmployee(const QString& employee);
    void Refresh();
    void rcpStartStopClick();
    void rcpEditClick();
    void rcpDeleteClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRow();
    TmyDataBase& m_db;
    TWorkTime m_work;
    QComboBox* m_employee;
    QPushButton* m_startStop;
    QPushButton* m_edit;
    QPushButton* m_delete;
    QTableView* m_grid;
    TRcpGridModel* m_model;
    TfRCP* m_editor;
    int m_task = 0;
    bool m_filling = false;
    bool m_mayStartStop = false;
    bool m_mayEdit = false;
};
