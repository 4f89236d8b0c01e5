/*
 * Two composite widgets that hold a date or a time as masked text and take it from callers as an
 * integer code. Setting goes from code to text, and dateCode() parses the shown text at each call,
 * so no separate value has to be kept in step with what the user types. The calendar button reads
 * the date through dateCode() and writes the choice back through setDateCode().
 */
#include "DateFields.h"

#include "Clock.h"
#include "DateUtils.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

TDateField::TDateField(const QString& name, QWidget* parent) : QWidget(parent)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(name);
    const QString sep = QString(DateSeparator());
    // After the semicolon stands the mask's blank character, a space, so an unfilled position
    // reads as a space.
    m_edit->setInputMask(QStringLiteral("99") + sep + QStringLiteral("99") + sep + QStringLiteral("9999; "));
    m_edit->setMaximumWidth(100);
    m_button = new QToolButton(this);
    m_button->setObjectName(name + QStringLiteral("Calendar"));
    m_button->setText(QStringLiteral("..."));
    m_button->setToolTip(QStringLiteral("Wybierz datę z kalendarza"));
    l->addWidget(m_edit);
    l->addWidget(m_button);
    l->addStretch();
    // Focus given to the whole widget lands in the line edit.
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, [this] {
        QDialog d(this);
        d.setObjectName(QStringLiteral("fCalendar"));
        d.setWindowTitle(QStringLiteral("Kalendarz"));
        auto* cl = new QVBoxLayout(&d);
        auto* cal = new QCalendarWidget(&d);
        cal->setObjectName(QStringLiteral("calendar"));
        // month and day names in Polish whatever the system's locale (C.UTF-8 gives English)
        cal->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
        cal->setFirstDayOfWeek(Qt::Monday);
        const QDate current = DateCodeToDate(dateCode());
        cal->setSelectedDate(current.isValid() ? current : Clock::now().date());
        cl->addWidget(cal);
        // Double-click or Enter on a day closes the dialog as accepted; closing it another way
        // leaves the field as it was.
        connect(cal, &QCalendarWidget::activated, &d, &QDialog::accept);
        if (d.exec() == QDialog::Accepted) {
            // Set before picked() goes out, so that its receivers already read the new date.
            setDateCode(DateToDateCode(cal->selectedDate()));
            emit picked();
        }
    });
}

QString TDateField::text() const
{
    // displayText() keeps the mask's blanks and separators; QLineEdit::text() would drop the
    // blanks.
    return m_edit->displayText();
}

int TDateField::dateCode() const
{
    return CalendarDateTextToCode(m_edit->displayText());
}

void TDateField::setDateCode(int code)
{
    if (code == 0)
        m_edit->clear();
    else
        m_edit->setText(DateCodeToText(code));
}

void TDateField::setText(const QString& text)
{
    m_edit->setText(text);
}

TTimeField::TTimeField(const QString& name, QWidget* parent) : QWidget(parent)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(name);
    m_edit->setInputMask(QStringLiteral("99:99; "));
    m_edit->setMaximumWidth(60);
    l->addWidget(m_edit);
    l->addStretch();
    setFocusProxy(m_edit);
}

QString TTimeField::text() const
{
    return m_edit->displayText();
}

void TTimeField::setTimeCode(int code)
{
    if (code == 0)
        m_edit->clear();
    else
        m_edit->setText(TimeCodeToText(code));
}

void TTimeField::setText(const QString& text)
{
    m_edit->setText(text);
}
