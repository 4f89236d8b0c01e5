#pragma once
// The editors of the five node-level record kinds ("Notatka", "Termin", "Spotkanie",
// "Zgłoszony problem", "Etap postępu"): modal tool windows that show a record, check
// it on "&Zapisz" and give the typed values back. One class holds what they share;
// each kind's class lays out its own fields.
#include "RecordList.h"

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TDateField;
class TfBiblioteka;
class TmyDataBase;

// A memo that refuses text beyond its limit in characters (typed or pasted).
void LimitPlainText(QPlainTextEdit* memo, int maxLength);

class TfRecordEditor : public QDialog, public TRecordDialog
{
    Q_OBJECT
public:
    TRecordKind kind() const { return m_kind; }

    // Reloads the lookups, fills the controls and shows the window: in view mode
    // read-only with "&OK", else until "&Zapisz" (true, rec holds the typed values)
    // or "&Anuluj" / Esc / closing (false).
    bool Execute(TRecord* rec, TDialogMode mode) override;
    void Fill(const TRecord& rec);
    TRecord Record() const;
    // Re-reads the dictionaries of the lookups (the list keeps the chosen entry).
    void ReloadLookups();

    // Without the dictionary right the "[...]" buttons stay hidden.
    void setDictionaryRight(bool right);
    QList<QAbstractButton*> dictionaryButtons() const;

    bool result() const { return m_result; }
    TDateField* dateField() const { return m_date; }
    TDateField* date2Field() const { return m_date2; }
    QLineEdit* timeEdit() const { return m_time; }
    QLineEdit* nameEdit() const { return m_name; }
    QComboBox* milestoneCombo() const { return m_milestone; }
    QLineEdit* durationEdit() const { return m_duration; }
    QComboBox* lookup(int i) const { return m_lookups[i]; }
    QToolButton* clearButton(int i) const { return m_clear[i]; }
    QSpinBox* lpEdit() const { return m_lp; }
    QPlainTextEdit* bodyEdit() const { return m_body; }
    QCheckBox* flagBox() const { return m_flag; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    void SBZapiszClick();

protected:
    TfRecordEditor(TRecordKind kind, TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent);
    // The layout helpers of the kinds' constructors, in the order of the window.
    void addDate(const QString& label, bool second = false);
    void addTime(const QString& label);
    void addName(const QString& label);
    void addMilestone(const QString& label);
    void addDuration(const QString& label);
    void addLookup(int i, const QString& label, const QString& dictKind, int position,
                   const QString& clearHint);
    void addLp(const QString& label);
    void addBody(const QString& label);
    void addFlag(const QString& caption);
    void finish();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fillLookup(int i, int key);
    int box(int i) const; // the lookup's key, -1 for none
    void fillMilestones();
    void saveOnEnter(QWidget* w);

    TRecordKind m_kind;
    TmyDataBase* m_db;
    TfBiblioteka* m_dictionaries;
    QGridLayout* m_grid;
    int m_row = 0;
    bool m_result = false;
    bool m_dictionaryRight = true;
    TDateField* m_date = nullptr;
    TDateField* m_date2 = nullptr;
    QLineEdit* m_time = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_milestone = nullptr;
    QLineEdit* m_duration = nullptr;
    QComboBox* m_lookups[2] = {nullptr, nullptr};
    QString m_lookupKinds[2];
    QToolButton* m_clear[2] = {nullptr, nullptr};
    QList<QAbstractButton*> m_dictButtons;
    QSpinBox* m_lp = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QCheckBox* m_flag = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

class TfNotes : public TfRecordEditor
{
    Q_OBJECT
public:
    TfNotes(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent = nullptr);
};

class TfScheduler : public TfRecordEditor
{
    Q_OBJECT
public:
    TfScheduler(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent = nullptr);
};

class TfMeet : public TfRecordEditor
{
    Q_OBJECT
public:
    TfMeet(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent = nullptr);
};

class TfProblems : public TfRecordEditor
{
    Q_OBJECT
public:
    TfProblems(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent = nullptr);
};

class TfProgress : public TfRecordEditor
{
    Q_OBJECT
public:
    TfProgress(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent = nullptr);
};

// The editor of a kind (members excluded).
TfRecordEditor* CreateRecordEditor(TRecordKind kind, TmyDataBase* db, TfBiblioteka* dictionaries,
                                   QWidget* parent);
