/*
 * Builds the modal editors of the five record kinds out of shared row helpers. A kind's
 * constructor calls the helpers in window order and then finish(); controls a kind does not add
 * stay null, and the shared code tests for that. Execute reloads the lookups, copies the record
 * into the controls with Fill and runs the dialog. Save, by button or by Enter, passes Record()
 * through CheckRecord and closes only if that succeeds; Execute then reads the controls once more
 * into the caller's record.
 */
#include "RecordEditors.h"

#include "BottomEditPanel.h"
#include "DataBase.h"
#include "DetailPages.h"
#include "Dictionaries.h"
#include "Messenger.h"
#include "TfBiblioteka.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

// Cuts surplus text after each change instead of blocking the input. With a limit of 10, pasting 2
// characters into a full memo at position 3 gives size 12 and cursor 5: excess is 2, start is 3,
// and positions 3 to 5, the pasted part, are removed.
void LimitPlainText(QPlainTextEdit* memo, int maxLength)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxLength] {
        const QString text = memo->toPlainText();
        const int excess = int(text.size()) - maxLength;
        if (excess <= 0)
            return;
        // what was just typed or pasted sits before the cursor: that part goes
        QTextCursor c = memo->textCursor();
        const int end = c.position();
        const int start = std::max(0, end - excess);
        c.setPosition(start);
        // The max keeps the removed span at the full excess even when fewer characters than that
        // stand before the cursor.
        c.setPosition(std::max(end, start + excess), QTextCursor::KeepAnchor);
        // This fires textChanged again; the nested call finds no excess left and returns at once.
        c.removeSelectedText();
        memo->setTextCursor(c);
    });
}

