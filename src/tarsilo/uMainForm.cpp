/*
 * Shows the bank and branch lists in two tabbed grids and lets the user search, copy, export and
 * download them. The first show reads the download address and loads both files into the models; a
 * download replaces the files and then loads them the same way. The button and menu handlers work
 * on currentGrid(), and the find window only sends a signal, so the place of a search lives in the
 * grid's selection and m_freshSearch. Closing sets m_closing and aborts m_fetch, which is how a
 * download still waiting learns that it must stop.
 */
#include "uMainForm.h"
#include "DialogFolder.h"

#include "Messenger.h"
#include "net/HttpFetch.h"
#include "ui/BusyControls.h"
#include "ui/MessageForms.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace
{
const QString kProduct = QStringLiteral("Tarsilo");
const QString kMakerWww = QStringLiteral("www.quillbyte.pl");
const QString kCopied = QStringLiteral("Dane skopiowano do schowka systemowego");

// Draws the cells the grid's way, through the window's handlers.
class TBankCellDelegate : public QStyledItemDelegate
{
public:
    // Keeps a bare pointer to the window and uses it unchecked in paint(). The parent is the grid,
    // which itself lives inside that window, so the delegate goes away with them.
    TBankCellDelegate(const TfListaBankow* form, bool banki, QObject* parent)
        : QStyledItemDelegate(parent), m_form(form), m_banki(banki)
    {
    }
    // Replaces the base painting altogether: no focus frame, icon or style background is drawn,
    // and a colour or font role added to the model would have no effect here.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (m_banki)
            m_form->bankiDrawCell(painter, option, index);
        else
            m_form->oddzialyDrawCell(painter, option, index);
    }

private:
    const TfListaBankow* m_form;
    bool m_banki;
};

// Rows that are not selected are black on white whatever the desktop theme; only selected ones
// follow the palette. The view uses one painter for its cells, so the pen and font set here must
// be undone by restore() before the next cell.
void drawCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? pal.color(QPalette::Highlight) : QColor(Qt::white));
    painter->setPen(selected ? pal.color(QPalette::HighlightedText) : QColor(Qt::black));
    painter->setFont(option.font);
    // one blank in front, from the cell's top edge
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      u' ' + index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QLabel* boldLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

TFindText::TFindText(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindText"));
    setWindowTitle(QStringLiteral("Znajdź"));
    // Not modal, so the grid can be scrolled and its selection changed between two searches.
    setModal(false);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("szukany"));
    auto* label = new QLabel(QStringLiteral("&Znajdź:"), this);
    label->setBuddy(m_edit);
    m_find = new QPushButton(QStringLiteral("Znajdź &następny"), this);
    m_find->setObjectName(QStringLiteral("znajdzNastepny"));
    // As the default button it is also pressed by Enter in the edit field.
    m_find->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    cancel->setObjectName(QStringLiteral("anuluj"));
    connect(m_find, &QPushButton::clicked, this, &TFindText::find);
    // Closing only hides the dialog, so the same object comes back at the next search with the
    // last text still in it.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_edit, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_find);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* l = new QHBoxLayout(this);
    l->addLayout(row, 1);
    l->addLayout(buttons);
    m_edit->setMinimumWidth(220);
}

QString TFindText::findText() const
{
    return m_edit->text();
}

