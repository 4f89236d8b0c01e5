#pragma once
// "Kartoteka osobowa": the add and edit dialog of one person.
#include "PersonnelFile.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDataSet;
class TfBiblioteka;
class TmyDataBase;

class TfOsobowa : public QDialog, public TEmployeeDialog
{
    Q_OBJECT
public:
    // dictionaries: the window the "[...]" buttons open (may be null: no shortcuts).
    TfOsobowa(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent = nullptr);

    // Shows rec; on a successful "&Zapisz" rec holds the typed values.
    bool Execute(TEmployeeRecord* rec) override;
    // Fills the controls (and the pick lists) from a record; Record reads them back.
    void Fill(const TEmployeeRecord& rec);
    TEmployeeRecord Record() const;

    // Without the dictionary right the "[...]" buttons are hidden.
    void setDictionaryRight(bool right);
    void applyDictionaryRight();

    QLineEdit* field(const QString& name) const; // fIDEMPLOYEE, fSURNAME, ...
    QComboBox* fUNIT() const { return m_unit; }
    QComboBox* fWORKPOS() const { return m_workpos; }
    QComboBox* fLOCALIZATION() const { return m_localization; }
    QCheckBox* fISFOREIGN() const { return m_foreign; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* dictionaryButton(int lookup) const
    {
        return m_dictButtons[lookup];
    } // 0 unit, 1 position, 2 location
    QToolButton* clearButton(int lookup) const { return m_clearButtons[lookup]; }

private slots:
    void SBZapiszClick();

private:
    void fillLookup(QComboBox* box, const QString& kind, int key);
    static int lookupKey(const QComboBox* box);

    TmyDataBase* m_db;
    TEmployeeRecord m_loaded; // what Fill received: the hidden columns come back from it
    bool m_dictionaryRight = true;
    QList<QLineEdit*> m_edits;
    QComboBox* m_unit;
    QComboBox* m_workpos;
    QComboBox* m_localization;
    QCheckBox* m_foreign;
    QPushButton* m_save;
    QPushButton* m_cancel;
    QToolButton* m_dictButtons[3];
    QToolButton* m_clearButtons[3];
};
