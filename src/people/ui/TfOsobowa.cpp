/*
 * Builds the form for one person from two constant tables, one for the text boxes and one for the
 * three pick lists, and moves a record through it. Execute fills the controls and runs the dialog
 * modally; the save button reads them back with Record, has CheckEmployee judge the result and
 * closes only when it passes. m_loaded carries the data between these steps: first the record
 * received, then the one accepted. Fill and Record rely on the order of kEdits, so a text box
 * added or moved there has to change in both.
 */
#include "TfOsobowa.h"

#include "DataBase.h"
#include "Dictionaries.h"
#include "Messenger.h"
#include "TfBiblioteka.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// One text box: name becomes the object name that field() searches for, label is UTF-8 text,
// maxLength limits the typing.
struct EditDef {
    const char* name;
    const char* label;
    int maxLength;
};
// In the order of the dialog.
const EditDef kEdits[] = {
    {"fIDEMPLOYEE", "Numer ewidencyjny", EmployeeLimits::IDEMPLOYEE},
    {"fSURNAME", "Nazwisko", EmployeeLimits::SURNAME},
    {"fNAME", "Imię", EmployeeLimits::NAME},
    {"fNIP", "NIP", EmployeeLimits::NIP},
    {"fADDRESS", "Ulica", EmployeeLimits::ADDRESS},
    {"fNUMBER", "Numer domu", EmployeeLimits::NUMBER},
    {"fPOSTCODE", "Kod pocztowy", EmployeeLimits::POSTCODE},
    {"fCITY", "Miasto", EmployeeLimits::CITY},
    {"fCOUNTRY", "Kraj", EmployeeLimits::COUNTRY},
    {"fPHONE", "Telefon (-y)", EmployeeLimits::PHONE},
    {"fCONTACT", "Adres kontaktowy", EmployeeLimits::CONTACT},
    {"fEMAIL", "Email", EmployeeLimits::EMAIL},
    {"fOTHER", "Inne", EmployeeLimits::OTHER},
};
// One pick list: kind selects the dictionary its entries come from, position is handed to the
// shortcut that opens the dictionary window.
struct LookupDef {
    const char* name;
    const char* label;
    const char* kind;
    int position;
    const char* clearHint;
};
// The index here is also the index into m_dictButtons and m_clearButtons, and plus one it is the
// number in the button names: the second row gives SBSlownik2 and SBClear2. Fill repeats the kind
// codes, so change them together.
const LookupDef kLookups[3] = {
    {"fUNIT", "Dział", "UNITN", DictionaryPos::Units, "Nie wskazuj żadnego działu"},
    {"fWORKPOS", "Stanowisko", "POSIT", DictionaryPos::Positions, "Nie wskazuj żadnego stanowiska"},
    {"fLOCALIZATION", "Lokalizacja", "LOCAL", DictionaryPos::Locations, "Nie wskazuj żadnej lokalizacji"},
};
} // namespace

TfOsobowa::TfOsobowa(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("fOsobowa"));
    setWindowTitle(QStringLiteral("Kartoteka osobowa"));
    auto* grid = new QGridLayout;
    int row = 0;
    // Appends one label and box row; row is captured by reference, so the pick lists placed
    // between two runs of this lambda continue the same numbering.
    auto addEdit = [&](const EditDef& d) {
        auto* label = new QLabel(QString::fromUtf8(d.label), this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(d.name));
        edit->setMaxLength(d.maxLength);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1, 1, 3);
        ++row;
        m_edits << edit;
    };
    // The first four boxes, up to fNIP, stand above the pick lists; the other nine follow below
    // them. m_edits still ends up in the order of kEdits.
    for (int i = 0; i < 4; ++i)
        addEdit(kEdits[i]);
    // Addresses of the members, so that the loop can store each new box in its own field.
    QComboBox** boxes[3] = {&m_unit, &m_workpos, &m_localization};
    for (int i = 0; i < 3; ++i) {
        const LookupDef& d = kLookups[i];
        auto* label = new QLabel(QString::fromUtf8(d.label), this);
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(d.name));
        label->setBuddy(box);
        *boxes[i] = box;
        auto* dots = new QToolButton(this);
        dots->setObjectName(QStringLiteral("SBSlownik%1").arg(i + 1));
        dots->setText(QStringLiteral("[...]"));
        dots->setToolTip(QStringLiteral("Edytuj słowniki"));
        auto* clear = new QToolButton(this);
        clear->setObjectName(QStringLiteral("SBClear%1").arg(i + 1));
        clear->setText(QStringLiteral("X"));
        clear->setToolTip(QString::fromUtf8(d.clearHint));
        clear->setAccessibleName(QString::fromUtf8(d.clearHint));
        // Index -1 means no selection, which lookupKey reports as key -1.
        connect(clear, &QToolButton::clicked, box, [box] { box->setCurrentIndex(-1); });
        if (dictionaries) {
            const QString kind = QLatin1String(d.kind);
            // The callback reopens the dictionary's list and refills the box. lookupKey is
            // evaluated before the refill starts, so the entry selected until then is asked for
            // again.
            AttachDictionaryShortcut(dots, dictionaries, d.position, [this, box, kind] {
                m_db->OpenList(m_db->dictionaryList(kind), 36);
                fillLookup(box, kind, lookupKey(box));
            });
        }
        m_dictButtons[i] = dots;
        m_clearButtons[i] = clear;
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(dots, row, 2);
        grid->addWidget(clear, row, 3);
        ++row;
    }
    for (int i = 4; i < int(std::size(kEdits)); ++i)
        addEdit(kEdits[i]);

    // Kept as hidden state: an existing "O" survives an edit.
    m_foreign = new QCheckBox(QStringLiteral("Czy osoba z poza firmy?"), this);
    m_foreign->setObjectName(QStringLiteral("fISFOREIGN"));
    m_foreign->hide();

    auto* note = new QLabel(
        QStringLiteral("Jeśli brakuje działu stanowiska lub lokalizacji dopisz je w słowniku"), this);
    note->setWordWrap(true);

    m_save = new QPushButton(QStringLiteral("&Zapisz"), this);
    m_save->setObjectName(QStringLiteral("SBZapisz"));
    m_save->setToolTip(QStringLiteral("Zapisz zmiany"));
    m_save->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    m_cancel->setObjectName(QStringLiteral("SBAnuluj"));
    m_cancel->setToolTip(QStringLiteral("Anuluj zmiany"));
    // With auto-default off this button does not become the default when it gets the focus, so
    // Enter still goes to the save button.
    m_cancel->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &TfOsobowa::SBZapiszClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (int i = 0; i < 3; ++i) {
        m_dictButtons[i]->setAutoRaise(true);
        m_clearButtons[i]->setAutoRaise(true);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(buttons);
    resize(520, sizeHint().height());
}