// An empty programFolder means the folder of the executable. The constructor only builds the
// controls; no list is read before the window is first shown.
TfListaBankow::TfListaBankow(const QString& programFolder, QWidget* parent)
    : QWidget(parent),
      m_folder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder)
{
    setObjectName(QStringLiteral("TfListaBankow"));
    setWindowTitle(kProduct + QStringLiteral("       ") + kMakerWww);
    setFixedSize(567, 410);

    // Black strip with pictures
    auto* strip = new QLabel(this);
    strip->setObjectName(QStringLiteral("Image1"));
    strip->setFixedWidth(46);
    strip->setAutoFillBackground(true);
    QPalette sp = strip->palette();
    sp.setColor(QPalette::Window, Qt::black);
    strip->setPalette(sp);
    strip->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    strip->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(32, 32));

    // Grey header band
    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("Panel1"));
    head->setAutoFillBackground(true);
    QPalette hp = head->palette();
    hp.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    head->setPalette(hp);
    auto* title = boldLabel(QStringLiteral("Lista Banków w Polsce"), "Label1", head);
    QFont tf = title->font();
    // Scales the font the bold label already has: 10 points become 13.
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    title->setFont(tf);
    m_dataBank = boldLabel(QStringLiteral("data"), "data_bank", head);
    m_dataOddzial = boldLabel(QStringLiteral("data"), "data_oddzial", head);
    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("Lista Banków z dnia:"), head), 0, 0);
    dates->addWidget(m_dataBank, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("Lista Oddziałów z dnia:"), head), 1, 0);
    dates->addWidget(m_dataOddzial, 1, 1);
    dates->setColumnStretch(2, 1);
    auto* search = new QPushButton(QStringLiteral("Szukaj w tabeli"), head);
    search->setObjectName(QStringLiteral("SpeedButton2"));
    search->setFlat(true);
    auto* headLayout = new QGridLayout(head);
    headLayout->addWidget(title, 0, 0);
    headLayout->addLayout(dates, 1, 0);
    headLayout->addWidget(search, 1, 1, Qt::AlignBottom);

    // The two tabs
    m_bankiModel = new TBankGridModel(TBankListKind::Banki, this);
    m_oddzialyModel = new TBankGridModel(TBankListKind::Oddzialy, this);
    m_zakladki = new QTabWidget(this);
    m_zakladki->setObjectName(QStringLiteral("Zakladki"));
    auto* tsBanki = new QWidget;
    tsBanki->setObjectName(QStringLiteral("TSbanki"));
    auto* tsOddzialy = new QWidget;
    tsOddzialy->setObjectName(QStringLiteral("TSOddzialy"));
    // makeGrid takes the kind, and with it the widths and the drawing handler, from the model, so
    // both models must exist by now. The grids come back without a parent and get one from the
    // layouts below.
    m_banki = makeGrid(m_bankiModel, "banki");
    m_oddzialy = makeGrid(m_oddzialyModel, "oddzialy");
    (new QVBoxLayout(tsBanki))->addWidget(m_banki);
    (new QVBoxLayout(tsOddzialy))->addWidget(m_oddzialy);
    tsBanki->layout()->setContentsMargins(0, 0, 0, 0);
    tsOddzialy->layout()->setContentsMargins(0, 0, 0, 0);
    // currentGrid() and downloadListClick() count on this order: index 0 is the banks, index 1 the
    // branches.
    m_zakladki->addTab(tsBanki, QStringLiteral("Lista Centrali"));
    m_zakladki->addTab(tsOddzialy, QStringLiteral("Lista Oddziałów"));

    // Status line and buttons
    m_uwagi = boldLabel(QString(), "uwagi", this);
    auto* uwagiLabel = new QLabel(QStringLiteral("Uwagi: "), this);
    uwagiLabel->setBuddy(m_uwagi);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(uwagiLabel);
    statusRow->addWidget(m_uwagi, 1);

    auto* button2 = new QPushButton(QStringLiteral("Pobierz z Internetu nowszą listę"), this);
    button2->setObjectName(QStringLiteral("Button2"));
    auto* export4 = new QPushButton(QStringLiteral("Eksportuj"), this);
    export4->setObjectName(QStringLiteral("Image4"));
    export4->setToolTip(QStringLiteral("Eksportuj dane do formatu Microsoft Excel (CSV)"));
    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    close->setToolTip(QStringLiteral("Zamknij program"));
    // Kept because downloadListClick() must leave this one button usable while it waits.
    m_close = close;
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button2);
    buttons->addStretch();
    buttons->addWidget(export4);
    buttons->addWidget(close);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(6, 0, 6, 6);
    right->addWidget(head);
    right->addWidget(m_zakladki, 1);
    right->addLayout(statusRow);
    right->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(strip);
    main->addLayout(right, 1);

    // One fetcher for the life of the window, so that closeEvent() can abort whatever download is
    // running through it.
    m_fetch = new HttpFetch(this);
    m_findText = new TFindText(this);
    connect(m_findText, &TFindText::find, this, &TfListaBankow::FindTextFind);
    connect(search, &QPushButton::clicked, this, &TfListaBankow::searchClick);
    connect(button2, &QPushButton::clicked, this, &TfListaBankow::downloadListClick);
    connect(export4, &QPushButton::clicked, this, &TfListaBankow::exportCsvClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

// Sets up one grid, the same way for both lists except for what the model's kind decides. The
// caller must put the returned grid into a layout, since it has no parent yet.
QTableView* TfListaBankow::makeGrid(TBankGridModel* model, const char* name)
{
    auto* grid = new QTableView;
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One contiguous range: the copy takes the rows from the first selected to the
    // last, so no unselected row may lie between them.
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    // The minimum is lowered together with the row height, as a style's own minimum can be taller
    // than 15 pixels.
    grid->verticalHeader()->setMinimumSectionSize(15);
    grid->verticalHeader()->setDefaultSectionSize(15);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: silver; color: black; }"));
    grid->setItemDelegate(new TBankCellDelegate(this, model->kind() == TBankListKind::Banki, grid));
    grid->setAccessibleName(model->kind() == TBankListKind::Banki ? QStringLiteral("Lista Centrali")
                                                                  : QStringLiteral("Lista Oddziałów"));
    // Widths can be set only after setModel(), because the view has no columns before that.
    const QList<int>& widths = BankListFormat(model->kind()).widths;
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(c, widths.at(c));

    auto* copy = new QAction(QStringLiteral("&Kopiuj"), grid);
    copy->setObjectName(QStringLiteral("MenuItem2"));
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // Works only while this grid or a child of it has the focus, so Ctrl+C in another field keeps
    // its usual meaning.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    auto* separator = new QAction(grid);
    separator->setSeparator(true);
    auto* all = new QAction(QStringLiteral("Zaznacz &Wszystko"), grid);
    all->setObjectName(QStringLiteral("MenuItem5"));
    all->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    all->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The context menu shows the actions in this order. Both grids connect theirs to the same two
    // slots, which find out the grid through currentGrid().
    grid->addActions({copy, separator, all});
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, &TfListaBankow::copyRowsClick);
    connect(all, &QAction::triggered, this, &TfListaBankow::selectAllClick);

    // Both are watched because focus events go to the grid itself and wheel events to its
    // viewport.
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    return grid;
}

