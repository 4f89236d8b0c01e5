/*
 * Lays out four dialogs in their constructors and handles their buttons and keys. The check result
 * keeps the list it was given and writes that list, not the memo's text, to a file. The due note
 * only records whether deletion was chosen and leaves the deleting to its caller. The notepad
 * edits the GlobalNotes slots of the database object in place: the current slot is stored before a
 * neighbour is shown and again on closing, so ShowNotes() has to fill the fields before the window
 * is used. The event filters see Esc and Enter before the focused text widget does.
 */
#include "OrganizerWindows.h"
#include "DialogFolder.h"

#include "DataBase.h"
#include "DateUtils.h"
#include "Messenger.h"
#include "Notepad.h"
#include "ui/DateFields.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextBlock>
#include <QVBoxLayout>

namespace
{
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QPushButton* button(const char* name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    // Push buttons in a QDialog are auto-default, so Enter in a line edit could click one of them.
    // With this off, Enter is left to the event filters.
    b->setAutoDefault(false);
    return b;
}

bool isKey(QEvent* e, int key)
{
    // The type test has to come first, because only a key event may be cast to QKeyEvent.
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    // Asking for Key_Return also accepts Enter on the numeric keypad, which Qt reports as a
    // different key. It does not work the other way round: asking for Key_Enter matches the keypad
    // only.
    return k == key || (key == Qt::Key_Return && k == Qt::Key_Enter);
}

// A memo that stops at its limit: typing and pasting beyond it add nothing.
void limitMemo(QPlainTextEdit* memo, int limit)
{
    // The text is cut after the change has happened, so typing, pasting and setPlainText() all
    // pass through the same check. Text of exactly the limit is left alone.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, limit] {
        const QString t = memo->toPlainText();
        if (t.size() <= limit)
            return;
        QTextCursor c = memo->textCursor();
        // The cursor may stand beyond the cut. With a limit of 255 and 10 characters pasted after
        // 250, the text is 260 long and the cursor is at 260, so it goes back to 255.
        const int pos = qMin(c.position(), limit);
        // setPlainText() would emit textChanged again and re-enter this handler, so the memo's
        // signals are held back until the cursor is restored.
        const QSignalBlocker block(memo);
        memo->setPlainText(t.left(limit));
        // setPlainText() put the cursor at the start, so a fresh one is fetched and moved to the
        // saved position.
        c = memo->textCursor();
        c.setPosition(pos);
        memo->setTextCursor(c);
    });
}
} // namespace

bool SaveLinesToFile(const QStringList& lines, const QString& fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(). Each early
    // return below therefore leaves an existing file as it was.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QByteArray data;
    // Every line gets its own line end, the last one too: "a" and "b" give "a\nb\n", and an empty
    // list gives an empty file.
    for (const QString& l : lines)
        data += l.toUtf8() + '\n';
    if (f.write(data) != data.size())
        return false;
    return f.commit();
}

// ---------------------------------------------------------------- check result

TfSprawdzenieDat::TfSprawdzenieDat(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fSprawdzenieDat"));
    setWindowTitle(QStringLiteral("Sprawdzenie terminów"));
    m_output = new QPlainTextEdit(this);
    m_output->setObjectName(QStringLiteral("output"));
    m_output->setReadOnly(true);
    m_output->installEventFilter(this);
    m_ok = button("SBOk", QStringLiteral("&Ok"), QStringLiteral("Zamknij okno"), this);
    m_save = button("SBZapisz", QStringLiteral("Zapisz wynik"),
                    QStringLiteral("Zapisz tabelę do pliku tekstowego"), this);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_save, &QPushButton::clicked, this, &TfSprawdzenieDat::SBZapiszClick);
    auto* v = new QVBoxLayout(this);
    v->addWidget(heading(QStringLiteral("Wkrótce upłynie bądź już upłynął termin dla:"), this));
    v->addWidget(m_output, 1);
    auto* h = new QHBoxLayout;
    h->addWidget(m_save);
    h->addStretch();
    h->addWidget(m_ok);
    v->addLayout(h);
    resize(600, 450);
    // A replaceable function, so the name can be supplied without opening a dialog. Whatever takes
    // its place must return an empty string to mean cancelled.
    askFileName = [this] {
        QFileDialog d(this, QStringLiteral("Zapisz wynik sprawdzania terminów do pliku tekstowego"));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setNameFilters({QStringLiteral("Plik tekstowy (*.txt)"), QStringLiteral("Wszystkie pliki (*)")});
        // A name typed without an extension gets this one: "wynik" becomes "wynik.txt".
        d.setDefaultSuffix(QStringLiteral("txt"));
        d.selectFile(DialogStartPath(QStringLiteral("SprawdzoneTerminy.txt")));
        // the dialog asks before overwriting
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return QString();
        // Reached only after an accepted choice, so cancelling does not change the remembered
        // folder.
        RememberDialogFolder(d.selectedFiles().first());
        return d.selectedFiles().first();
    };
}