TfRecordEditor::TfRecordEditor(TRecordKind kind, TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_db(db), m_dictionaries(dictionaries)
{
    setWindowFlag(Qt::Tool);
    setModal(true);
    // The grid has no parent yet. finish() puts it into the dialog's layout, which takes it over.
    m_grid = new QGridLayout;
}

void TfRecordEditor::addDate(const QString& label, bool second)
{
    // The object name is the column name with an "f" in front. Progress has two dates, so its
    // names are fixed here; the other kinds take theirs from KindInfo, and the "f" is added below
    // only where it is not there yet.
    const QString name = QLatin1String(second                            ? "fMILESTONEDATE"
                                       : m_kind == TRecordKind::Progress ? "fMILESTONETERM"
                                                                         : KindInfo(m_kind).dateColumn);
    auto* l = new QLabel(label, this);
    auto* f = new TDateField(name.startsWith(u'f') ? name : QStringLiteral("f") + name, this);
    l->setBuddy(f->edit());
    (second ? m_date2 : m_date) = f;
    saveOnEnter(f->edit());
    // Column 0 holds the label and columns 1 to 3 the field. Rows with a dictionary use them
    // singly: combo, "[...]" button, clear button. The last widget placed moves m_row on to the
    // next row.
    m_grid->addWidget(l, m_row, 0);
    m_grid->addWidget(f, m_row++, 1, 1, 3);
}

void TfRecordEditor::addTime(const QString& label)
{
    auto* l = new QLabel(label, this);
    m_time = new QLineEdit(this);
    m_time->setObjectName(QStringLiteral("fMEETINGTIME"));
    // Each 9 stands for a digit, and the space after the semicolon is the blank character, so an
    // untouched field shows only the colon between spaces.
    m_time->setInputMask(QStringLiteral("99:99; "));
    m_time->setMaximumWidth(60);
    l->setBuddy(m_time);
    saveOnEnter(m_time);
    m_grid->addWidget(l, m_row, 0);
    m_grid->addWidget(m_time, m_row++, 1, 1, 3, Qt::AlignLeft);
}

void TfRecordEditor::addName(const QString& label)
{
    auto* l = new QLabel(label, this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("fNAME"));
    m_name->setMaxLength(RecordLimits::Name);
    l->setBuddy(m_name);
    saveOnEnter(m_name);
    m_grid->addWidget(l, m_row, 0);
    m_grid->addWidget(m_name, m_row++, 1, 1, 3);
}

void TfRecordEditor::addMilestone(const QString& label)
{
    auto* l = new QLabel(label, this);
    m_milestone = new QComboBox(this);
    m_milestone->setObjectName(QStringLiteral("fMILESTONE"));
    m_milestone->setEditable(true);
    // By default Qt would add the typed text to the list on Enter; a name typed here belongs to
    // the record alone.
    m_milestone->setInsertPolicy(QComboBox::NoInsert);
    m_milestone->lineEdit()->setMaxLength(RecordLimits::Milestone);
    l->setBuddy(m_milestone);
    saveOnEnter(m_milestone);
    // In an editable combo the inner line edit has the focus and gets the keys, so the filter is
    // needed there too.
    saveOnEnter(m_milestone->lineEdit());
    m_grid->addWidget(l, m_row, 0);
    m_grid->addWidget(m_milestone, m_row, 1);
    if (m_dictionaries) {
        auto* dots = new QToolButton(this);
        dots->setObjectName(QStringLiteral("SBSlownikMILES"));
        dots->setText(QStringLiteral("[...]"));
        dots->setToolTip(QStringLiteral("Edytuj słowniki"));
        dots->setAutoRaise(true);
        AttachDictionaryShortcut(dots, m_dictionaries, DictionaryPos::Milestones,
                                 [this] { fillMilestones(); });
        m_dictButtons << dots;
        m_grid->addWidget(dots, m_row, 2);
    }
    // Advanced outside the condition, because without a dictionary window the row has no button
    // but still counts.
    ++m_row;
}

void TfRecordEditor::addDuration(const QString& label)
{
    auto* l = new QLabel(label, this);
    m_duration = new QLineEdit(this);
    m_duration->setObjectName(QStringLiteral("fPLANNEDDURATION"));
    m_duration->setMaxLength(RecordLimits::Duration);
    l->setBuddy(m_duration);
    saveOnEnter(m_duration);
    m_grid->addWidget(l, m_row, 0);
    m_grid->addWidget(m_duration, m_row++, 1, 1, 3);
}

// The index i must be 0 or 1, the size of m_lookups, and decides whether the key ends up in dict1
// or dict2. Widget names count from 1, so i = 1 gives fDICT2, SBSlownik2 and SBClear2.
void TfRecordEditor::addLookup(int i, const QString& label, const QString& dictKind, int position,
                               const QString& clearHint)
{
    auto* l = new QLabel(label, this);
    auto* combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("fDICT%1").arg(i + 1));
    l->setBuddy(combo);
    m_lookups[i] = combo;
    m_lookupKinds[i] = dictKind;
    saveOnEnter(combo);
    m_grid->addWidget(l, m_row, 0);
    m_grid->addWidget(combo, m_row, 1);
    if (m_dictionaries) {
        auto* dots = new QToolButton(this);
        dots->setObjectName(QStringLiteral("SBSlownik%1").arg(i + 1));
        dots->setText(QStringLiteral("[...]"));
        dots->setToolTip(QStringLiteral("Edytuj słowniki"));
        dots->setAutoRaise(true);
        AttachDictionaryShortcut(dots, m_dictionaries, position, [this, i] {
            // The key is read before the combo is refilled, so that the same entry can be chosen
            // again afterwards.
            const int key = box(i);
            ReloadLookups();
            fillLookup(i, key);
        });
        m_dictButtons << dots;
        m_grid->addWidget(dots, m_row, 2);
    }
    auto* clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("SBClear%1").arg(i + 1));
    clear->setText(QStringLiteral("X"));
    clear->setAutoRaise(true);
    clear->setToolTip(clearHint);
    clear->setAccessibleName(clearHint);
    // Index -1 means no entry; box() then returns -1, and that is what Record() hands out.
    connect(clear, &QToolButton::clicked, combo, [combo] { combo->setCurrentIndex(-1); });
    m_clear[i] = clear;
    m_grid->addWidget(clear, m_row++, 3);
}

