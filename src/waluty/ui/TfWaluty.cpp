/*
 * Builds the rate window in code and connects its controls to the engine, the archive, the grid
 * model and the converter. Tables reach the screen one way: the engine parses the current file,
 * then FillRateGrid() copies the result to the grid, the labels and both currency lists. This
 * happens on first show, after a download and when an archived date is picked. Row order is shared
 * state: the archive list follows the archive's entries, and the currency lists follow the table's
 * positions shifted by one for the złoty. Code that changes these controls blocks their signals,
 * so the slots answer the user and not the refill.
 */
#include "TfWaluty.h"
#include "Converter.h"
#include "DialogFolder.h"
#include "Messenger.h"
#include "RateGrid.h"
#include "Tdinformacja.h"
#include "WalutyEngine.h"
#include "ui/AccessibleNames.h"
#include "ui/BusyControls.h"
#include "ui/MessageForms.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace
{
const char* const GridColour = "#FFFFE1";   // tooltip yellow
const char* const HeaderColour = "#C0C0C0"; // silver

// Hands the painting of every cell to TfWaluty::walutyDrawCell.
class CellPainter : public QStyledItemDelegate
{
public:
    // A QObject parent must be non-const, hence the cast. The form owns the painter this way,
    // which matters because a view does not take ownership of its delegate. Painting itself goes
    // through the const pointer.
    explicit CellPainter(const TfWaluty* form)
        : QStyledItemDelegate(const_cast<TfWaluty*>(form)), m_form(form)
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        m_form->walutyDrawCell(p, o, i);
    }

private:
    const TfWaluty* m_form;
};

QLabel* boldLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel* buddyLabel(const QString& text, QWidget* field, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    NameByLabel(l, field);
    return l;
}
} // namespace