void TfSprawdzenieDat::setLines(const QStringList& lines)
{
    // The list is kept beside the displayed text because SBZapiszClick() saves from it and lines()
    // returns it.
    m_lines = lines;
    m_output->setPlainText(lines.join(u'\n'));
}

void TfSprawdzenieDat::SBZapiszClick()
{
    // Calling an empty std::function would throw, so an unset askFileName counts as a cancelled
    // dialog.
    const QString name = askFileName ? askFileName() : QString();
    if (name.isEmpty())
        return;
    if (SaveLinesToFile(m_lines, name))
        ShowInfo(QStringLiteral("Informacja"), QStringLiteral("Dane zostały zapisane w pliku: ") + name);
    else
        ShowInfo(QStringLiteral("Informacja"), QStringLiteral("Zapisywanie danych nie powiodło się"));
}

bool TfSprawdzenieDat::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in the memo closes with reject(), while the OK button closes with accept(). Returning
    // true consumes the key, so it is not handled a second time.
    if (watched == m_output && isKey(event, Qt::Key_Escape)) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- due note

TfShowNotatka::TfShowNotatka(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fShowNotatka"));
    setWindowTitle(QStringLiteral("Notatka"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("notatka"));
    m_text->setReadOnly(true);
    m_ok = button("SBOK", QStringLiteral("&OK"), QString(), this);
    m_delete = button("SBUsun", QStringLiteral("Usuń"), QString(), this);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (askBeforeDelete && !Ask(QStringLiteral("Czy usunąć notatkę?"), QStringLiteral("Pytanie")))
            return;
        // Both buttons end in accept(), so the dialog's result cannot tell them apart. The caller
        // has to read deleteChosen(), and the flag is set before closing so that it is ready when
        // exec() returns.
        m_deleteChosen = true;
        accept();
    });
    auto* v = new QVBoxLayout(this);
    v->addWidget(heading(QStringLiteral("Znaleziono notatkę na dziś"), this));
    v->addWidget(m_text, 1);
    auto* h = new QHBoxLayout;
    h->addWidget(m_delete);
    h->addStretch();
    h->addWidget(m_ok);
    v->addLayout(h);
    resize(400, 250);
}

void TfShowNotatka::setNote(const QString& text)
{
    // Without this reset, a window used for several notes would still report the deletion chosen
    // for an earlier one.
    m_deleteChosen = false;
    m_text->setPlainText(text);
}

// ---------------------------------------------------------------- notepad

TfNotatki::TfNotatki(TmyDataBase* db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("fNotatki"));
    setWindowTitle(QStringLiteral("Notatki"));
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("ilosc_n"));
    m_number->setReadOnly(true);
    m_number->setToolTip(QStringLiteral("Numer edytowanej notatki z listy notatek (od 1 do 30)"));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("notatka"));
    limitMemo(m_memo, 255);
    m_memo->installEventFilter(this);
    m_date = new TDateField(QStringLiteral("termin"), this);
    m_date->setToolTip(QStringLiteral("Termin od kiedy notatka nabiera ważności. Po tej dacie program bedzie "
                                      "wyświetlał przypomnienie o notatce"));
    // The filter sits on the inner edit, not on the TDateField around it, because eventFilter()
    // compares the watched object with edit().
    m_date->edit()->installEventFilter(this);
    m_prev =
        button("prev", QStringLiteral("&<<"), QStringLiteral("Poprzednia notatka z listy notatek"), this);
    m_next = button("next", QStringLiteral("&>>"), QStringLiteral("Następna notatka z listy notatek"), this);
    m_clear = button("usun", QStringLiteral("  Wyczyść   "), QStringLiteral("Czyści bieżącą notatkę"), this);
    m_ok = button("SBOK", QStringLiteral("    &OK        "), QString(), this);
    connect(m_prev, &QPushButton::clicked, this, &TfNotatki::prevClick);
    connect(m_next, &QPushButton::clicked, this, &TfNotatki::nextClick);
    connect(m_clear, &QPushButton::clicked, this, &TfNotatki::usunClick);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* v = new QVBoxLayout(this);
    v->addWidget(heading(QStringLiteral("Edytuj notatki"), this));
    auto* top = new QHBoxLayout;
    auto* numberLabel = new QLabel(QStringLiteral("Numer notatki:"), this);
    numberLabel->setBuddy(m_number);
    top->addWidget(numberLabel);
    top->addWidget(m_number);
    top->addStretch();
    v->addLayout(top);
    v->addWidget(m_memo, 1);
    auto* dateRow = new QHBoxLayout;
    auto* dateLabel = new QLabel(QStringLiteral("Termin notatki:"), this);
    dateLabel->setBuddy(m_date->edit());
    dateRow->addWidget(dateLabel);
    dateRow->addWidget(m_date);
    dateRow->addStretch();
    v->addLayout(dateRow);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_prev);
    buttons->addWidget(m_next);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    v->addLayout(buttons);
    resize(420, 320);
}

