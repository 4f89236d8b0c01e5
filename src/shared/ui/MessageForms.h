#pragma once
#include "../Messenger.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QAbstractItemView;
class QTableView;
class QWheelEvent;

// Modal box with a text and one button "  &OK    "; Enter and Escape close it.
class TinfoForm : public QDialog
{
    Q_OBJECT
public:
    explicit TinfoForm(QWidget* parent = nullptr);
    void setup(const QString& caption, const QString& text);
    QLabel* label() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }

private:
    QLabel* m_text;
    QPushButton* m_ok;
};

// Yes/no question; Escape and closing the window answer "no".
class TquestionForm : public QDialog
{
    Q_OBJECT
public:
    explicit TquestionForm(QWidget* parent = nullptr);
    void setup(const QString& caption, const QString& text);
    // Names the two answers; the rejecting one becomes the default, since a choice
    // that is not yes/no has no answer to take lightly.
    void setChoices(const QString& acceptText, const QString& rejectText);
    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }

private:
    QLabel* m_text;
    QPushButton* m_yes;
    QPushButton* m_no;
};

// One-line input. Max length and masked mode are set before each use; the masked
// mode is reset after every use.
class TpromptForm : public QDialog
{
    Q_OBJECT
public:
    explicit TpromptForm(QWidget* parent = nullptr);
    void setup(const QString& caption, const QString& text, const QString& initial);
    void setMaxLength(int n);
    void setMasked(bool on);
    QString value() const;
    QLineEdit* edit() const { return m_edit; }
    int exec() override;

private:
    QLabel* m_text;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// The Messenger of the windowed programs.
class QtMessenger : public Messenger
{
public:
    void showInfo(const QString& caption, const QString& text) override;
    bool ask(const QString& caption, const QString& text) override;
    bool prompt(const QString& caption, const QString& text, const QString& initial, QString* value,
                int maxLength = 0, bool masked = false) override;
    bool choose(const QString& caption, const QString& text, const QString& acceptText,
                const QString& rejectText) override;
};

// Installs a QtMessenger for the life of the process.
void InstallQtMessenger();

// The wait cursor over the program while a long step runs (a report read and laid
// out); a message shown meanwhile has the ordinary cursor.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Shows the system information box of a second copy ("Informacja").
void ShowAlreadyRunning(const QString& text);

// Mouse wheel over a grid moves the current row by -(delta / 120) rows.
bool GridMouseWheel(QAbstractItemView* grid, QWheelEvent* event);

// The add-ons' mouse wheel (WheelTopRow): scrolls the grid so its top row moves by
// -(delta / 120) rows, leaving the current row and the selection as they are. A wheel
// outside the grid's viewport does nothing. Returns true: the message is used up.
bool GridWheelTopRow(QTableView* grid, QWheelEvent* event);