TfWaluty::TfWaluty(const QString& folder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint),
      m_engine(new TWalutyEngine(folder, this)), m_model(new TRateGridModel(this)),
      m_info(new Tdinformacja(this))
{
    setObjectName(QStringLiteral("fWaluty"));
    setWindowTitle(QStringLiteral("Zelvane      www.quillbyte.pl"));
    setFixedSize(604, 546);
    m_chooseExportFile = [this] { return askExportFile(); };

    // header band
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("band"));
    band->setAutoFillBackground(true);
    band->setStyleSheet(QStringLiteral("#band { background: #1F2F4F; } #band QLabel { color: white; }"));
    auto* title = new QLabel(QStringLiteral("Zelvane"), band);
    QFont tf = title->font();
    tf.setPointSize(tf.pointSize() + 9);
    tf.setBold(true);
    title->setFont(tf);
    m_archiwumList = new QComboBox(band);
    m_archiwumList->setObjectName(QStringLiteral("archiwumList"));
    m_archiwumList->setEditable(false);
    m_archiwumList->setToolTip(QStringLiteral("Archiwum kursów - wskaż tabelę kursów walut"));
    m_archiwumList->setMinimumWidth(110);
    auto* pubLabel = buddyLabel(QStringLiteral("&Data publikacji:"), m_archiwumList, band);
    m_data_publikacji = new QLabel(band);
    m_data_publikacji->setObjectName(QStringLiteral("data_publikacji"));
    m_data_publikacji->hide(); // only holds the publication date of the table shown
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(12, 8, 12, 8);
    bandLayout->addWidget(title);
    bandLayout->addStretch();
    bandLayout->addWidget(pubLabel);
    bandLayout->addWidget(m_archiwumList);

    // table number and quotation date
    m_numer_tabeli = boldLabel(QStringLiteral("numer_tabeli"), QStringLiteral("-"), this);
    m_data_notowania = boldLabel(QStringLiteral("data_notowania"), QStringLiteral("-"), this);
    auto* infoRow = new QHBoxLayout;
    auto* numerLabel = new QLabel(QStringLiteral("Numer tabeli:"), this);
    auto* dataLabel = new QLabel(QStringLiteral("Data notowania:"), this);
    NameByLabel(numerLabel, m_numer_tabeli);
    NameByLabel(dataLabel, m_data_notowania);
    infoRow->addWidget(numerLabel);
    infoRow->addWidget(m_numer_tabeli);
    infoRow->addSpacing(24);
    infoRow->addWidget(dataLabel);
    infoRow->addWidget(m_data_notowania);
    infoRow->addStretch();

    // the grid
    m_waluty = new QTableView(this);
    m_waluty->setObjectName(QStringLiteral("waluty"));
    m_waluty->setModel(m_model);
    m_waluty->setItemDelegate(new CellPainter(this));
    m_waluty->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_waluty->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_waluty->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_waluty->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_waluty->verticalHeader()->hide();
    m_waluty->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_waluty->verticalHeader()->setMinimumSectionSize(15);
    m_waluty->verticalHeader()->setDefaultSectionSize(15);
    m_waluty->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_waluty->horizontalHeader()->setHighlightSections(false);
    m_waluty->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: %1; color: black; border: 1px solid gray; }")
            .arg(QLatin1String(HeaderColour)));
    m_waluty->setWordWrap(false);
    const int widths[] = {193, 73, 73, 72, 66};
    for (int c = 0; c < 5; ++c)
        m_waluty->setColumnWidth(c, widths[c]);
    m_waluty->setAccessibleName(QStringLiteral("Kursy walut"));
    // Two filters are needed because focus events arrive at the table itself, while wheel events
    // arrive at its viewport.
    m_waluty->installEventFilter(this);
    m_waluty->viewport()->installEventFilter(this);

    auto* copy = new QAction(QStringLiteral("&Kopiuj"), m_waluty);
    copy->setObjectName(QStringLiteral("MenuItem2"));
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // Limits the shortcut to the time when the focus is in the grid. With a window-wide shortcut,
    // Ctrl+C in the amount field would compete with the field's own copy command; the same holds
    // for Ctrl+A below.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &TfWaluty::copyRowsClick);
    auto* selectAll = new QAction(QStringLiteral("Zaznacz &Wszystko"), m_waluty);
    selectAll->setObjectName(QStringLiteral("MenuItem5"));
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    selectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(selectAll, &QAction::triggered, this, &TfWaluty::selectAllClick);
    m_waluty->addAction(copy);
    m_waluty->addAction(selectAll);
    m_gridMenu = new QMenu(this);
    m_gridMenu->addAction(copy);
    m_gridMenu->addSeparator();
    m_gridMenu->addAction(selectAll);
    m_waluty->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in viewport coordinates, so the viewport does the
    // mapping. Mapping through the table would shift the menu by the height of the header.
    connect(m_waluty, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_gridMenu->popup(m_waluty->viewport()->mapToGlobal(p)); });

    // the converter
    m_kwota = new QLineEdit(QStringLiteral("0"), this);
    m_kwota->setObjectName(QStringLiteral("kwota"));
    m_kwota->setToolTip(QStringLiteral("Kwota do przeliczenia"));
    m_kwota->installEventFilter(this);
    m_walutaKwota = new QComboBox(this);
    m_walutaKwota->setObjectName(QStringLiteral("walutaKwota"));
    m_walutaKwota->setToolTip(QStringLiteral("Waluta podanej kwoty do przeliczenia"));
    m_walutaWynik = new QComboBox(this);
    m_walutaWynik->setObjectName(QStringLiteral("walutaWynik"));
    m_walutaWynik->setToolTip(QStringLiteral("przelicz podaną kwotę na wskazaną walutę"));
    m_przelicz = new QPushButton(QStringLiteral("="), this);
    m_przelicz->setObjectName(QStringLiteral("Button3"));
    m_przelicz->setToolTip(QStringLiteral("Przelicz"));
    m_przelicz->setAccessibleName(QStringLiteral("Przelicz"));
    m_przelicz->setFixedWidth(32);
    m_Kupno = boldLabel(QStringLiteral("Kupno"), QStringLiteral("0"), this);
    m_Sprzedaz = boldLabel(QStringLiteral("Sprzedaz"), QStringLiteral("0"), this);
    m_Kupno->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_Sprzedaz->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_Kupno->setMinimumWidth(90);
    m_Sprzedaz->setMinimumWidth(90);
    for (QComboBox* c : {m_walutaKwota, m_walutaWynik}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(14);
    }

    auto* conv = new QGridLayout;
    conv->addWidget(boldLabel(QStringLiteral("przeliczTitle"), QStringLiteral("Przelicz walutę:"), this), 0,
                    0, 1, 2);
    conv->addWidget(buddyLabel(QStringLiteral("&Kwota:"), m_kwota, this), 1, 0);
    conv->addWidget(m_kwota, 1, 1);
    conv->addWidget(buddyLabel(QStringLiteral("w &walucie:"), m_walutaKwota, this), 1, 2);
    conv->addWidget(m_walutaKwota, 1, 3);
    auto* kupnoLabel = new QLabel(QStringLiteral("kupno:"), this);
    auto* sprzedazLabel = new QLabel(QStringLiteral("sprzedaż:"), this);
    NameByLabel(kupnoLabel, m_Kupno);
    NameByLabel(sprzedazLabel, m_Sprzedaz);
    conv->addWidget(kupnoLabel, 1, 5);
    conv->addWidget(m_Kupno, 1, 6);
    conv->addWidget(buddyLabel(QStringLiteral("wynik podaj w walu&cie:"), m_walutaWynik, this), 2, 0, 1, 3,
                    Qt::AlignRight);
    conv->addWidget(m_walutaWynik, 2, 3);
    conv->addWidget(m_przelicz, 2, 4);
    conv->addWidget(sprzedazLabel, 2, 5);
    conv->addWidget(m_Sprzedaz, 2, 6);
    conv->setColumnStretch(3, 1);

    // commands
    m_pobierz = new QPushButton(QStringLiteral("&Pobierz z Internetu najnowsze notowania"), this);
    m_pobierz->setObjectName(QStringLiteral("Button2"));
    m_pobierz->setToolTip(QStringLiteral("Pobierz dzisiejsze notowanie kursów walut ze stron NBP"));
    m_eksportuj = new QPushButton(QStringLiteral("&Eksportuj"), this);
    m_eksportuj->setObjectName(QStringLiteral("Image4"));
    m_eksportuj->setToolTip(QStringLiteral("Eksportuj dane do formatu Microsoft Excel (CSV)"));
    m_zamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    m_zamknij->setObjectName(QStringLiteral("Button1"));
    m_zamknij->setToolTip(QStringLiteral("Zamknij program"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pobierz);
    buttons->addStretch();
    buttons->addWidget(m_eksportuj);
    buttons->addWidget(m_zamknij);

    // status line
    m_uwagi = boldLabel(QStringLiteral("uwagi"), QString(), this);
    auto* uwagiLabel = new QLabel(QStringLiteral("Uwagi: "), this);
    NameByLabel(uwagiLabel, m_uwagi);
    auto* status = new QHBoxLayout;
    status->addWidget(uwagiLabel);
    status->addWidget(m_uwagi, 1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 6, 10, 8);
    body->addLayout(infoRow);
    body->addWidget(m_waluty, 1);
    body->addLayout(conv);
    body->addSpacing(4);
    body->addLayout(buttons);
    body->addLayout(status);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(band);
    outer->addLayout(body, 1);

    setTabOrder(m_archiwumList, m_waluty);
    setTabOrder(m_waluty, m_kwota);
    setTabOrder(m_kwota, m_walutaKwota);
    setTabOrder(m_walutaKwota, m_walutaWynik);
    setTabOrder(m_walutaWynik, m_przelicz);
    setTabOrder(m_przelicz, m_pobierz);
    setTabOrder(m_pobierz, m_eksportuj);
    setTabOrder(m_eksportuj, m_zamknij);

    // The connections come after all controls exist and have their start values, so no slot can
    // run on a half-built window. The two currency lists use currentIndexChanged, which also fires
    // when code changes the index; code that resets them therefore needs a QSignalBlocker.
    connect(m_engine, &TWalutyEngine::uwagiChanged, m_uwagi, &QLabel::setText);
    connect(m_pobierz, &QPushButton::clicked, this, &TfWaluty::downloadRatesClick);
    connect(m_przelicz, &QPushButton::clicked, this, &TfWaluty::convertClick);
    connect(m_eksportuj, &QPushButton::clicked, this, &TfWaluty::exportCsvClick);
    connect(m_zamknij, &QPushButton::clicked, this, &QWidget::close);
    connect(m_kwota, &QLineEdit::textChanged, this, &TfWaluty::kwotaChange);
    connect(m_walutaKwota, &QComboBox::currentIndexChanged, this, &TfWaluty::walutaKwotaChange);
    connect(m_walutaWynik, &QComboBox::currentIndexChanged, this, &TfWaluty::walutaWynikChange);
    // only a choice of the user shows an archived table
    connect(m_archiwumList, &QComboBox::activated, this, &TfWaluty::archiwumListChange);
}