void TfNotatki::ShowNotes()
{
    // Always starts from the first slot and does not store what the fields held before.
    showSlot(0);
}

void TfNotatki::showSlot(int index)
{
    // The index must lie within 0 to kCount - 1; it is not checked here. The fields are
    // overwritten without being saved, so callers that leave an edited slot call store() first.
    m_index = index;
    const TGlobalNote& n = m_db->GlobalNotes[size_t(index)];
    m_number->setText(QString::number(index + 1));
    m_memo->setPlainText(n.note);
    // the field shows the text as stored; a date that is no date shows the empty mask
    m_date->setText(IsNoteDateText(n.date) ? n.date : QString());
}

void TfNotatki::store()
{
    TGlobalNote& n = m_db->GlobalNotes[size_t(m_index)];
    // StoredNote() gets the old note together with both field texts, and its result replaces the
    // slot.
    n = StoredNote(n, m_date->text(), m_memo->toPlainText());
}

void TfNotatki::prevClick()
{
    store();
    // Adding kCount - 1 steps back without going negative. With 30 slots, index 0 gives 29 % 30 =
    // 29, the last note, and index 5 gives 34 % 30 = 4.
    showSlot((m_index + TNotepad::kCount - 1) % TNotepad::kCount);
}

void TfNotatki::nextClick()
{
    store();
    // Wraps from the last slot to the first: with 30 slots, index 29 gives 30 % 30 = 0.
    showSlot((m_index + 1) % TNotepad::kCount);
}

void TfNotatki::usunClick()
{
    if (askBeforeClear && !Ask(QStringLiteral("Czy usunąć bieżącą notatkę?"), QStringLiteral("Pytanie")))
        return;
    m_date->setText(QString());
    m_memo->clear();
    // The slot is emptied directly as well as the fields, so the note is gone at once and not only
    // when the slot is next stored. The window stays on the same number.
    TGlobalNote& n = m_db->GlobalNotes[size_t(m_index)];
    n.date.clear();
    n.note.clear();
}

bool TfNotatki::eventFilter(QObject* watched, QEvent* event)
{
    const bool inDate = watched == m_date->edit();
    if ((watched == m_memo || inDate) && isKey(event, Qt::Key_Escape)) {
        accept();
        return true;
    }
    // Enter closes the window from the date field only; in the memo it passes on and starts a new
    // line.
    if (inDate && isKey(event, Qt::Key_Return)) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfNotatki::done(int r)
{
    store(); // every way of closing keeps the current note
    // accept() and reject() both end here, which is why storing in this one place is enough.
    QDialog::done(r);
}

// ---------------------------------------------------------------- index card

TfFiszka::TfFiszka(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fFiszka"));
    setWindowTitle(QStringLiteral("Fiszka - notatki tymczasowe"));
    setModal(false);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MemoFiszka"));
    m_memo->installEventFilter(this);
    m_top = new QCheckBox(QStringLiteral("Okno zawsze na wierzchu"), this);
    m_top->setObjectName(QStringLiteral("cbTop"));
    m_ok = button("SBOK", QStringLiteral("  &OK    "), QStringLiteral("Zamknij to okno"), this);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_top, &QCheckBox::toggled, this, [this](bool on) {
        // Visibility has to be read before the flag is changed, since afterwards the window is
        // hidden in any case. A window that was not shown stays hidden.
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown)
            show(); // changing the flag hides the window
    });
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_memo, 1);
    auto* h = new QHBoxLayout;
    h->addWidget(m_top);
    h->addStretch();
    h->addWidget(m_ok);
    v->addLayout(h);
    resize(360, 300);
    // Needs m_memo, so it comes after the memo has been created.
    Clear();
}

void TfFiszka::Clear()
{
    // Replaces the whole text, so anything the user has typed is lost.
    m_memo->setPlainText(QStringLiteral("To jest notatnik, w którym możesz zapisywać informacje tymczasowe.\n"
                                        "Zawartość tego notatnika czyszczona jest po zakończeniu pracy."));
}

bool TfFiszka::eventFilter(QObject* watched, QEvent* event)
{
    // The card can be closed with Esc while typing. Its text stays in the memo until Clear() runs
    // or the window is destroyed.
    if (watched == m_memo && isKey(event, Qt::Key_Escape)) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