void TfRecordEditor::addLp(const QString& label)
{
    auto* l = new QLabel(label, this);
    m_lp = new QSpinBox(this);
    m_lp->setObjectName(QStringLiteral("fLP"));
    // any stored value, however large, must come back unclipped
    m_lp->setRange(INT_MIN, INT_MAX);
    l->setBuddy(m_lp);
    saveOnEnter(m_lp);
    m_grid->addWidget(l, m_row, 0);
    m_grid->addWidget(m_lp, m_row++, 1, Qt::AlignLeft);
}

void TfRecordEditor::addBody(const QString& label)
{
    auto* l = new QLabel(label, this);
    m_body = new QPlainTextEdit(this);
    m_body->setObjectName(QStringLiteral("fBODY"));
    // Tab moves on to the next control as in the other fields; by default it would insert a tab
    // character.
    m_body->setTabChangesFocus(true);
    LimitPlainText(m_body, RecordLimits::Body);
    // There is no saveOnEnter for the memo: Enter has to start a new line here.
    l->setBuddy(m_body);
    m_grid->addWidget(l, m_row, 0, Qt::AlignTop);
    m_grid->addWidget(m_body, m_row++, 1, 1, 3);
}

void TfRecordEditor::addFlag(const QString& caption)
{
    m_flag = new QCheckBox(caption, this);
    m_flag->setObjectName(QStringLiteral("fFLAG"));
    saveOnEnter(m_flag);
    m_grid->addWidget(m_flag, m_row++, 1, 1, 3);
}

// Has to be the last call of a kind's constructor: the buttons then follow the fields in the tab
// order, and the layout takes in the completed grid. It also creates m_save, which eventFilter
// uses without a null test.
void TfRecordEditor::finish()
{
    m_save = new QPushButton(QStringLiteral("&Zapisz"), this);
    m_save->setObjectName(QStringLiteral("SBZapisz"));
    m_save->setToolTip(QStringLiteral("Zapisz zmiany"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then click
    // one; here eventFilter decides what Enter does.
    m_save->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    m_cancel->setObjectName(QStringLiteral("SBAnuluj"));
    m_cancel->setToolTip(QStringLiteral("Anuluj zmiany"));
    m_cancel->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &TfRecordEditor::SBZapiszClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    m_grid->setColumnStretch(1, 1);
    layout->addLayout(m_grid);
    layout->addLayout(buttons);
    resize(480, sizeHint().height());
}

void TfRecordEditor::saveOnEnter(QWidget* w)
{
    w->installEventFilter(this);
}

// Sees the keys of the controls registered with saveOnEnter before they do, and turns a plain
// Enter into saving or, in view mode, closing.
bool TfRecordEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            // a lookup or combo whose list is dropped down takes the key for itself
            QComboBox* box = qobject_cast<QComboBox*>(watched);
            // For an editable combo the watched object is its line edit, whose parent is the
            // combo.
            if (!box && watched->parent())
                box = qobject_cast<QComboBox*>(watched->parent());
            if (box && box->view() && box->view()->isVisible())
                return false;
            // The visibility of the save button serves as the test for the mode, so no separate
            // flag is kept.
            if (m_save->isVisible())
                SBZapiszClick();
            else
                reject(); // view mode: Enter closes like "&OK"
            // The key is used up here; passed on, it would also reach the control.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfRecordEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog object can be run many times. Without this reset a cancel after an earlier save
    // would still make Execute return true.
    m_result = false;
    // The focus need not start in the top row: Problems has the date on top but begins in the
    // name. The kinds named here must have created the control they are paired with.
    QWidget* first = m_kind == TRecordKind::Problems   ? static_cast<QWidget*>(m_name)
                     : m_kind == TRecordKind::Progress ? static_cast<QWidget*>(m_lp)
                                                       : static_cast<QWidget*>(m_date->edit());
    first->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(first))
        e->selectAll();
    else if (m_lp == first)
        m_lp->selectAll();
}