TfWaluty::~TfWaluty() = default;

// Qt sends this event at each show, for example after the window was hidden, so m_shown limits
// centring and loading to the first one. On a free area of 1920 x 1040 at the origin the centre is
// (959, 519); minus the window's own centre (301, 272) the window goes to (658, 247).
void TfWaluty::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    FormShow();
}

void TfWaluty::closeEvent(QCloseEvent* event)
{
    // a request still waiting is given up; the refresh then ends quietly
    if (m_engine->isDownloading()) {
        // The flag is set before abort(), so downloadRatesClick() finds it as soon as its refresh
        // chain returns and shows no message over a closing window.
        m_closing = true;
        m_engine->abort();
    }
    QWidget::closeEvent(event);
}

// Settings come first, then the grid is put in its empty state, so there is something defined to
// see when no table name is stored or parsing fails. The archive list is loaded in either case.
void TfWaluty::FormShow()
{
    m_engine->ReadSettings();
    m_model->ShowEmpty();
    if (!m_engine->currentTableFileName().isEmpty() && m_engine->ParseRateTable())
        FillRateGrid();
    LoadArchive();
}

// Refills the list in the order of the archive's entries, because archiwumListChange() uses the
// list row directly as the entry index. The last entry ends up selected; with an empty archive the
// index becomes -1, which means no selection.
void TfWaluty::LoadArchive()
{
    m_archive.Load(m_engine->archivePath());
    const QSignalBlocker block(m_archiwumList);
    m_archiwumList->clear();
    for (const TArchiveEntry& e : m_archive.entries())
        m_archiwumList->addItem(e.publicationDate);
    m_archiwumList->setCurrentIndex(m_archiwumList->count() - 1);
}

