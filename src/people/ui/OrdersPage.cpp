/*
 * Shows the orders: a grid with its page commands, the editor of one order and the page of filter
 * conditions. TOrdersPage passes its commands to m_orders, which holds the list, sort and filter,
 * and afterwards brings the grid back to the current row. The editor and the filter page are built
 * once and filled anew before each showing. In the editor the net, VAT and gross fields recompute
 * one another through their change signals; focus tests and setIfDifferent keep these chains from
 * running in circles or rewriting the field being typed in. Dictionary lists must be open before
 * the pick lists are filled from them.
 */
#include "OrdersPage.h"

#include "Amounts.h"
#include "BottomEditPanel.h"
#include "DataBase.h"
#include "DecimalSeparator.h"
#include "Dictionaries.h"
#include "GridWidgets.h"
#include "ListGridLink.h"
#include "Messenger.h"
#include "TablePageDispatcher.h"
#include "TfBiblioteka.h"
#include "TfFilters.h"
#include "ui/DateFields.h"
#include "ui/TextLimits.h"

#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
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
QLabel* buddyLabel(const QString& text, QWidget* field, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(field);
    return l;
}

QToolButton* toolButton(const QString& name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    // The button's text is only "X" or "[...]", which says nothing when read aloud, so the hint
    // serves as its accessible name.
    b->setAccessibleName(hint);
    b->setAutoRaise(true);
    return b;
}

// A lookup with its "[...]" (dictionaries may be null: no shortcut) and its clear button.
TOrderLookup makeLookup(TmyDataBase* db, TfBiblioteka* dictionaries, const char* name, const char* kind,
                        int position, int index, const QString& clearHint, QWidget* parent)
{
    TOrderLookup l;
    l.kind = QLatin1String(kind);
    l.box = new QComboBox(parent);
    l.box->setObjectName(QLatin1String(name));
    // The index becomes part of the object names, for example SBSlownik1 and SBClear1. The editor
    // uses 1 and 2, the filter page 11 and 12, so the names stay distinct.
    l.dictionary = toolButton(QStringLiteral("SBSlownik%1").arg(index), QStringLiteral("[...]"),
                              QStringLiteral("Edytuj słowniki"), parent);
    l.clear = toolButton(QStringLiteral("SBClear%1").arg(index), QStringLiteral("X"), clearHint, parent);
    QComboBox* box = l.box;
    // With the box as context the connection ends when the box is destroyed, so the lambda cannot
    // reach a deleted box.
    QObject::connect(l.clear, &QToolButton::clicked, box, [box] { box->setCurrentIndex(-1); });
    if (dictionaries && db) {
        // The lambda needs its own copy because l is a local that is returned by value. Both
        // copies point to the same widgets, and kind is already set at this point.
        const TOrderLookup copy = l;
        // After the dictionary was edited its list is read again and the box refilled. The key
        // chosen before is asked for again, so the selection survives unless that entry was
        // deleted.
        AttachDictionaryShortcut(l.dictionary, dictionaries, position, [db, copy] {
            db->OpenList(db->dictionaryList(copy.kind), 36);
            copy.fill(db, copy.key());
        });
    }
    return l;
}

QHBoxLayout* lookupRow(const TOrderLookup& l)
{
    auto* row = new QHBoxLayout;
    row->addWidget(l.box, 1);
    row->addWidget(l.dictionary);
    row->addWidget(l.clear);
    return row;
}

void setIfDifferent(QLineEdit* e, const QString& text)
{
    // the same text raises no change: that ends the chains of the amount rules
    if (e->text() != text)
        e->setText(text);
}
} // namespace