QString TfListaBankow::uwagi() const
{
    return m_uwagi->text();
}

void TfListaBankow::setStatus(const QString& text)
{
    m_uwagi->setText(text);
}

// Any index but 1 gives the bank grid, so callers always get a grid and need no null check.
QTableView* TfListaBankow::currentGrid() const
{
    return m_zakladki->currentIndex() == 1 ? m_oddzialy : m_banki;
}

// Qt sends this event at each show, also when a minimized window is restored; m_firstShow keeps
// the lists from being read again.
void TfListaBankow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_firstShow)
        FormShow();
}

void TfListaBankow::FormShow()
{
    if (!m_firstShow)
        return;
    // Cleared before the loading, so a second call returns at once. The address is read only here:
    // a changed banki.ini counts from the next start.
    m_firstShow = false;
    m_downloadUrl = ReadDownloadUrl(m_folder + QStringLiteral("/banki.ini"));
    LoadBankLists();
    // Once the window is active, the focus also reaches eventFilter(), which makes the bank grid
    // the one the wheel scrolls.
    m_banki->setFocus();
}

// Rows and date change together, so the label belongs to the rows on show; a list without a date
// empties it. The cast holds because makeGrid() gives each grid a TBankGridModel.
void TfListaBankow::showList(QTableView* grid, const TBankList& list)
{
    auto* model = static_cast<TBankGridModel*>(grid->model());
    model->setRows(list.rows);
    (grid == m_banki ? m_dataBank : m_dataOddzial)->setText(list.date);
}

// Tries both lists even if the first fails, and returns true only when both were shown. The status
// line is written on failure alone, so after success it keeps its earlier text.
bool TfListaBankow::LoadBankLists()
{
    const QString folder = m_folder + QStringLiteral("/download/");
    bool ok = true;
    for (QTableView* grid : {m_banki, m_oddzialy}) {
        const TBankListKind kind = static_cast<TBankGridModel*>(grid->model())->kind();
        TBankList list;
        // A list that cannot be read leaves its grid as it was.
        if (!ParseBankList(folder + QString::fromLatin1(BankListFormat(kind).fileName), kind, &list)) {
            setStatus(BankStatusMessage(3));
            ok = false;
            continue;
        }
        showList(grid, list);
    }
    return ok;
}

bool TfListaBankow::DownloadBankLists()
{
    if (m_timeoutMs > 0)
        m_fetch->setTimeout(m_timeoutMs);
    if (m_totalTimeoutMs > 0)
        m_fetch->setTotalTimeout(m_totalTimeoutMs);
    // The leading :: is needed, since the member of the same name hides the free function. It gets
    // the address of m_closing, not its value, because the flag changes while the call is still
    // waiting for the network.
    return ::DownloadBankLists(
        *m_fetch, m_downloadUrl, m_folder + QStringLiteral("/download"),
        [this](const QString& text) { setStatus(text); }, &m_closing);
}