// Needs FillRateGrid() to have run for the new table, since the publication date is taken from the
// hidden label. A table that AddIfNew() refuses leaves the list and the file as they were.
void TfWaluty::AddToArchive()
{
    // Measured before adding, because the count afterwards cannot tell whether a place was still
    // free. With Capacity - 1 entries the list just grows; with Capacity entries row 0 goes first,
    // so the list never exceeds the capacity.
    const bool full = m_archive.count() >= TRateArchive::Capacity;
    if (!m_archive.AddIfNew(m_engine->currentTableFileName(), m_data_publikacji->text()))
        return;
    const QSignalBlocker block(m_archiwumList);
    if (full)
        m_archiwumList->removeItem(0);
    m_archiwumList->addItem(m_archive.entries().last().publicationDate);
    m_archiwumList->setCurrentIndex(m_archiwumList->count() - 1);
    m_archive.Save(m_engine->archivePath()); // a write failure loses only the file copy
}

// Runs the whole refresh and reports its outcome. On failure the grid, the labels and the archive
// list are left alone, so the table shown before stays visible. On success the grid is filled
// before the archive, which reads the publication date from the form.
void TfWaluty::downloadRatesClick()
{
    m_engine->setUwagi(TWalutyEngine::ConnectingText());
    bool ok = false;
    {
        // "Zamknij" stays usable: closing gives the download up
        const TBusyControls busy(this, {m_zamknij});
        // The surrounding braces end the busy state as soon as the chain returns, so the message
        // dialogs below do not open while it is still in force.
        ok = m_engine->RunRefreshChain();
    }
    if (m_closing)
        return;
    if (!ok) {
        ShowInfoLines(QStringLiteral("UWAGA!"), QStringLiteral("Wystąpił błąd podczas pobierania danych"),
                      QStringLiteral("Wykryto błąd"));
        return;
    }
    m_engine->setUwagi(TWalutyEngine::SuccessText());
    FillRateGrid();
    AddToArchive();
    ShowInfoLines(QString(), TWalutyEngine::SuccessText(), QStringLiteral("Informacja"));
}

void TfWaluty::ShowInfoLines(const QString& first, const QString& second, const QString& caption)
{
    m_info->setup(first, second, caption);
    m_info->exec();
}

