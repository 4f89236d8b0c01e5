#pragma once
// "Zmiana statusów": the status a whole subtree gets, and whether the selected
// element itself is left out.
#include <QDialog>

class QCheckBox;
class QComboBox;

class TfChangeStatus : public QDialog
{
    Q_OBJECT
public:
    explicit TfChangeStatus(QWidget* parent = nullptr);
    // The status names, 1..4 in order.
    void setStatuses(const QList<QPair<int, QString>>& statuses);
    int status() const;
    bool onlyChildren() const;
    QComboBox* statusList() const { return m_status; }
    QCheckBox* onlyChildrenBox() const { return m_onlyChildren; }

private:
    QComboBox* m_status;
    QCheckBox* m_onlyChildren;
};