int TOrderLookup::key() const
{
    // No selection is told by the index and not by the data, because currentData of an empty
    // selection would turn into 0, which could be taken for a key.
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

void TOrderLookup::fill(TmyDataBase* db, int key) const
{
    // a key that is not in the dictionary any more leaves the pick list empty
    FillDictionaryLookup(box, db, kind, key);
}

// ---------------------------------------------------------------- editor

TfOrder::TfOrder(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("fOrder"));
    setWindowTitle(QStringLiteral("Zlecenie"));
    auto* heading = new QLabel(QStringLiteral("Informacje o zleceniu"), this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);

    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("fNUMBER"));
    m_number->setMaxLength(OrderLimits::NUMBER);
    m_orderDate = new TDateField(QStringLiteral("fORDERDATE"), this);
    m_orderDate->edit()->setToolTip(QStringLiteral("Data zgłoszenia zlecenia"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("fNAME"));
    m_name->setMaxLength(OrderLimits::NAME);
    m_kind = makeLookup(db, dictionaries, "fIDDICORDER", "ORDER", DictionaryPos::OrderKinds, 1,
                        QStringLiteral("Nie wskazuj żadnego rodzaju"), this);
    m_firm = makeLookup(db, dictionaries, "fIDDICFIRM", "FIRMS", DictionaryPos::Firms, 2,
                        QStringLiteral("Nie wskazuj żadnej firmy"), this);
    m_dateSince = new TDateField(QStringLiteral("fDATESINCE"), this);
    m_dateSince->edit()->setToolTip(QStringLiteral("Data rozpoczęcia prac"));
    m_dateTo = new TDateField(QStringLiteral("fDATETO"), this);
    m_dateTo->edit()->setToolTip(QStringLiteral("Data zakończenia prac"));
    m_deadline = new TDateField(QStringLiteral("fDEADLINE"), this);
    m_deadline->edit()->setToolTip(QStringLiteral("Ostateczny termin zakończenia prac"));
    m_rate = new QComboBox(this);
    m_rate->setObjectName(QStringLiteral("stawkaVAT"));
    auto amountEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(OrderLimits::AMOUNT);
        e->setAlignment(Qt::AlignRight);
        // Sends the keys and the loss of focus of the three amount fields through eventFilter.
        e->installEventFilter(this);
        return e;
    };
    m_netto = amountEdit("fNETTO");
    m_vat = amountEdit("fVAT");
    m_brutto = amountEdit("fBRUTTO");
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("fDESCRIPTION"));
    m_description->setToolTip(QStringLiteral("Dodatkowy komentarz, uwagi"));
    // Tab leaves the field instead of being typed into the text, so the keyboard can go on to the
    // buttons.
    m_description->setTabChangesFocus(true);
    LimitPlainTextLength(m_description, OrderLimits::DESCRIPTION);

    m_save = new QPushButton(QStringLiteral("&Zapisz"), this);
    m_save->setObjectName(QStringLiteral("SBZapisz"));
    m_save->setToolTip(QStringLiteral("Zapisz zmiany"));
    m_save->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    m_cancel->setObjectName(QStringLiteral("SBAnuluj"));
    m_cancel->setToolTip(QStringLiteral("Anuluj zmiany"));
    // Keeps "&Anuluj" from becoming the default button when it gets the focus; Enter goes on
    // meaning save.
    m_cancel->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &TfOrder::SBZapiszClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The two signals differ when the user picks the item already shown: only activated comes
    // then, and the rate is applied again. On a real change the slot runs twice, and the second
    // run finds the texts already equal.
    connect(m_rate, &QComboBox::currentIndexChanged, this, &TfOrder::stawkaVATChange);
    connect(m_rate, &QComboBox::activated, this, &TfOrder::stawkaVATChange);
    // textChanged is also sent for setText, so an amount computed by one rule starts the rule of
    // the field it is put into.
    connect(m_netto, &QLineEdit::textChanged, this, &TfOrder::fNETTOChange);
    connect(m_vat, &QLineEdit::textChanged, this, &TfOrder::fVATChange);
    connect(m_brutto, &QLineEdit::textChanged, this, &TfOrder::fBRUTTOChange);

    auto* g = new QGridLayout;
    int row = 0;
    // field is what the label leads the focus to, widget is what goes into the grid. They differ
    // for dates, where the inner edit takes the focus but the whole date field is placed.
    auto add = [&](const QString& label, QWidget* field, QWidget* widget) {
        g->addWidget(buddyLabel(label, field, this), row, 0);
        g->addWidget(widget, row++, 1);
    };
    // The same for a field that shares its cell with buttons and so comes as a layout. Both
    // lambdas advance the one row counter, which makes the order of the calls the order on the
    // screen.
    auto addRow = [&](const QString& label, QWidget* field, QLayout* layout) {
        g->addWidget(buddyLabel(label, field, this), row, 0);
        g->addLayout(layout, row++, 1);
    };
    add(QStringLiteral("Numer zlecenia"), m_number, m_number);
    add(QStringLiteral("Data zlecenia"), m_orderDate->edit(), m_orderDate);
    add(QStringLiteral("Nazwa zlecenia"), m_name, m_name);
    addRow(QStringLiteral("Rodzaj zlecenia"), m_kind.box, lookupRow(m_kind));
    addRow(QStringLiteral("Firma zlecająca"), m_firm.box, lookupRow(m_firm));
    add(QStringLiteral("Data rozpoczęcia"), m_dateSince->edit(), m_dateSince);
    add(QStringLiteral("Data zakończenia"), m_dateTo->edit(), m_dateTo);
    add(QStringLiteral("Termin zakończenia"), m_deadline->edit(), m_deadline);
    add(QStringLiteral("Stawka VAT"), m_rate, m_rate);
    add(QStringLiteral("Wartość netto"), m_netto, m_netto);
    add(QStringLiteral("Kwota VAT"), m_vat, m_vat);
    add(QStringLiteral("Wartość brutto"), m_brutto, m_brutto);
    add(QStringLiteral("Treść zlecenia"), m_description, m_description);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(g);
    layout->addLayout(buttons);
    resize(520, sizeHint().height());
}