// Shows the engine's current table and resets the converter. Both currency lists get the złoty at
// index 0 and the table's positions after it, so index n stands for positions[n - 1]: index 3 is
// positions[2]. An index of 0 has no position in the table.
void TfWaluty::FillRateGrid()
{
    const TRateTable& t = m_engine->rateTable();
    {
        // Clearing and filling the lists would otherwise start a recalculation at each step, with
        // lists and table out of step. As the slots stay silent here, both results have to be set
        // to 0 by hand.
        const QSignalBlocker b1(m_kwota), b2(m_walutaKwota), b3(m_walutaWynik);
        m_kwota->setText(QStringLiteral("0"));
        m_Kupno->setText(QStringLiteral("0"));
        m_Sprzedaz->setText(QStringLiteral("0"));
        QStringList names{QStringLiteral("złoty polski")};
        for (const TRatePosition& p : t.positions)
            names << p.nazwa_waluty;
        m_walutaKwota->clear();
        m_walutaWynik->clear();
        m_walutaKwota->addItems(names);
        m_walutaWynik->addItems(names);
        m_model->Fill(t);
        m_data_notowania->setText(t.data_notowania);
        m_data_publikacji->setText(t.data_publikacji);
        m_numer_tabeli->setText(t.numer_tabeli);
        m_walutaKwota->setCurrentIndex(0);
        m_walutaWynik->setCurrentIndex(0);
    }
}

void TfWaluty::RecalculateConversion()
{
    // The leading :: selects the free function from the converter. Without it the name would find
    // this method, which takes no arguments, and the call would not compile. The list indexes are
    // passed as they are, so they must match the order set up in FillRateGrid().
    const TConversion r =
        ::RecalculateConversion(m_engine->rateTable(), m_kwota->text(), m_walutaKwota->currentIndex(),
                                m_walutaWynik->currentIndex(), SystemDecimalSeparator());
    m_Kupno->setText(r.kupno);
    m_Sprzedaz->setText(r.sprzedaz);
}

void TfWaluty::kwotaChange()
{
    RecalculateConversion();
}

void TfWaluty::convertClick()
{
    RecalculateConversion();
}

// Keeps at least one side of the conversion in złoty. Picking a foreign currency here returns the
// result list to index 0; walutaWynikChange() does the reverse. With the amount in currency 3,
// choosing 5 for the result sets the amount's list to 0, so złoty are converted to currency 5.
// Choosing index 0 leaves the other list alone, so both may be złoty.
void TfWaluty::walutaKwotaChange(int index)
{
    if (index > 0) {
        // Without the blocker the reset would call walutaWynikChange() and calculate a second
        // time.
        const QSignalBlocker b(m_walutaWynik);
        m_walutaWynik->setCurrentIndex(0);
    }
    RecalculateConversion();
}

void TfWaluty::walutaWynikChange(int index)
{
    if (index > 0) {
        const QSignalBlocker b(m_walutaKwota);
        m_walutaKwota->setCurrentIndex(0);
    }
    RecalculateConversion();
}

// Lets the user type either a point or a comma as the decimal separator. Where the system uses a
// comma, typing 12.5 puts 12,5 in the field. Returning true swallows the original key, which would
// otherwise add a second separator. Only key presses pass here, so pasted text keeps its own
// separators.
bool TfWaluty::kwotaKeyPress(QKeyEvent* event)
{
    if (event->text() != QLatin1String(".") && event->text() != QLatin1String(","))
        return false;
    m_kwota->insert(QString(SystemDecimalSeparator()));
    return true;
}

void TfWaluty::archiwumListChange(int index)
{
    // An index outside the archive is ignored, which covers an empty list and keeps at() within
    // its bounds.
    if (index < 0 || index >= m_archive.count())
        return;
    // The name has to be set before parsing, because ParseRateTable() takes no argument and works
    // on the engine's current table.
    m_engine->setCurrentTableFileName(m_archive.entries().at(index).fileName);
    m_engine->ParseRateTable();
    FillRateGrid();
}

// Paints the whole cell, background included, so the style's own item drawing, such as a focus
// frame, does not appear. Selected cells use the palette's highlight pair and others the fixed
// grid colour with black text. Column 0 is aligned left, column 1 is centred and the rest are
// aligned right.
void TfWaluty::walutyDrawCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    // The view uses one painter for many cells, so the clip, pen and font set here must be undone
    // by restore(); a leftover clip would cut off the cells painted next.
    p->save();
    p->fillRect(option.rect, selected ? pal.color(QPalette::Highlight) : QColor(QLatin1String(GridColour)));
    p->setPen(selected ? pal.color(QPalette::HighlightedText) : QColor(Qt::black));
    p->setFont(option.font);
    QString text = m_model->cell(index.row(), index.column());
    Qt::Alignment align = Qt::AlignTop;
    switch (index.column()) {
    case 0:
        // The added space is only a margin on the screen. Copy and export take their texts from
        // the model and do not get it.
        text = u' ' + text;
        align |= Qt::AlignLeft;
        break;
    case 1:
        align |= Qt::AlignHCenter;
        break;
    default:
        text += u' ';
        align |= Qt::AlignRight;
        break;
    }
    p->setClipRect(option.rect);
    p->drawText(option.rect.adjusted(1, 0, -1, 0), int(align) | Qt::TextSingleLine, text);
    p->restore();
}