int TfRecordEditor::box(int i) const
{
    QComboBox* b = m_lookups[i];
    // The null test covers kinds without this lookup: Notes has no lookup 1, so its dict2 comes
    // out as -1.
    return !b || b->currentIndex() < 0 ? -1 : b->currentData().toInt();
}

void TfRecordEditor::fillLookup(int i, int key)
{
    QComboBox* b = m_lookups[i];
    if (!b)
        return;
    // an entry deleted meanwhile leaves the lookup empty (stored as -1)
    FillDictionaryLookup(b, m_db, m_lookupKinds[i], key);
}

void TfRecordEditor::fillMilestones()
{
    if (!m_milestone)
        return;
    // the suggestions change, the typed name stays
    const QString typed = m_milestone->currentText();
    m_milestone->clear();
    if (m_db) {
        TDataSet* ds = m_db->dictionaryList(QStringLiteral("MILES"));
        // If the list cannot be opened, the suggestions stay empty and the typed name is still
        // restored below.
        if (ds && m_db->OpenList(ds, 36)) {
            const int textCol = ds->FieldIndex(QStringLiteral("DESCRIPTION"));
            for (int r = 0; r < ds->RecordCount(); ++r)
                m_milestone->addItem(ds->value(r, textCol).toString());
        }
    }
    // Adding the first item to an empty combo makes it current and puts its text into the edit.
    // Resetting the index clears that, so the typed text has to be set after it, not before.
    m_milestone->setCurrentIndex(-1);
    m_milestone->setEditText(typed);
}

void TfRecordEditor::ReloadLookups()
{
    if (!m_db)
        return;
    // Each key is saved before its list is opened again and the combo refilled. The milestone
    // suggestions are not part of this; fillMilestones reads its own list.
    for (int i = 0; i < 2; ++i)
        if (m_lookups[i]) {
            const int key = box(i);
            m_db->OpenList(m_db->dictionaryList(m_lookupKinds[i]), 36);
            fillLookup(i, key);
        }
}

// The date, body and flag are used without a null test because each of the five constructors adds
// them; a new kind must do so too.
void TfRecordEditor::Fill(const TRecord& rec)
{
    m_date->edit()->setText(rec.dateText);
    if (m_date2)
        m_date2->edit()->setText(rec.date2Text);
    if (m_time)
        m_time->setText(rec.timeText);
    if (m_name)
        m_name->setText(rec.name);
    if (m_milestone) {
        // The text goes in before the refill, as fillMilestones saves the current text and puts it
        // back; in this order it is the record's name that survives.
        m_milestone->setEditText(rec.name);
        fillMilestones();
    }
    if (m_duration)
        m_duration->setText(rec.duration);
    if (m_lookups[0])
        fillLookup(0, rec.dict1);
    if (m_lookups[1])
        fillLookup(1, rec.dict2);
    if (m_lp)
        m_lp->setValue(rec.lp);
    m_body->setPlainText(rec.body);
    m_flag->setChecked(rec.flag);
}

TRecord TfRecordEditor::Record() const
{
    // Starting from the empty record gives fields without a control their default. The key is not
    // among the values read here; Execute restores it.
    TRecord r = TRecord::Empty(m_kind);
    r.dateText = m_date->edit()->displayText();
    if (m_date2)
        r.date2Text = m_date2->edit()->displayText();
    // displayText keeps the blanks of the input mask, while text would drop them and lose the
    // positions of the digits.
    if (m_time)
        r.timeText = m_time->displayText();
    if (m_name)
        r.name = m_name->text();
    // The name line and the milestone combo both stand for the record's name; a kind has one or
    // the other.
    if (m_milestone)
        r.name = m_milestone->currentText();
    if (m_duration)
        r.duration = m_duration->text();
    r.dict1 = box(0);
    r.dict2 = box(1);
    if (m_lp)
        r.lp = m_lp->value();
    r.body = m_body->toPlainText();
    r.flag = m_flag->isChecked();
    return r;
}