// Downloads and reloads with the controls busy, then reports. The inner block ends before any
// message opens, so busy is already destroyed when ShowInfo() runs. After a failure the status
// line still holds the numbered cause, while the message window says only that something went
// wrong.
void TfListaBankow::downloadListClick()
{
    setStatus(QStringLiteral("Pobieranie najnowszej listy banków z Internetu. Łączenie z Internetem..."));
    bool ok = false;
    {
        // "Zamknij" stays usable: closing gives the download up
        const TBusyControls busy(this, {m_close});
        // The grids are reloaded only when both files were replaced; otherwise they keep the rows
        // they had.
        ok = DownloadBankLists() && LoadBankLists();
    }
    if (m_closing)
        return; // the window was closed while it waited: nothing more to show
    if (ok) {
        // each grid shown once, so both are laid out
        m_zakladki->setCurrentIndex(0);
        m_zakladki->setCurrentIndex(1);
        m_zakladki->setCurrentIndex(0);
        setStatus(QStringLiteral("Pobieranie zakończyło się sukcesem"));
        ShowInfo(QStringLiteral("Informacja"), QStringLiteral("Pobieranie zakończyło się sukcesem"));
    } else {
        ShowInfo(QStringLiteral("Uwaga"), QStringLiteral("Wystąpił błąd podczas pobierania danych"));
    }
}

void TfListaBankow::closeEvent(QCloseEvent* event)
{
    // closing while a list is being fetched ends the wait
    m_closing = true;
    // This can run inside downloadListClick(), while it waits for a list. m_closing is set first,
    // so that when the aborted GET returns, the download loop finds the flag and starts no second
    // list.
    m_fetch->abort();
    m_findText->close();
    QWidget::closeEvent(event);
}

// Moves the current row and the selection in one step, so the arrow keys go on from the selected
// row and FindTextFind() finds it as its starting point.
void TfListaBankow::selectRow(QTableView* grid, int modelRow)
{
    const QModelIndex index = grid->model()->index(modelRow, 0);
    grid->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// A new search begins at the top of the list, not at the row the user had selected. Row 0 is
// selected here, and m_freshSearch tells FindTextFind() to test that row too instead of starting
// below it.
void TfListaBankow::searchClick()
{
    QTableView* grid = currentGrid();
    selectRow(grid, 0);
    m_freshSearch = true;
    m_findText->show();
    m_findText->raise();
    m_findText->activateWindow();
    m_findText->edit()->setFocus();
}

// Finds the next match, with the selection as its memory. After searchClick() row 0 is selected
// and the search starts at 0; a hit in row 7 selects it, so the next press starts at 8. When
// nothing more is found the selection is cleared, and the press after that starts at 0 again.
void TfListaBankow::FindTextFind()
{
    QTableView* grid = currentGrid();
    const auto* model = static_cast<TBankGridModel*>(grid->model());
    // selectedRows() promises no order, hence the smallest row is looked for. With rows 4 to 6
    // selected the search goes on from 5.
    int top = -1;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows())
        top = top < 0 ? i.row() : std::min(top, i.row());
    // With no data row selected (after a search that found nothing) the search
    // starts again at the first row, which it includes.
    const bool fromTop = top < 0;
    if (top < 0)
        top = 0;
    const int start = (m_freshSearch || fromTop) ? top : top + 1;
    // Cleared whether or not a match follows, so only the first press after searchClick() includes
    // the selected row.
    m_freshSearch = false;
    const int found = FindBankRow(model->rows(), m_findText->findText(), start);
    if (found < 0) {
        grid->selectionModel()->clearSelection();
        // clearSelection() leaves the current index in place, so it is taken away separately;
        // NoUpdate keeps this from selecting anything.
        grid->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    selectRow(grid, found);
    grid->scrollTo(model->index(found, 0), QAbstractItemView::PositionAtTop);
}

// Puts the selected rows on the clipboard as tabbed text and as an HTML table, both from the same
// BankCopyText() result. Without a selection it returns early and leaves clipboard and status as
// they are.
void TfListaBankow::copyRowsClick()
{
    QTableView* grid = currentGrid();
    const auto* model = static_cast<TBankGridModel*>(grid->model());
    int first = -1, last = -1;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows()) {
        first = first < 0 ? i.row() : std::min(first, i.row());
        last = std::max(last, i.row());
    }
    if (first < 0)
        return;
    QString text;
    if (grid == m_banki) {
        text = BankCopyText(model->rows(), first, last);
    } else {
        // the branch list is long: show the count as it goes
        setEnabled(false);
        // Starts out expired, so the first row is painted at once. After that the label is redrawn
        // at most every 50 ms and once more for the last row, as a repaint for each row would slow
        // the copy down.
        QDeadlineTimer repaint(0);
        text = BankCopyText(model->rows(), first, last, [this, &repaint](int k, int n) {
            setStatus(QStringLiteral("Skopiowano: %1 z %2").arg(k).arg(n));
            if (repaint.hasExpired() || k == n) {
                m_uwagi->repaint();
                // Lets the window repaint but leaves keys and clicks in the queue, so no other
                // command starts in the middle of the copy.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                repaint.setRemainingTime(50);
            }
        });
    }
    auto* mime = new QMimeData;
    mime->setText(text);
    QString html = QStringLiteral("<table>");
    // The text ends with a line feed, which would give an empty last row; SkipEmptyParts drops it.
    // A row of blank cells survives, since it still holds seven tabs.
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        html += QStringLiteral("<tr>");
        // Empty parts are kept here, so a blank cell still gets its own td and later columns do
        // not shift left.
        for (const QString& cell : line.split(u'\t'))
            html += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    mime->setHtml(html + QStringLiteral("</table>"));
    // The clipboard takes ownership of mime, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
    setStatus(kCopied);
    // Ends the disabling done for the branch list; for the bank list, which was never disabled, it
    // changes nothing.
    setEnabled(true);
}