// Copies whole rows, from the lowest to the highest selected one. The grid allows only contiguous
// selections, so these two numbers describe the selection fully: rows 2, 3 and 4 give first = 2
// and last = 4, although each row occurs once per selected column. With no selection the current
// row is copied, and with no current row the clipboard keeps its content.
void TfWaluty::copyRowsClick()
{
    int first = -1, last = -1;
    const QModelIndexList rows = m_waluty->selectionModel()->selectedIndexes();
    for (const QModelIndex& i : rows) {
        first = first < 0 ? i.row() : qMin(first, i.row());
        last = qMax(last, i.row());
    }
    if (first < 0 && m_waluty->currentIndex().isValid())
        first = last = m_waluty->currentIndex().row();
    if (first < 0)
        return;
    // Plain text and HTML go in together, so the receiving program can take the form it handles
    // best. The clipboard takes ownership of the object, so it must not be deleted here.
    auto* mime = new QMimeData;
    mime->setText(m_model->CopyText(first, last));
    mime->setHtml(m_model->CopyHtml(first, last));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void TfWaluty::selectAllClick()
{
    // An empty grid gives -1 and ends here, before an invalid index is built. The call below
    // changes the selection only and leaves the current cell where it was.
    const int last = m_model->rowCount() - 1;
    if (last < 0)
        return;
    m_waluty->selectionModel()->select(
        QItemSelection(m_model->index(0, 0), m_model->index(last, TRateGridModel::ColumnCount - 1)),
        QItemSelectionModel::ClearAndSelect);
}

// Returns an empty string when the user cancels, which exportCsvClick() takes as the sign to stop.
// The suffix is added only to a name without one, so kurs_walut becomes kurs_walut.csv. The folder
// is remembered only after the dialog was accepted.
QString TfWaluty::askExportFile()
{
    QFileDialog d(this, QStringLiteral("Eksportuj tabelę kursów walut do Microsoft Excel (CSV)"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(QStringLiteral("csv"));
    d.setNameFilters(
        {QStringLiteral("Arkusz kalkulacyjny (*.csv)"), QStringLiteral("Wszystkie pliki  (*.*)")});
    d.selectFile(DialogStartPath(QStringLiteral("kurs_walut")));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    RememberDialogFolder(d.selectedFiles().first());
    return d.selectedFiles().first();
}

void TfWaluty::exportCsvClick()
{
    // Calling an empty std::function throws, so a chooser that was set to nothing is treated like
    // a cancelled dialog.
    const QString path = m_chooseExportFile ? m_chooseExportFile() : QString();
    if (path.isEmpty())
        return;
    QString error;
    if (!WriteCsvFile(path, m_model->CsvBytes(), &error)) {
        ShowInfo(QStringLiteral("Błąd"), QStringLiteral("Nie można zapisać pliku %1.\n%2").arg(path, error));
        return;
    }
    ShowInfoLines(QStringLiteral("Operacja zakończona. Tabela została zapisana pod nazwą ") + path, QString(),
                  QStringLiteral("Eksport danych do Microsoft Excel"));
}

// Called when the grid receives the focus. The flag is not cleared when the focus leaves, so from
// the first visit on the wheel is handled by walutyGridMouseWheel(); until then the table scrolls
// in its usual way.
void TfWaluty::walutyEnter()
{
    m_wheelTaken = true;
}

bool TfWaluty::walutyGridMouseWheel(QWheelEvent* event)
{
    return GridWheelTopRow(m_waluty, event);
}

// Returning true stops an event, and false lets the control handle it as usual. The focus event is
// only noted and passed on, so the table still reacts to it. Each cast is valid because the event
// type is checked first.
bool TfWaluty::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_kwota && event->type() == QEvent::KeyPress)
        return kwotaKeyPress(static_cast<QKeyEvent*>(event));
    if (watched == m_waluty && event->type() == QEvent::FocusIn)
        walutyEnter();
    if (watched == m_waluty->viewport() && event->type() == QEvent::Wheel && m_wheelTaken)
        return walutyGridMouseWheel(static_cast<QWheelEvent*>(event));
    return QWidget::eventFilter(watched, event);
}
