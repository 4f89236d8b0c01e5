/*
 * Lets the user list, edit and check reservations of resources over a time interval. Both dialogs
 * build their date and time fields with intervalGroup and pass the texts through CheckReservation,
 * which yields the date and time codes or names the field at fault. The checker looks for
 * overlapping reservations and offers its record for adding only after a search that found none;
 * AddChecked can take such a record as the start of a new reservation. The page hands its editor
 * and the current user to m_book, which carries out the commands, and then moves the grid to the
 * cursor's row.
 */
#include "ReservationsPage.h"

#include "BottomEditPanel.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "Dictionaries.h"
#include "GridWidgets.h"
#include "ListGridLink.h"
#include "Messenger.h"
#include "TablePageDispatcher.h"
#include "TfBiblioteka.h"
#include "UserRightsFactory.h"
#include "ui/DateFields.h"
#include "ui/TextLimits.h"

#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// Names the dictionary for both the re-reading of the list and the filling of the boxes. The two
// must agree, or a box would be filled from a list that was not re-read.
const QString kStuff = QStringLiteral("ZASOB");

// Fills a pick list with the resources (by key) and chooses the key (none when
// it is not there any more).
void fillResourceList(TmyDataBase* db, QComboBox* box, int key)
{
    FillDictionaryLookup(box, db, kStuff, key);
}

// Gives -1 when nothing is chosen. The index is tested first because the data of an empty choice
// would convert to 0, which could be taken for a key.
int lookupKey(const QComboBox* box)
{
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

QLabel* buddyLabel(const QString& text, QWidget* field, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(field);
    return l;
}

// The interval's four fields in one group with the note of their masks.
QGroupBox* intervalGroup(TIntervalFields* f, QWidget* parent)
{
    // f only borrows the four fields: the group box becomes their parent and deletes them, so the
    // pointers in f are good just as long as the box lives.
    auto* box = new QGroupBox(QStringLiteral("Data rezerwacji"), parent);
    f->startDate = new TDateField(QStringLiteral("fDATESINCE"), box);
    f->startTime = new TTimeField(QStringLiteral("fTIMESINCE"), box);
    f->endDate = new TDateField(QStringLiteral("fDATETO"), box);
    f->endTime = new TTimeField(QStringLiteral("fTIMETO"), box);
    f->startDate->edit()->setToolTip(QStringLiteral("Data rezerwacji od"));
    f->startTime->edit()->setToolTip(QStringLiteral("Godzina rezerwacji od"));
    f->endDate->edit()->setToolTip(QStringLiteral("Data rezerwacji do"));
    f->endTime->edit()->setToolTip(QStringLiteral("Godzina rezerwacji do"));
    auto* g = new QGridLayout(box);
    g->addWidget(buddyLabel(QStringLiteral("Od:"), f->startDate->edit(), box), 0, 0);
    g->addWidget(f->startDate, 0, 1);
    g->addWidget(f->startTime, 0, 2);
    g->addWidget(buddyLabel(QStringLiteral("Do:"), f->endDate->edit(), box), 1, 0);
    g->addWidget(f->endDate, 1, 1);
    g->addWidget(f->endTime, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("DD-MM-RRRR  HH:MM"), box), 2, 1, 1, 2);
    return box;
}

QPushButton* button(const QString& caption, const char* name, const QString& hint, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
    // whichever comes first. With this off, Enter in a field goes only to a button made the
    // default: m_save in the editor, none in the checker.
    b->setAutoDefault(false);
    return b;
}
} // namespace

// ---------------------------------------------------------------- interval fields

void TIntervalFields::fill(const TReservationRecord& rec)
{
    startDate->setDateCode(rec.DATESINCE);
    startTime->setTimeCode(rec.TIMESINCE);
    endDate->setDateCode(rec.DATETO);
    endTime->setTimeCode(rec.TIMETO);
}

// Hands over the texts as typed, without judging them; turning them into codes and finding the
// wrong one is left to CheckReservation. The resource key travels along so that one call can check
// the whole entry.
TReservationTexts TIntervalFields::texts(int resource) const
{
    return {startDate->text(), startTime->text(), endDate->text(), endTime->text(), resource};
}

QWidget* TIntervalFields::widget(TReservationField field) const
{
    switch (field) {
    case TReservationField::StartDate:
        return startDate->edit();
    case TReservationField::StartTime:
        return startTime->edit();
    case TReservationField::EndDate:
        return endDate->edit();
    case TReservationField::EndTime:
        return endTime->edit();
    default:
        // The resource has no widget among the interval fields. Callers put their own combo box in
        // its place beforehand and test the result for null before setting the focus.
        return nullptr;
    }
}