// Searches by object name; an unknown name gives nullptr, so a caller has to use a name from
// kEdits.
QLineEdit* TfOsobowa::field(const QString& name) const
{
    for (QLineEdit* e : m_edits)
        if (e->objectName() == name)
            return e;
    return nullptr;
}

// Returns -1 for an empty selection, otherwise the key stored as the entry's data.
int TfOsobowa::lookupKey(const QComboBox* box)
{
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

void TfOsobowa::fillLookup(QComboBox* box, const QString& kind, int key)
{
    // A key that is not in the dictionary any more leaves the pick list empty.
    FillDictionaryLookup(box, m_db, kind, key);
}

void TfOsobowa::Fill(const TEmployeeRecord& rec)
{
    // Keeps the whole record, so that values without a control survive until Record copies them
    // back.
    m_loaded = rec;
    // Same order and length as kEdits: the fourth value, NIP, goes to the fourth box, fNIP. The
    // loop below matches them by position alone.
    const QString values[] = {rec.IDEMPLOYEE, rec.SURNAME,  rec.NAME, rec.NIP,     rec.ADDRESS,
                              rec.NUMBER,     rec.POSTCODE, rec.CITY, rec.COUNTRY, rec.PHONE,
                              rec.CONTACT,    rec.EMAIL,    rec.OTHER};
    for (int i = 0; i < m_edits.size(); ++i)
        m_edits[i]->setText(values[i]);
    fillLookup(m_unit, QStringLiteral("UNITN"), rec.UNIT);
    fillLookup(m_workpos, QStringLiteral("POSIT"), rec.WORKPOS);
    fillLookup(m_localization, QStringLiteral("LOCAL"), rec.LOCALIZATION);
    m_foreign->setChecked(rec.isForeign);
}

// Starts from m_loaded and overwrites only what the form has controls for. It changes nothing in
// the dialog, so it can be called at any time after Fill.
TEmployeeRecord TfOsobowa::Record() const
{
    TEmployeeRecord r = m_loaded;
    // Pointers into r, in the order of kEdits like the values in Fill; a swapped pair would
    // silently store one box's text in another column.
    QString* targets[] = {&r.IDEMPLOYEE, &r.SURNAME, &r.NAME,  &r.NIP,     &r.ADDRESS, &r.NUMBER, &r.POSTCODE,
                          &r.CITY,       &r.COUNTRY, &r.PHONE, &r.CONTACT, &r.EMAIL,   &r.OTHER};
    for (int i = 0; i < m_edits.size(); ++i)
        *targets[i] = m_edits[i]->text();
    r.UNIT = lookupKey(m_unit);
    r.WORKPOS = lookupKey(m_workpos);
    r.LOCALIZATION = lookupKey(m_localization);
    r.isForeign = m_foreign->isChecked();
    return r;
}

// In both outcomes rec is overwritten: with the checked record after a save, with the unchecked
// contents of the controls after a cancel. Only the return value tells the two apart.
bool TfOsobowa::Execute(TEmployeeRecord* rec)
{
    Fill(*rec);
    applyDictionaryRight();
    m_edits.first()->setFocus();
    if (exec() != QDialog::Accepted) {
        // the typed values come back for the next showing (duplicate loop)
        *rec = Record();
        return false;
    }
    *rec = m_loaded;
    return true;
}

// A failed check shows its message and leaves the dialog open with the typed text untouched.
void TfOsobowa::SBZapiszClick()
{
    TEmployeeRecord r = Record();
    // The check gets a pointer, so whatever it changes in r is part of what is kept below.
    const TEmployeeCheck check = CheckEmployee(&r);
    if (!check.ok) {
        ShowInfo(QStringLiteral("Uwaga"), check.message);
        // Any failure not tied to the surname puts the focus on the record number.
        field(check.field == TEmployeeField::Surname ? QStringLiteral("fSURNAME")
                                                     : QStringLiteral("fIDEMPLOYEE"))
            ->setFocus();
        return;
    }
    // Must come before accept: Execute hands out m_loaded once exec returns.
    m_loaded = r;
    accept();
}

void TfOsobowa::setDictionaryRight(bool right)
{
    m_dictionaryRight = right;
    applyDictionaryRight();
}

// Execute calls this before each showing, so the buttons follow the right last set.
void TfOsobowa::applyDictionaryRight()
{
    for (QToolButton* b : m_dictButtons)
        b->setVisible(m_dictionaryRight);
}