// Selects one range from corner to corner, which keeps the rows contiguous as copyRowsClick()
// needs. The current row stays where it was. With 500 rows last is 499.
void TfListaBankow::selectAllClick()
{
    QTableView* grid = currentGrid();
    const int last = grid->model()->rowCount() - 1;
    if (last < 0)
        return;
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(0, 0),
                       grid->model()->index(last, grid->model()->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Exports the whole list of the open tab, whatever rows are selected. Cancelling the dialog ends
// it without a message.
void TfListaBankow::exportCsvClick()
{
    const bool banki = currentGrid() == m_banki;
    QFileDialog dialog(this, banki ? QStringLiteral("Eksportuj listę centrali do Microsoft Excel (CSV)")
                                   : QStringLiteral("Eksportuj listę oddziałów do Microsoft Excel (CSV)"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(
        {QStringLiteral("Arkusz kalkulacyjny (*.csv)"), QStringLiteral("Wszystkie pliki  (*.*)")});
    // Added by the dialog when the typed name has no suffix of its own.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(
        DialogStartPath(banki ? QStringLiteral("lista_centrali") : QStringLiteral("lista_oddzialow")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // Remembered before the writing, so the chosen folder is kept even if the export then fails.
    RememberDialogFolder(path);
    QString error;
    // The dialog is modal, so the tab cannot have been changed meanwhile and the rows match the
    // title and file name chosen above.
    if (!WriteBankCsv(path, static_cast<TBankGridModel*>(currentGrid()->model())->rows(), &error)) {
        ShowInfo(QStringLiteral("Błąd"), error);
        return;
    }
    ShowInfo(QStringLiteral("Eksport danych do Microsoft Excel"),
             QStringLiteral("Operacja zakończona. Lista została zapisana pod nazwą ") + path);
}

// Both lists are drawn alike through drawCell(); TBankCellDelegate picks the handler by list, so
// one grid can be changed without touching the other.
void TfListaBankow::bankiDrawCell(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    drawCell(painter, option, index);
}

void TfListaBankow::oddzialyDrawCell(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    drawCell(painter, option, index);
}

// Remembers the grid that last got the focus. Nothing here resets it when the focus moves on, so
// the wheel handling stays with that grid while a button or the find window is in use.
void TfListaBankow::bankiEnter()
{
    m_wheelGrid = m_banki;
}

void TfListaBankow::oddzialyEnter()
{
    m_wheelGrid = m_oddzialy;
}

// Focus events are only noted: the base filter lets them pass on to the grid. A wheel event is
// handled here just for the viewport of the grid last focused; over the other grid it goes the
// usual Qt way. m_wheelGrid is tested first, as no grid may have had the focus yet.
bool TfListaBankow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_banki)
            bankiEnter();
        else if (watched == m_oddzialy)
            oddzialyEnter();
    } else if (event->type() == QEvent::Wheel && m_wheelGrid && watched == m_wheelGrid->viewport()) {
        // the wheel scrolls the rows; the current row and the selection stay
        return GridWheelTopRow(m_wheelGrid, static_cast<QWheelEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}