// ---------------------------------------------------------------- editor

TfReservations::TfReservations(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent)
    : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("fReservations"));
    setWindowTitle(QStringLiteral("Rezerwacja"));
    m_stuff = new QComboBox(this);
    m_stuff->setObjectName(QStringLiteral("fIDDICSTUFF"));
    m_stuff->setToolTip(QStringLiteral("Wybierz rezerwowany zasób ze słownika zasobów"));
    m_dots = new QToolButton(this);
    m_dots->setObjectName(QStringLiteral("SBSlownik1"));
    m_dots->setText(QStringLiteral("[...]"));
    m_dots->setToolTip(QStringLiteral("Edytuj słowniki"));
    m_dots->setAutoRaise(true);
    // Without the dictionaries window the button stays but has no action attached here.
    if (dictionaries)
        AttachDictionaryShortcut(m_dots, dictionaries, DictionaryPos::Resources, [this] {
            // The list is re-read before the box is refilled, otherwise the box would show the old
            // entries. The key is read from the box before filling starts, so the user's choice is
            // kept if that resource still exists.
            m_db->OpenList(m_db->dictionaryList(kStuff), 36);
            fillResources(lookupKey(m_stuff));
        });
    auto* stuffRow = new QHBoxLayout;
    stuffRow->addWidget(m_stuff, 1);
    stuffRow->addWidget(m_dots);

    QGroupBox* interval = intervalGroup(&m_interval, this);

    m_who = new QComboBox(this);
    m_who->setObjectName(QStringLiteral("fWHO"));
    m_who->setToolTip(QStringLiteral("Wybierz z kartoteki osobowej pracownika"));
    m_clearWho = button(QStringLiteral("Nie wskazuj żadnego pracownika"), "SBClearWho", QString(), this);
    // Index -1 means no employee: Record then stores an empty WHO.
    connect(m_clearWho, &QPushButton::clicked, m_who, [this] { m_who->setCurrentIndex(-1); });

    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("fDESCRIPTION"));
    m_description->setToolTip(QStringLiteral("Opis dodatkowy"));
    m_description->setTabChangesFocus(true);
    // QPlainTextEdit has no maximum length of its own, unlike the QLineEdit below, so the limit
    // needs a helper.
    LimitPlainTextLength(m_description, ReservationLimits::DESCRIPTION);
    m_other = new QLineEdit(this);
    m_other->setObjectName(QStringLiteral("fOTHER"));
    m_other->setToolTip(QStringLiteral("Inne informacje"));
    m_other->setMaxLength(ReservationLimits::OTHER);

    m_save = button(QStringLiteral("&Zapisz"), "SBZapisz", QStringLiteral("Zapisz zmiany"), this);
    m_save->setDefault(true); // Enter in an edit or masked field
    m_cancel = button(QStringLiteral("&Anuluj"), "SBAnuluj", QStringLiteral("Anuluj zmiany"), this);
    connect(m_save, &QPushButton::clicked, this, &TfReservations::SBZapiszClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QGridLayout;
    // The row number moves on only with the last item of a row. The label and the resource box
    // share row 0, the interval takes row 1 across both columns, and the employee label and box
    // share row 2.
    int row = 0;
    form->addWidget(buddyLabel(QStringLiteral("Wskaż rezerwowany zasób"), m_stuff, this), row, 0);
    form->addLayout(stuffRow, row++, 1);
    form->addWidget(interval, row++, 0, 1, 2);
    form->addWidget(buddyLabel(QStringLiteral("Kto rezerwuje"), m_who, this), row, 0);
    form->addWidget(m_who, row++, 1);
    form->addWidget(m_clearWho, row++, 1);
    form->addWidget(buddyLabel(QStringLiteral("Opis"), m_description, this), row, 0);
    form->addWidget(m_description, row++, 1);
    form->addWidget(buddyLabel(QStringLiteral("Inne"), m_other, this), row, 0);
    form->addWidget(m_other, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(460, sizeHint().height());
}

void TfReservations::fillResources(int key)
{
    fillResourceList(m_db, m_stuff, key);
}

void TfReservations::Fill(const TReservationRecord& rec, const TReservationShowing& showing)
{
    // The whole record is kept, so members without a control on the form come back unchanged from
    // Record.
    m_record = rec;
    fillResources(rec.IDDICSTUFF);
    m_interval.fill(rec);
    m_who->clear();
    const TDataSet* people = m_db ? m_db->dataSet(QStringLiteral("DBFAllEmployees")) : nullptr;
    // A showing may be bound to one employee. With onlyEmployee "7" and rec.WHO "3", the list
    // holds employee 7 alone, 7 is chosen, and a save stores 7. With onlyEmployee empty, everybody
    // is listed and 3 is chosen.
    const bool only = !showing.onlyEmployee.isEmpty();
    if (people && people->Active())
        for (int r = 0; r < people->RecordCount(); ++r) {
            const QString key = people->value(r, QStringLiteral("IDEMPLOYEE")).toString();
            if (!only || key == showing.onlyEmployee)
                m_who->addItem(people->value(r, QStringLiteral("NAME_O")).toString(), key);
        }
    // findData gives -1 for a key that is not in the list, for example when the people list is not
    // open. The box is then left without a choice.
    m_who->setCurrentIndex(m_who->findData(only ? showing.onlyEmployee : rec.WHO));
    // hidden for this showing only: the next one decides again
    m_clearWho->setVisible(!only);
    m_description->setPlainText(rec.DESCRIPTION);
    m_other->setText(rec.OTHER);
}

TReservationRecord TfReservations::Record() const
{
    // Starts from the record last given to Fill or saved, then lays the contents of the controls
    // over it.
    TReservationRecord r = m_record;
    // Called here for the codes it writes into r; the verdict is not looked at. SBZapiszClick runs
    // the check again and does judge it, so a record with a wrong interval is not saved.
    CheckReservation(m_interval.texts(lookupKey(m_stuff)), &r);
    r.IDDICSTUFF = lookupKey(m_stuff);
    r.WHO = m_who->currentIndex() < 0 ? QString() : m_who->currentData().toString();
    r.DESCRIPTION = m_description->toPlainText();
    r.OTHER = m_other->text();
    return r;
}

// Shows the editor modally and writes to *rec only after a save; on cancel the caller's record
// stays as it was. The dictionary right is applied before each showing because the dialog is
// reused.
bool TfReservations::Execute(TReservationRecord* rec, const TReservationShowing& showing)
{
    Fill(*rec, showing);
    applyDictionaryRight();
    m_stuff->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    *rec = m_record;
    return true;
}

void TfReservations::SBZapiszClick()
{
    TReservationRecord r = Record();
    const TReservationCheck c = CheckReservation(m_interval.texts(lookupKey(m_stuff)), &r);
    if (!c.ok) {
        // The dialog stays open with the entered values, and the focus goes to the field at fault
        // so that it can be corrected at once.
        ShowInfo(QStringLiteral("Uwaga"), c.message);
        if (QWidget* w = c.field == TReservationField::Resource ? m_stuff : m_interval.widget(c.field))
            w->setFocus();
        return;
    }
    // Execute copies m_record out after exec returns, so the checked record must be stored
    // whenever the dialog is accepted.
    m_record = r;
    accept();
}

void TfReservations::setDictionaryRight(bool right)
{
    // Remembered as well as applied, because Execute and the page's View apply it again later.
    m_dictionaryRight = right;
    applyDictionaryRight();
}

void TfReservations::applyDictionaryRight()
{
    m_dots->setVisible(m_dictionaryRight);
}

// ---------------------------------------------------------------- checker

TfFindReservation::TfFindReservation(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent)
    : QDialog(parent), m_db(db), m_book(*db)
{
    setObjectName(QStringLiteral("fFindReservation"));
    setWindowTitle(QStringLiteral("Sprawdź rezerwację"));
    m_stuff = new QComboBox(this);
    m_stuff->setObjectName(QStringLiteral("fIDDICSTUFF"));
    // The filter is set before m_add exists. That works because it touches m_add only on mouse and
    // key presses, which do not arrive before the dialog is shown.
    m_stuff->installEventFilter(this);
    auto* dots = new QToolButton(this);
    dots->setObjectName(QStringLiteral("SBSlownik1"));
    dots->setText(QStringLiteral("[...]"));
    dots->setToolTip(QStringLiteral("Edytuj słowniki"));
    dots->setAutoRaise(true);
    if (dictionaries)
        AttachDictionaryShortcut(dots, dictionaries, DictionaryPos::Resources, [this] {
            m_db->OpenList(m_db->dictionaryList(kStuff), 36);
            fillResources(lookupKey(m_stuff));
        });
    auto* stuffRow = new QHBoxLayout;
    stuffRow->addWidget(buddyLabel(QStringLiteral("Wskaż zasób"), m_stuff, this));
    stuffRow->addWidget(m_stuff, 1);
    stuffRow->addWidget(dots);
    QGroupBox* interval = intervalGroup(&m_interval, this);

    m_check = button(QStringLiteral("&Sprawdź rezerwację"), "SBSprawdz",
                     QStringLiteral("Sprawdź czy w danym czasie zasób jest już zarezerwowany"), this);
    connect(m_check, &QPushButton::clicked, this, &TfFindReservation::SBSprawdzClick);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("findReservationGrid"));
    // The grid stands on the list that FindOverlapping fills, so after a check it shows the
    // reservations that collide with the wanted interval.
    m_model = new TGridColumnsModel(m_book.findList(),
                                    {{QStringLiteral("DATESINCE"), QStringLiteral("Data od")},
                                     {QStringLiteral("TIMESINCE"), QStringLiteral("Godz. od")},
                                     {QStringLiteral("DATETO"), QStringLiteral("Data do")},
                                     {QStringLiteral("TIMETO"), QStringLiteral("Godz. do")},
                                     {QStringLiteral("WHO_O"), QStringLiteral("Kto rezerwuje")}},
                                    this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_add = button(QStringLiteral("&Dodaj"), "SBDodaj", QStringLiteral("Dodaj rezerwację zasobu"), this);
    m_close = button(QStringLiteral("&Zamknij"), "SBZamknij", QString(), this);
    // Closes without checking anything: the button is enabled only by a check that found the
    // resource free, and m_checked already holds that record.
    connect(m_add, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // a changed interval has not been checked
    for (QLineEdit* e : {m_interval.startDate->edit(), m_interval.startTime->edit(),
                         m_interval.endDate->edit(), m_interval.endTime->edit()})
        connect(e, &QLineEdit::textChanged, m_add, [this] { m_add->setEnabled(false); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_check);
    buttons->addStretch();
    buttons->addWidget(m_add);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(stuffRow);
    layout->addWidget(interval);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(520, 420);
}

void TfFindReservation::fillResources(int key)
{
    fillResourceList(m_db, m_stuff, key);
}

bool TfFindReservation::eventFilter(QObject* watched, QEvent* event)
{
    // opening the resource list: what was checked may change
    if (watched == m_stuff) {
        // Opening the list is enough to withdraw the permission, even if the same resource is
        // picked again; a new check gives it back.
        if (event->type() == QEvent::MouseButtonPress)
            m_add->setEnabled(false);
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_F4 || (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) ||
                k->key() == Qt::Key_Space)
                m_add->setEnabled(false);
        }
    }
    // The filter only watches. The event goes on to the combo box, which still opens its list as
    // usual.
    return QDialog::eventFilter(watched, event);
}

// The resource chosen at the previous showing is kept if it still exists, and the interval texts
// are not cleared. Adding is disabled all the same, since reservations may have changed since the
// last check. *checked is written only when the user chose to add.
bool TfFindReservation::Execute(TReservationRecord* checked)
{
    m_db->OpenList(m_db->dictionaryList(kStuff), 36);
    fillResources(lookupKey(m_stuff));
    m_add->setEnabled(false);
    m_stuff->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    *checked = m_checked;
    return true;
}

void TfFindReservation::SBSprawdzClick()
{
    TReservationRecord rec;
    // rec starts empty and receives the codes made from the texts; the search below relies on
    // them, so it runs only after a successful check.
    const TReservationCheck c = CheckReservation(m_interval.texts(lookupKey(m_stuff)), &rec);
    if (!c.ok) {
        ShowInfo(QStringLiteral("Uwaga"), c.message);
        if (QWidget* w = c.field == TReservationField::Resource ? m_stuff : m_interval.widget(c.field))
            w->setFocus();
        return;
    }
    // A search that did not succeed says nothing about the resource, so its list must not be read
    // as "free".
    if (!m_book.FindOverlapping(rec.IDDICSTUFF, rec.DATESINCE, rec.TIMESINCE, rec.DATETO, rec.TIMETO))
        return;
    if (m_book.findList()->IsEmpty()) {
        ShowInfo(QStringLiteral("Informacja"),
                 QStringLiteral("Wskazany zasób nie jest zarezewowany we wskazanym czasie."));
        // The record is kept as it was checked, and Execute returns this copy rather than reading
        // the controls again.
        m_checked = rec;
        m_add->setEnabled(true);
    }
}

// ---------------------------------------------------------------- page

TReservationsPage::TReservationsPage(TmyDataBase* db, TUserRightsFactory* rights,
                                     TTablePageDispatcher* dispatcher, TfBiblioteka* dictionaries,
                                     QWidget* parent)
    : QWidget(parent), m_db(db), m_rights(rights), m_book(*db), m_cursor(m_book.list())
{
    setObjectName(QStringLiteral("reservationsPage"));
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("reservationGrid"));
    m_model = new TGridColumnsModel(m_book.list(),
                                    {{QStringLiteral("STUFF_O"), QStringLiteral("Rezerwowany zasób")},
                                     {QStringLiteral("DATESINCE"), QStringLiteral("Data od")},
                                     {QStringLiteral("TIMESINCE"), QStringLiteral("Godz. od")},
                                     {QStringLiteral("DATETO"), QStringLiteral("Data do")},
                                     {QStringLiteral("TIMETO"), QStringLiteral("Godz. do")},
                                     {QStringLiteral("WHO_O"), QStringLiteral("Kto rezerwuje")},
                                     {QStringLiteral("DESCRIPTION"), QStringLiteral("Opis")},
                                     {QStringLiteral("OTHER"), QStringLiteral("Inne")}},
                                    this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // One width for each column of the model, in the same order: 160 goes to the resource and 120
    // to the last column. A column added to the model needs a width here and a higher loop bound.
    const int widths[] = {160, 80, 60, 80, 60, 200, 200, 120};
    for (int i = 0; i < 8; ++i)
        m_grid->setColumnWidth(i, widths[i]);
    SetupListGrid(m_grid, 0);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    // The titles are clickable although they do not sort: the click explains the fixed order to
    // the user.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TReservationsPage::reservationGridTitleClick);
    m_link = new TListGridLink(m_grid, &m_cursor);
    if (dispatcher)
        AttachTablePageGrid(m_grid, CreatePopupMenu1(this, dispatcher), dispatcher);

    m_editor = new TfReservations(db, dictionaries, this);
    m_checker = new TfFindReservation(db, dictionaries, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

// Built anew for each command, so a change of the logged employee's key or right counts from the
// next command on. Without a rights factory the result is a default-made user.
TReservationUser TReservationsPage::user() const
{
    if (!m_rights)
        return {};
    return {m_rights->EmployeeKey(), m_rights->HasUserRight(TUserRight::FreeReservationEditing)};
}

QAbstractItemModel* TReservationsPage::gridModel()
{
    return m_model;
}

void TReservationsPage::showCurrentRow()
{
    m_link->showCurrentRow();
}

void TReservationsPage::OpenPage()
{
    Refresh();
}

void TReservationsPage::setDictionaryRight(bool right)
{
    m_editor->setDictionaryRight(right);
}

void TReservationsPage::Refresh()
{
    m_book.Refresh();
    showCurrentRow();
}

void TReservationsPage::reservationGridTitleClick(int)
{
    // the order is fixed: resource, then the dates of the reservation
    ShowInfo(QStringLiteral("Informacja"),
             QStringLiteral("Ta tabela jest automatycznie sortowana wg zasobu oraz daty rezerwacji"));
}

void TReservationsPage::View()
{
    if (m_cursor.IsEmpty())
        return;
    // Fill builds its pick lists from lists that are already open, so they are brought up to date
    // first.
    m_book.ReloadLookups();
    m_editor->Fill(m_book.CurrentRecord());
    SetViewMode(m_editor, true);
    m_editor->exec();
    // Add and Edit use this same dialog, so view mode must not outlast the showing.
    SetViewMode(m_editor, false);
    // Has to follow the switch of mode, so that the button for the dictionaries ends up as the
    // right demands.
    m_editor->applyDictionaryRight();
}

void TReservationsPage::Add(bool copy)
{
    m_book.Add(*m_editor, user(), copy);
    showCurrentRow();
}

void TReservationsPage::AddChecked(const TReservationRecord& checked)
{
    // The last argument gives the new reservation its starting values, a record such as
    // TfFindReservation::Execute hands back. copy is false because the current row is not the
    // source here.
    m_book.Add(*m_editor, user(), false, &checked);
    showCurrentRow();
}

void TReservationsPage::Edit()
{
    m_book.Edit(*m_editor, user());
    showCurrentRow();
}

// Answers for the current row and the current user, without changing anything.
bool TReservationsPage::CopyAllowed()
{
    return m_book.RowAllowed(TReservationAction::Copy, user());
}

bool TReservationsPage::DeleteAllowed()
{
    return m_book.RowAllowed(TReservationAction::Delete, user());
}

void TReservationsPage::DeleteCurrent()
{
    // The user goes along with the deletion too, so m_book can judge the row itself and need not
    // rely on DeleteAllowed having been asked.
    m_book.DeleteCurrent(user());
    showCurrentRow();
}
