#pragma once
// The small windows of the organizer: the deadline check's result "Sprawdzenie
// terminów", the due note "Notatka", the notepad "Notatki" and the index card
// "Fiszka - notatki tymczasowe".
#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDateField;
class TmyDataBase;
struct ProgramOptions;

// Writes the lines as a UTF-8 text file, whole or not at all.
bool SaveLinesToFile(const QStringList& lines, const QString& fileName);

class TfSprawdzenieDat : public QDialog
{
    Q_OBJECT
public:
    explicit TfSprawdzenieDat(QWidget* parent = nullptr);
    void setLines(const QStringList& lines);
    QStringList lines() const { return m_lines; }
    QPlainTextEdit* output() const { return m_output; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* saveButton() const { return m_save; }
    // Asks for the file (the tests answer it); empty when cancelled.
    std::function<QString()> askFileName;

public slots:
    void SBZapiszClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList m_lines;
    QPlainTextEdit* m_output;
    QPushButton* m_ok;
    QPushButton* m_save;
};

class TfShowNotatka : public QDialog
{
    Q_OBJECT
public:
    explicit TfShowNotatka(QWidget* parent = nullptr);
    void setNote(const QString& text);
    QPlainTextEdit* notatka() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* deleteButton() const { return m_delete; }
    bool deleteChosen() const { return m_deleteChosen; }
    bool askBeforeDelete = true;

private:
    QPlainTextEdit* m_text;
    QPushButton* m_ok;
    QPushButton* m_delete;
    bool m_deleteChosen = false;
};

class TfNotatki : public QDialog
{
    Q_OBJECT
public:
    TfNotatki(TmyDataBase* db, QWidget* parent = nullptr);
    // Shows slot 1 of the data module's notepad; every close stores the current slot.
    void ShowNotes();
    int current() const { return m_index; } // 0-based
    bool askBeforeClear = true;

    QLineEdit* ilosc_n() const { return m_number; }
    QPlainTextEdit* notatka() const { return m_memo; }
    TDateField* termin() const { return m_date; }
    QPushButton* prevButton() const { return m_prev; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* okButton() const { return m_ok; }

public slots:
    void prevClick();
    void nextClick();
    void usunClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    void store();
    void showSlot(int index);
    TmyDataBase* m_db;
    int m_index = 0;
    QLineEdit* m_number;
    QPlainTextEdit* m_memo;
    TDateField* m_date;
    QPushButton* m_prev;
    QPushButton* m_next;
    QPushButton* m_clear;
    QPushButton* m_ok;
};

class TfFiszka : public QDialog
{
    Q_OBJECT
public:
    explicit TfFiszka(QWidget* parent = nullptr);
    // The two lines every log-in starts with.
    void Clear();
    QPlainTextEdit* memo() const { return m_memo; }
    QCheckBox* cbTop() const { return m_top; }
    QPushButton* okButton() const { return m_ok; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_memo;
    QCheckBox* m_top;
    QPushButton* m_ok;
};