TDateField* TfOrder::dateField(TOrderField f) const
{
    switch (f) {
    case TOrderField::DateSince:
        return m_dateSince;
    case TOrderField::DateTo:
        return m_dateTo;
    case TOrderField::OrderDate:
        return m_orderDate;
    case TOrderField::Deadline:
        return m_deadline;
    // No date field: the caller then tries amount(), and when this gives null as well the focus
    // stays where it is.
    default:
        return nullptr;
    }
}

QLineEdit* TfOrder::amount(TOrderField f) const
{
    switch (f) {
    case TOrderField::Netto:
        return m_netto;
    case TOrderField::Vat:
        return m_vat;
    case TOrderField::Brutto:
        return m_brutto;
    default:
        return nullptr;
    }
}

void TfOrder::setVatRates(const QStringList& items)
{
    // Clearing and filling the box changes its index. Unblocked, this would run stawkaVATChange
    // and could replace the amounts of the order shown.
    const QSignalBlocker block(m_rate);
    m_rate->clear();
    m_rate->addItems(items);
    m_rate->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

void TfOrder::Fill(const TOrderRecord& rec)
{
    // Keeps the whole record, including what no field shows, so that saving starts from it and
    // loses nothing.
    m_record = rec;
    const QChar sep = SystemDecimalSeparator();
    m_number->setText(rec.NUMBER);
    m_name->setText(rec.NAME);
    m_orderDate->setDateCode(rec.ORDERDATE);
    m_dateSince->setDateCode(rec.DATESINCE);
    m_dateTo->setDateCode(rec.DATETO);
    m_deadline->setDateCode(rec.DEADLINE);
    // The pick lists are filled from the dictionary lists as they were last opened; nothing is
    // read from the database for them here, so the caller reloads them first.
    m_kind.fill(m_db, rec.IDDICORDER);
    m_firm.fill(m_db, rec.IDDICFIRM);
    if (vatRatesSource)
        setVatRates(vatRatesSource());
    {
        // the stored amounts as they are, without the rules re-computing one from another
        const QSignalBlocker b1(m_netto), b2(m_vat), b3(m_brutto);
        m_netto->setText(FormatAmount(rec.NETTO, sep));
        m_vat->setText(FormatAmount(rec.VAT, sep));
        m_brutto->setText(FormatAmount(rec.BRUTTO, sep));
    }
    // Item 0 is the blank one. Even if this change starts stawkaVATChange, the blank item computes
    // nothing and the stored amounts stay.
    m_rate->setCurrentIndex(m_rate->count() > 0 ? 0 : -1);
    m_description->setPlainText(rec.DESCRIPTION);
}

bool TfOrder::Execute(TOrderRecord* rec)
{
    // Works on a copy in m_record. The caller's record is overwritten only after the dialog was
    // accepted, so cancelling leaves it as it was.
    Fill(*rec);
    applyDictionaryRight();
    m_number->setFocus();
    m_number->selectAll();
    if (exec() != QDialog::Accepted)
        return false;
    *rec = m_record;
    return true;
}

void TfOrder::SBZapiszClick()
{
    const QChar sep = SystemDecimalSeparator();
    TOrderTexts t{m_dateSince->text(), m_dateTo->text(), m_orderDate->text(), m_deadline->text(),
                  m_netto->text(),     m_vat->text(),    m_brutto->text()};
    // The check fills a copy, so after a refusal m_record still holds what the editor was opened
    // with, and the dialog stays open.
    TOrderRecord r = m_record;
    const TOrderCheck c = CheckOrder(&t, sep, &r);
    // the amounts that passed are shown in their checked form
    {
        // The three texts belong together once checked. With signals on, writing the first would
        // recompute the others before they are set.
        const QSignalBlocker b1(m_netto), b2(m_vat), b3(m_brutto);
        setIfDifferent(m_netto, t.netto);
        setIfDifferent(m_vat, t.vat);
        setIfDifferent(m_brutto, t.brutto);
    }
    if (!c.ok) {
        ShowInfo(QStringLiteral("Uwaga"), c.message);
        // At most one of the two helpers knows the field; a check that names neither a date nor an
        // amount moves no focus.
        if (TDateField* d = dateField(c.field))
            d->edit()->setFocus();
        else if (QLineEdit* e = amount(c.field))
            e->setFocus();
        return;
    }
    // These fields have no check of their own and are taken as they stand, after the dates and
    // amounts have passed. A pick list without a selection gives -1.
    r.NUMBER = m_number->text();
    r.NAME = m_name->text();
    r.IDDICORDER = m_kind.key();
    r.IDDICFIRM = m_firm.key();
    r.DESCRIPTION = m_description->toPlainText();
    m_record = r;
    accept();
}

// Works out VAT and gross from the net amount and the rate chosen.
void TfOrder::stawkaVATChange()
{
    QString vat, gross;
    if (!AmountsForRate(m_netto->text(), m_rate->currentText(), SystemDecimalSeparator(), &vat, &gross))
        return; // the blank item, or a rate that is no whole number
    // Setting the VAT already runs fVATChange, which puts net plus VAT into the gross field. The
    // line after it changes the gross only if its text still differs.
    setIfDifferent(m_vat, vat);
    setIfDifferent(m_brutto, gross);
}

// A changed net amount moves the gross and leaves the VAT alone: with VAT 23, a net that goes from
// 100 to 200 gives a gross of 223, not a new VAT.
void TfOrder::fNETTOChange()
{
    // While the user types the gross, the net is being derived from it; writing the gross back
    // would alter the text under the cursor.
    if (!m_brutto->hasFocus())
        setIfDifferent(m_brutto, GrossOf(m_netto->text(), m_vat->text(), SystemDecimalSeparator()));
    // The VAT no longer follows from the chosen rate once the net has changed, so the box returns
    // to its blank item. The signal is blocked because this reset is not a choice of the user.
    if (m_rate->currentIndex() != 0 && m_rate->count() > 0) {
        const QSignalBlocker block(m_rate);
        m_rate->setCurrentIndex(0);
    }
}

// Unlike fNETTOChange, this leaves the rate box alone, since stawkaVATChange sets the VAT itself
// and the rate just picked would vanish. A VAT typed by hand resets the rate in eventFilter
// instead.
void TfOrder::fVATChange()
{
    if (!m_brutto->hasFocus())
        setIfDifferent(m_brutto, GrossOf(m_netto->text(), m_vat->text(), SystemDecimalSeparator()));
}

void TfOrder::fBRUTTOChange()
{
    // The gross was then computed from the net being typed. Deriving the net from it again could
    // reformat the user's unfinished text.
    if (m_netto->hasFocus())
        return;
    QString net;
    // Without a usable result the net keeps its text. Otherwise a new net runs fNETTOChange, which
    // skips the gross as long as that field has the focus.
    if (NetOf(m_brutto->text(), m_vat->text(), SystemDecimalSeparator(), &net))
        setIfDifferent(m_netto, net);
}

bool TfOrder::eventFilter(QObject* watched, QEvent* event)
{
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (e && (e == m_netto || e == m_vat || e == m_brutto)) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Saves directly and consumes the key. Passed on, it would also reach the dialog's
                // default button and save a second time.
                SBZapiszClick();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                reject();
                return true;
            }
            // Typing in an amount field means that the amounts are entered by hand, so the rate
            // goes back to blank before the text changes. This also covers the VAT field, whose
            // change rule does not do it.
            if (m_rate->count() > 0 && m_rate->currentIndex() != 0) {
                const QSignalBlocker block(m_rate);
                m_rate->setCurrentIndex(0);
            }
            // Either key types the system's separator, so the numeric keypad works whatever
            // character it sends. Returning true stops the original character from being inserted
            // as well.
            if (k->text() == QLatin1String(".") || k->text() == QLatin1String(",")) {
                e->insert(QString(SystemDecimalSeparator()));
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The text is tidied only on leaving, not during typing. If that changes it, the
            // field's own change rule runs as after an edit. The event is still passed on, because
            // the line edit needs it too.
            setIfDifferent(e, NormalizedAmountText(e->text(), SystemDecimalSeparator()));
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfOrder::setDictionaryRight(bool right)
{
    // Remembered as well as applied, because Execute and View set the buttons again from it.
    m_dictionaryRight = right;
    applyDictionaryRight();
}

void TfOrder::applyDictionaryRight()
{
    m_kind.dictionary->setVisible(m_dictionaryRight);
    m_firm.dictionary->setVisible(m_dictionaryRight);
}

// ---------------------------------------------------------------- filter page

TOrdersFilterPage::TOrdersFilterPage(TmyDataBase* db, QWidget* parent) : QWidget(parent), m_db(db)
{
    m_from = new TDateField(QStringLiteral("fOrderDateFrom"), this);
    m_to = new TDateField(QStringLiteral("fOrderDateTo"), this);
    // Given no dictionaries, the lookup gets no editing shortcut. Its "[...]" button is still
    // created, as lookupRow places it in the row, and is therefore hidden below.
    m_kind = makeLookup(db, nullptr, "fFilterOrderKind", "ORDER", DictionaryPos::OrderKinds, 11,
                        QStringLiteral("Nie wskazuj żadnego rodzaju"), this);
    m_firm = makeLookup(db, nullptr, "fFilterOrderFirm", "FIRMS", DictionaryPos::Firms, 12,
                        QStringLiteral("Nie wskazuj żadnej firmy"), this);
    m_kind.dictionary->hide();
    m_firm.dictionary->hide();
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Data zlecenia"), this), 0, 0, 1, 2);
    g->addWidget(buddyLabel(QStringLiteral("Od"), m_from->edit(), this), 1, 0);
    g->addWidget(m_from, 1, 1);
    g->addWidget(buddyLabel(QStringLiteral("Do"), m_to->edit(), this), 2, 0);
    g->addWidget(m_to, 2, 1);
    g->addWidget(buddyLabel(QStringLiteral("Rodzaj zlecenia"), m_kind.box, this), 3, 0);
    g->addLayout(lookupRow(m_kind), 3, 1);
    g->addWidget(buddyLabel(QStringLiteral("Firma zlecająca"), m_firm.box, this), 4, 0);
    g->addLayout(lookupRow(m_firm), 4, 1);
    g->setRowStretch(5, 1);
}

void TOrdersFilterPage::Preset(const TOrderFilter& filter)
{
    // Opened first, because the two fills below look up their keys in these lists.
    for (const char* kind : {"ORDER", "FIRMS"})
        m_db->OpenList(m_db->dictionaryList(QLatin1String(kind)), 36);
    m_from->setDateCode(filter.dateFrom);
    m_to->setDateCode(filter.dateTo);
    m_kind.fill(m_db, filter.kind);
    m_firm.fill(m_db, filter.firm);
}

TOrderFilterInput TOrdersFilterPage::input() const
{
    // The dates are passed on as typed; ApplyOrderFilter decides whether they are valid.
    return {m_from->text(), m_to->text(), m_kind.key(), m_firm.key()};
}

bool TOrdersFilterPage::CanApply(const TOrderFilter& current)
{
    // A trial run: the resulting filter is dropped and only the verdict is used. The page reads
    // the input once more after the window has closed, see TOrdersPage::Filter.
    const TOrderFilterResult r = ApplyOrderFilter(current, input(), true);
    if (r.ok)
        return true;
    ShowInfo(QStringLiteral("Uwaga"), r.message);
    (r.field == TOrderFilterField::DateFrom ? m_from : m_to)->edit()->setFocus();
    return false;
}

// ---------------------------------------------------------------- page

TOrdersPage::TOrdersPage(TmyDataBase* db, TTablePageDispatcher* dispatcher, TfBiblioteka* dictionaries,
                         QWidget* parent, TfFilters* filters)
    : QWidget(parent), m_db(db), m_orders(*db), m_cursor(m_orders.list())
{
    // m_cursor is initialised with the list of m_orders, which must therefore be declared before
    // it in the class.
    setObjectName(QStringLiteral("ordersPage"));
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("ordersGrid"));
    m_model = new TGridColumnsModel(m_orders.list(),
                                    {{QStringLiteral("NUMBER"), QStringLiteral("Numer zlecenia")},
                                     {QStringLiteral("ORDERDATE"), QStringLiteral("Data")},
                                     {QStringLiteral("NAME"), QStringLiteral("Nazwa zlecenia")},
                                     {QStringLiteral("ORDER_O"), QStringLiteral("Rodzaj zlecenia")},
                                     {QStringLiteral("FIRM_O"), QStringLiteral("Firma zlecająca")},
                                     {QStringLiteral("DATESINCE"), QStringLiteral("Data od")},
                                     {QStringLiteral("DATETO"), QStringLiteral("Data do")},
                                     {QStringLiteral("DEADLINE"), QStringLiteral("Termin")},
                                     {QStringLiteral("NETTO"), QStringLiteral("Netto")},
                                     {QStringLiteral("VAT"), QStringLiteral("VAT")},
                                     {QStringLiteral("BRUTTO"), QStringLiteral("Brutto")},
                                     {QStringLiteral("DESCRIPTION"), QStringLiteral("Treść zlecenia")}},
                                    this);
    m_model->setTitleForegrounds(QColor(Qt::black), QColor(Qt::white), QColor(Qt::darkGray));
    m_model->setSortColumn(m_orders.sortColumn());
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // One width for each of the twelve columns above, in the same order. A column added or removed
    // there needs the same change here and in the loop's bound.
    const int widths[] = {100, 80, 180, 120, 140, 80, 80, 80, 90, 80, 90, 200};
    for (int i = 0; i < 12; ++i)
        m_grid->setColumnWidth(i, widths[i]);
    SetupListGrid(m_grid, 2);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TOrdersPage::ordersGridTitleClick);
    m_link = new TListGridLink(m_grid, &m_cursor);
    // Without a dispatcher the grid has no popup menu and its commands have to be called directly.
    if (dispatcher)
        AttachTablePageGrid(m_grid, CreatePopupMenu1(this, dispatcher), dispatcher);

    // One editor serves viewing, adding, copying and editing, so a state set for one use must be
    // undone before the next.
    m_editor = new TfOrder(db, dictionaries, this);
    m_editor->vatRatesSource = [this] { return m_orders.VatRates(); };
    // A filter window handed in is shared and this page only adds its own sheet to it; otherwise
    // the page makes a window for itself.
    m_filters = filters ? filters : new TfFilters(this);
    m_filterPage = new TOrdersFilterPage(db, m_filters);
    // The check runs against the filter in force at that moment, not the one from the time of
    // construction.
    m_filters->addPage(QStringLiteral("ordersFilter"), m_filterPage,
                       [this] { return m_filterPage->CanApply(m_orders.filter()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

QAbstractItemModel* TOrdersPage::gridModel()
{
    return m_model;
}

void TOrdersPage::showCurrentRow()
{
    m_link->showCurrentRow();
}

void TOrdersPage::OpenPage()
{
    Refresh();
}

void TOrdersPage::setDictionaryRight(bool right)
{
    m_editor->setDictionaryRight(right);
}

void TOrdersPage::Refresh()
{
    m_orders.Refresh();
    // The sort column is asked from m_orders after the re-read, so the title marked in the grid is
    // the one really sorted by.
    m_model->setSortColumn(m_orders.sortColumn());
    showCurrentRow();
}

void TOrdersPage::ordersGridTitleClick(int column)
{
    const QString field = m_model->fieldOf(column);
    // A column without a field cannot be sorted by.
    if (field.isEmpty())
        return;
    m_orders.SortByTitle(field);
    m_model->setSortColumn(m_orders.sortColumn());
    showCurrentRow();
}

void TOrdersPage::View()
{
    if (m_cursor.IsEmpty())
        return;
    // Has to come before Fill, which takes the names of the order's kind and firm from these
    // lists.
    m_orders.ReloadLookups();
    m_editor->Fill(m_orders.CurrentRecord());
    SetViewMode(m_editor, true);
    m_editor->exec();
    SetViewMode(m_editor, false);
    // Comes after view mode is switched off, so the dictionary buttons end with the visibility
    // that the user's right gives them.
    m_editor->applyDictionaryRight();
}

void TOrdersPage::Add(bool copy)
{
    // The editor is handed over as the dialog to show; the work on the record happens in m_orders.
    // The result is not needed, as the grid is brought to the current row whether or not something
    // was written.
    m_orders.Add(*m_editor, copy);
    showCurrentRow();
}

void TOrdersPage::Edit()
{
    m_orders.Edit(*m_editor);
    showCurrentRow();
}

void TOrdersPage::DeleteCurrent()
{
    m_orders.DeleteCurrent();
    showCurrentRow();
}

void TOrdersPage::Filter()
{
    // Taken before the window opens, as the starting point both for the fields shown and for the
    // bounds that survive an invalid date.
    const TOrderFilter current = m_orders.filter();
    // Overwrites what was left in the fields from the last showing, so the window opens with the
    // conditions in force.
    m_filterPage->Preset(current);
    m_filters->ShowPage(QStringLiteral("ordersFilter"));
    // however it was closed: a date that is no date keeps its bound
    m_orders.setFilter(ApplyOrderFilter(current, m_filterPage->input(), false).filter);
    Refresh();
}

bool TOrdersPage::filterActive() const
{
    return m_orders.filter().active();
}