bool TfRecordEditor::Execute(TRecord* rec, TDialogMode mode)
{
    // Comes before Fill: the reload keeps the entries chosen in the last run, and Fill then
    // replaces them with those of this record.
    ReloadLookups();
    // Kept aside because Record() builds a new record, which would otherwise overwrite the key.
    const int key = rec->key;
    Fill(*rec);
    if (mode == TDialogMode::View) {
        SetViewMode(this, true);
        exec();
        // The same object may be used for editing next, so view mode is taken back and the
        // dictionary buttons are set again from the stored right.
        SetViewMode(this, false);
        setDictionaryRight(m_dictionaryRight);
        return false;
    }
    setDictionaryRight(m_dictionaryRight);
    exec();
    // Without a successful save the caller's record stays exactly as it was passed in.
    if (!m_result)
        return false;
    *rec = Record();
    rec->key = key;
    return true;
}

void TfRecordEditor::SBZapiszClick()
{
    // Checks the same values that Execute will hand out. On failure the window stays open with the
    // input intact, and the focus moves to the field at fault if it has a control.
    const TRecordCheck check = CheckRecord(m_kind, Record());
    if (!check.ok) {
        ShowInfo(QStringLiteral("Uwaga"), check.message);
        QWidget* field = nullptr;
        switch (check.field) {
        case TRecordField::Name:
            field = m_name ? static_cast<QWidget*>(m_name) : m_milestone;
            break;
        case TRecordField::Date:
            field = m_date->edit();
            break;
        case TRecordField::Date2:
            field = m_date2 ? m_date2->edit() : nullptr;
            break;
        case TRecordField::Time:
            field = m_time;
            break;
        default:
            break;
        }
        if (field)
            field->setFocus();
        return;
    }
    // Set before accept(), which ends the exec() that Execute is waiting in.
    m_result = true;
    accept();
}

void TfRecordEditor::setDictionaryRight(bool right)
{
    // Remembered so that Execute can apply the right again on each run.
    m_dictionaryRight = right;
    SetDictionaryShortcutsVisible(m_dictButtons, right);
}

QList<QAbstractButton*> TfRecordEditor::dictionaryButtons() const
{
    return m_dictButtons;
}

// ---------------------------------------------------------------- the five kinds

TfNotes::TfNotes(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent)
    : TfRecordEditor(TRecordKind::Notes, db, dictionaries, parent)
{
    setObjectName(QStringLiteral("fNotes"));
    setWindowTitle(QStringLiteral("Notatka"));
    // The order of these calls is the order of the rows and, as Qt goes by creation order, of the
    // Tab key.
    addDate(QStringLiteral("Data notatki"));
    addName(QStringLiteral("Nazwa notatki"));
    addLookup(0, QStringLiteral("Rodzaj notatki"), QStringLiteral("NOTET"), DictionaryPos::NoteKinds,
              QStringLiteral("Nie wskazuj żadnego rodzaju"));
    addBody(QStringLiteral("Treść"));
    addFlag(QStringLiteral("Notatka przeczytana"));
    finish();
}

