#pragma once
// "Biblioteka": the window in which any of the eighteen dictionaries is edited,
// its one-field entry dialog, and the "[...]" shortcuts of the editors.
//
//   TfBiblioteka biblioteka(&db, &options, mainWindow);   // created once
//   biblioteka.ShowOn(DictionaryPos::Units);              // modal, on a dictionary
//   AttachDictionaryShortcut(button, &biblioteka, DictionaryPos::Units, [&] { reloadUnits(); });
#include "Dictionaries.h"

#include <QDialog>

#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TGridColumnsModel;
class TDataSetCursor;
class TListGridLink;
class TmyDataBase;
struct ProgramOptions;

class TfEditBibliotekaAll : public QDialog, public TDictionaryEntryDialog
{
    Q_OBJECT
public:
    explicit TfEditBibliotekaAll(QWidget* parent = nullptr);
    bool Execute(const QString& caption, const QString& label, QString* description) override;

    QLineEdit* FOpis() const { return m_opis; }
    QLabel* label() const { return m_label; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private slots:
    void SBZapiszClick();

private:
    QLabel* m_label;
    QLineEdit* m_opis;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

class TfBiblioteka : public QDialog
{
    Q_OBJECT
public:
    TfBiblioteka(TmyDataBase* db, const ProgramOptions* options, QWidget* parent = nullptr);
    ~TfBiblioteka() override;

    // Shows the window modally on the given pick-list position.
    void ShowOn(int position);

    TDictionaryBook& book() { return m_book; }
    TfEditBibliotekaAll* entryDialog() const { return m_entry; }
    QComboBox* CBSlownik() const { return m_slownik; }
    QTableView* grid() const { return m_grid; }

public slots:
    void CBSlownikChange();
    void SBAddClick();
    void SBEdytujClick();
    void SBUsunClick();
    void SBKopiujClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TmyDataBase* m_db;
    const ProgramOptions* m_options;
    TDictionaryBook m_book;
    TfEditBibliotekaAll* m_entry;
    QComboBox* m_slownik;
    QTableView* m_grid;
    TGridColumnsModel* m_model;
    TDataSetCursor* m_cursor;
    TListGridLink* m_link;
};

// A "[...]" button that opens the window on a dictionary and, when it closes,
// lets the editor re-read its pick list.
void AttachDictionaryShortcut(QAbstractButton* button, TfBiblioteka* window, int position,
                              std::function<void()> reloadPickList);

// Fills a pick list with the entries of one dictionary kind (key as item data) and
// selects the entry of `key`; -1, or a key deleted meanwhile, leaves it empty.
void FillDictionaryLookup(QComboBox* box, TmyDataBase* db, const QString& kind, int key);

// Without the dictionary right the shortcuts of the personnel, notes, meetings,
// schedule-term, progress, problems and reservation editors are hidden; call it at
// login and again after every view.
void SetDictionaryShortcutsVisible(const QList<QAbstractButton*>& buttons, bool dictionaryRight);
