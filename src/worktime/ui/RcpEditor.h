#pragma once
// "Edytuj czas pracy": the start and end of one work interval.
#include "WorkTime.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class TDateField;

class TfRCP : public QDialog
{
    Q_OBJECT
public:
    explicit TfRCP(QWidget* parent = nullptr);

    void setFields(const TRcpFields& f);
    TRcpFields fields() const;
    bool Result() const { return m_result; }
    TRcpInterval value() const { return m_value; }
    // Asked after the field checks for a valid interval: a refusal's text, or empty.
    std::function<QString(const TRcpInterval&)> extraCheck;
    // Asked last, for an interval that passed every check: false keeps the editor
    // open with nothing saved (the user declined to save an overlap).
    std::function<bool(const TRcpInterval&)> confirmSave;

    TDateField* fDATESTART() const { return m_dateStart; }
    TDateField* fDATEEND() const { return m_dateEnd; }
    QLineEdit* fTIMESTART() const { return m_timeStart; }
    QLineEdit* fTIMEEND() const { return m_timeEnd; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    void SaveClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* fieldOf(TRcpField f) const;
    TDateField* m_dateStart;
    TDateField* m_dateEnd;
    QLineEdit* m_timeStart;
    QLineEdit* m_timeEnd;
    QPushButton* m_save;
    QPushButton* m_cancel;
    bool m_result = false;
    TRcpInterval m_value;
};
