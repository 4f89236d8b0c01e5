#pragma once
// The masked date and time fields of the editors: day-month-year with its calendar
// button, and hours:minutes. Both show their empty mask for the code 0.
#include <QWidget>

class QLineEdit;
class QToolButton;

// A masked day-month-year field with its calendar button. The calendar opens on
// the field's date, or on today when the field holds no valid date.
class TDateField : public QWidget
{
    Q_OBJECT
public:
    TDateField(const QString& name, QWidget* parent = nullptr);
    QLineEdit* edit() const { return m_edit; }
    QToolButton* calendarButton() const { return m_button; }
    QString text() const;       // as shown, blanks of the mask included
    int dateCode() const;       // 0 when the text is no valid date
    void setDateCode(int code); // empty mask for 0
    void setText(const QString& text);
signals:
    void picked(); // a date was chosen from the calendar

private:
    QLineEdit* m_edit;
    QToolButton* m_button;
};

// A masked hours:minutes field.
class TTimeField : public QWidget
{
    Q_OBJECT
public:
    TTimeField(const QString& name, QWidget* parent = nullptr);
    QLineEdit* edit() const { return m_edit; }
    QString text() const;       // as shown, blanks of the mask included
    void setTimeCode(int code); // empty mask for 0
    void setText(const QString& text);

private:
    QLineEdit* m_edit;
};