TfScheduler::TfScheduler(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent)
    : TfRecordEditor(TRecordKind::Terms, db, dictionaries, parent)
{
    setObjectName(QStringLiteral("fScheduler"));
    setWindowTitle(QStringLiteral("Termin"));
    addDate(QStringLiteral("Data"));
    addName(QStringLiteral("Tytuł"));
    addLookup(0, QStringLiteral("Rodzaj terminu"), QStringLiteral("TERMT"), DictionaryPos::TermKinds,
              QStringLiteral("Nie wskazuj żadnego rodzaju"));
    addBody(QStringLiteral("Komentarz"));
    addFlag(QStringLiteral("Termin aktywny"));
    finish();
}

// The only kind with a time and a planned duration.
TfMeet::TfMeet(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent)
    : TfRecordEditor(TRecordKind::Meetings, db, dictionaries, parent)
{
    setObjectName(QStringLiteral("fMeet"));
    setWindowTitle(QStringLiteral("Spotkanie"));
    addDate(QStringLiteral("Data spotkania"));
    addTime(QStringLiteral("godzina"));
    addName(QStringLiteral("Tytuł spotkania"));
    addDuration(QStringLiteral("Przewidywany czas trwania"));
    addLookup(0, QStringLiteral("Rodzaj spotkania"), QStringLiteral("MEETT"), DictionaryPos::MeetingKinds,
              QStringLiteral("Nie wskazuj żadnego rodzaju"));
    addBody(QStringLiteral("Komentarz"));
    addFlag(QStringLiteral("Spotkanie odbyło się"));
    finish();
}

TfProblems::TfProblems(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent)
    : TfRecordEditor(TRecordKind::Problems, db, dictionaries, parent)
{
    setObjectName(QStringLiteral("fProblems"));
    setWindowTitle(QStringLiteral("Zgłoszony problem"));
    addDate(QStringLiteral("Data zgłoszenia"));
    addName(QStringLiteral("Nazwa problemu"));
    addLookup(0, QStringLiteral("Rodzaj problemu"), QStringLiteral("PROBK"), DictionaryPos::ProblemKinds,
              QStringLiteral("Nie wskazuj żadnego rodzaju"));
    // The only second lookup among the kinds; its key goes to dict2.
    addLookup(1, QStringLiteral("Priorytet"), QStringLiteral("PRIOR"), DictionaryPos::Priorities,
              QStringLiteral("Nie wskazuj żadnego priorytetu"));
    addBody(QStringLiteral("Komentarz"));
    addFlag(QStringLiteral("Problem rozwiązany"));
    finish();
}

// Has no lookups, so both dictionary keys come out as -1, and takes its name from the milestone
// combo.
TfProgress::TfProgress(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent)
    : TfRecordEditor(TRecordKind::Progress, db, dictionaries, parent)
{
    setObjectName(QStringLiteral("fProgress"));
    setWindowTitle(QStringLiteral("Etap postępu"));
    addLp(QStringLiteral("LP"));
    addMilestone(QStringLiteral("Nazwa etapu"));
    addDate(QStringLiteral("Termin etapu"));
    // The true argument stores this field in m_date2; without it the call would replace m_date,
    // the term added above.
    addDate(QStringLiteral("Etap osiągnięto"), true);
    addBody(QStringLiteral("Komentarz"));
    addFlag(QStringLiteral("Etap osiągnięty"));
    finish();
}

TfRecordEditor* CreateRecordEditor(TRecordKind kind, TmyDataBase* db, TfBiblioteka* dictionaries,
                                   QWidget* parent)
{
    switch (kind) {
    case TRecordKind::Notes:
        return new TfNotes(db, dictionaries, parent);
    case TRecordKind::Terms:
        return new TfScheduler(db, dictionaries, parent);
    case TRecordKind::Meetings:
        return new TfMeet(db, dictionaries, parent);
    case TRecordKind::Problems:
        return new TfProblems(db, dictionaries, parent);
    case TRecordKind::Progress:
        return new TfProgress(db, dictionaries, parent);
    // Members have no editor here, so the result is null and a caller that may pass this kind must
    // test for it.
    case TRecordKind::Members:
        break;
    }
    return nullptr;
}
