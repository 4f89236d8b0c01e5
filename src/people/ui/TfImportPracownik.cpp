/*
 * Takes a .CSV sheet of employees through loading, column mapping, verification and import, and
 * can then save the result as a log. The work is done by m_import; the dialog hands it the user's
 * choices and reads its state back. After a load, a mapping change, a verification or an import,
 * showState redraws the grid, the lists and the buttons from that state. TImportSheetModel
 * presents the importer's sheet to the grid, turning Qt's zero-based indexes into the sheet's
 * one-based cells.
 */
#include "TfImportPracownik.h"
#include "DialogFolder.h"

#include "Messenger.h"
#include "ui/LongOperationWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace
{
const QString kNoColumn = QStringLiteral("Brak danych");
const QString kFilter = QStringLiteral("Arkusz .CSV (*.csv);;Wszystkie pliki (*.*)");
constexpr int kFieldWidth = 100;
constexpr int kRemarkWidth = 200;
} // namespace

TImportSheetModel::TImportSheetModel(const TImportSheet& sheet, QObject* parent)
    : QAbstractTableModel(parent), m_sheet(sheet)
{
}

// The sheet has already changed when this is called, so the empty reset pair is enough: it makes
// attached views drop their old row and column counts and ask again.
void TImportSheetModel::reload()
{
    beginResetModel();
    endResetModel();
}

int TImportSheetModel::rowCount(const QModelIndex& parent) const
{
    // before a load the grid shows one empty row
    return parent.isValid() ? 0 : std::max(1, int(m_sheet.rows.size()));
}

int TImportSheetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // A prepared sheet has two extra columns, status and remarks: 5 field columns give 7 here.
    // Otherwise at least one column is reported, to go with the placeholder row.
    return m_sheet.prepared ? m_sheet.fieldColumns + 2 : std::max(1, m_sheet.fieldColumns);
}

QVariant TImportSheetModel::data(const QModelIndex& index, int role) const
{
    // The row test also covers the placeholder row: with no rows loaded, row 0 is already out of
    // range and stays blank.
    if (role != Qt::DisplayRole || index.row() >= m_sheet.rows.size())
        return {};
    // cell() counts from 1, while the status and remarks lists count from 0, hence row - 1 below.
    // With 5 field columns, index column 4 is the last field, 5 the status and 6 the remark.
    const int row = index.row() + 1, column = index.column() + 1;
    if (column <= m_sheet.fieldColumns)
        return m_sheet.cell(row, column);
    if (!m_sheet.prepared)
        return {};
    return column == m_sheet.fieldColumns + 1 ? m_sheet.status.at(row - 1) : m_sheet.remarks.at(row - 1);
}

QVariant TImportSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const QStringList titles = m_sheet.titles();
    // Sections without a title, such as the placeholder column when titles() is empty, get a blank
    // header instead of an out-of-range read.
    return section < titles.size() ? titles.at(section) : QString();
}

TfImportPracownik::TfImportPracownik(TmyDataBase& db, const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_import(db, programFolder)
{
    setObjectName(QStringLiteral("fImportPracownik"));
    setWindowTitle(QStringLiteral("Import pracowników"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* heading = new QLabel(QStringLiteral("Import pracowników z arkusza .CSV"), this);
    QFont big = heading->font();
    big.setBold(true);
    // A font sized in pixels reports a point size of -1, which must not be scaled; such a heading
    // is only made bold.
    if (big.pointSizeF() > 0)
        big.setPointSizeF(big.pointSizeF() * 1.4);
    heading->setFont(big);

    m_model = new TImportSheetModel(m_import.sheet(), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("CSV"));
    m_grid->setToolTip(
        QStringLiteral("Załadowany arkusz .CSV. W ostatnich kolumnach zapisano status importu"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setDefaultSectionSize(kFieldWidth);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    m_separator = new QComboBox(this);
    m_separator->setObjectName(QStringLiteral("separator"));
    m_separator->setEditable(true);
    m_separator->addItems({QStringLiteral(";"), QStringLiteral(",")});
    // lineEdit() is null until the box is editable, so setEditable has to come first. The limit
    // allows one typed character, but the text can still be empty.
    m_separator->lineEdit()->setMaxLength(1);
    m_separator->setToolTip(QStringLiteral("Wprowadź lub wybierz separator kolumn z listy"));
    auto* separatorLabel = new QLabel(QStringLiteral("Separator kolumn"), this);
    separatorLabel->setBuddy(m_separator);

    m_skipFirst = new QCheckBox(QStringLiteral("Pomiń pierwszy wiersz"), this);
    m_skipFirst->setObjectName(QStringLiteral("pominPierwszy"));
    m_skipFirst->setToolTip(
        QStringLiteral("Pomiń podczas importu pierwszy wiersz arkusza (np. nagłówki kolumn)"));
    m_keepMapping = new QCheckBox(QStringLiteral("Nie czyść ustawień po wczytaniu .CSV"), this);
    m_keepMapping->setObjectName(QStringLiteral("nieCzysc"));
    m_keepMapping->setChecked(true);

    auto* lists = new QGridLayout;
    lists->addWidget(
        new QLabel(QStringLiteral("Przypisz kolumnom arkusza odpowiednie znaczenie merytoryczne"), this), 0,
        0, 1, 4);
    for (int i = 0; i < kImportFieldCount; ++i) {
        QString text = TEmployeeImport::FieldLabel(i);
        if (i == kIdEmployee || i == kSurname)
            text += QStringLiteral(" *)");
        auto* label = new QLabel(text, this);
        auto* cb = new QComboBox(this);
        cb->setObjectName(QStringLiteral("cb%1").arg(i + 1));
        cb->setToolTip(QStringLiteral("Wskaż kolumnę, która zawiera pożądaną informację"));
        cb->setMinimumWidth(130);
        label->setBuddy(cb);
        m_lists[i] = cb;
        // activated fires only on a user's choice, not on setCurrentIndex, so showState can set
        // the lists without coming back through mappingActivated.
        connect(cb, &QComboBox::activated, this, [this, i](int index) { mappingActivated(i, index); });
        // Eight fields go under each other, then the next pair of columns begins. Field 10 gets
        // row 3, its label in column 2 and its box in column 3. Row 0 holds the instruction and
        // row 9 the footnote, so the four columns have room for 16 fields.
        const int r = 1 + i % 8, c = (i / 8) * 2;
        lists->addWidget(label, r, c);
        lists->addWidget(cb, r, c + 1);
    }
    lists->addWidget(new QLabel(QStringLiteral("*) Informacje wymagane"), this), 9, 0, 1, 4);
    // The box's state, however it was changed (mouse, keyboard, an assistive tool), is
    // what counts; the verification and the import read it again before they run.
    connect(m_skipFirst, &QCheckBox::toggled, this, [this](bool on) {
        m_import.setSkipFirst(on);
        showState();
    });

    auto button = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in
        // the separator field could then click one of them.
        b->setAutoDefault(false);
        return b;
    };
    m_load = button("SpeedButton2", QStringLiteral("Załaduj &arkusz .CSV"),
                    QStringLiteral("Wczytaj arkusz .CSV do modułu importującego dane"));
    m_verify =
        button("zweryfikuj", QStringLiteral("Zw&eryfikuj"), QStringLiteral("Weryfikuje poprawność arkusza"));
    m_start = button("rozpocznij", QStringLiteral("&Importuj"),
                     QStringLiteral("Rozpocznij import danych kosztowych do tabeli kosztów"));
    m_save = button("zapisz", QStringLiteral("Zapisz log"),
                    QStringLiteral("Zapisz arkusz .CSV wraz z informacjami o wyniku importu"));
    m_close = button("SpeedButton6", QStringLiteral("&Zamknij"), QString());
    connect(m_load, &QPushButton::clicked, this, &TfImportPracownik::loadSheetClick);
    connect(m_verify, &QPushButton::clicked, this, &TfImportPracownik::zweryfikujClick);
    connect(m_start, &QPushButton::clicked, this, &TfImportPracownik::rozpocznijClick);
    connect(m_save, &QPushButton::clicked, this, &TfImportPracownik::zapiszClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto* options = new QHBoxLayout;
    options->addWidget(separatorLabel);
    options->addWidget(m_separator);
    options->addSpacing(20);
    options->addWidget(m_skipFirst);
    options->addWidget(m_keepMapping);
    options->addStretch();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_load, m_verify, m_start, m_save})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_grid, 1);
    layout->addLayout(options);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    // The size hint counts the whole layout, so this comes after all widgets are added; the window
    // is then fixed at 980 by 680 or larger.
    setFixedSize(sizeHint().expandedTo(QSize(980, 680)));

    // Loading and saving ask for a file through this function object, not by calling chooseFile
    // directly. Whatever it holds must return an empty string for "no file".
    m_chooseFile = [this](bool save) { return chooseFile(save); };
    showState();
}

// Returns the chosen path, or an empty string when the user cancels; only an accepted choice
// updates the remembered folder.
QString TfImportPracownik::chooseFile(bool save)
{
    QFileDialog d(this, save ? QStringLiteral("Zapisz wyniku importu do arkusza .CSV")
                             : QStringLiteral("Otwórz arkusz .CSV"));
    d.setNameFilter(kFilter);
    // A name typed without an extension gets .csv added.
    d.setDefaultSuffix(QStringLiteral("csv"));
    if (save) {
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
    } else {
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(QFileDialog::ExistingFile);
    }
    d.setDirectory(DialogStartPath());
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    RememberDialogFolder(d.selectedFiles().first());
    return d.selectedFiles().first();
}

// Copies the importer's state into the widgets, never the other way. It needs every list and
// button to exist, so the constructor calls it last.
void TfImportPracownik::showState()
{
    m_model->reload();
    const TImportSheet& sheet = m_import.sheet();
    // The remarks section is there only once the model has been reset with the extra columns, so
    // this follows reload(). With 5 field columns the status is section 5 and the remarks section
    // 6.
    if (sheet.prepared)
        m_grid->horizontalHeader()->resizeSection(sheet.fieldColumns + 1, kRemarkWidth);
    // "Brak danych" takes index 0, so a list index equals the one-based sheet column: index 3 is
    // "Kolumna #3", and 0 means the field has no column. Mappings pass to and from the importer
    // without conversion.
    QStringList items{kNoColumn};
    for (int c = 1; c <= m_import.listColumns(); ++c)
        items << QStringLiteral("Kolumna #%1").arg(c);
    for (int i = 0; i < kImportFieldCount; ++i) {
        QComboBox* cb = m_lists[i];
        // The texts depend only on their position, so an equal count means equal items and the
        // list need not be refilled.
        if (cb->count() != items.size()) {
            cb->clear();
            cb->addItems(items);
        }
        cb->setCurrentIndex(m_import.mapping(i));
    }
    {
        // Unblocked, toggled would call setSkipFirst and start showState again from inside itself.
        const QSignalBlocker quiet(m_skipFirst); // showing the state is no user's change
        m_skipFirst->setChecked(m_import.skipFirst());
    }
    const TImportButtons b = m_import.buttons();
    m_verify->setEnabled(b.verify);
    m_start->setEnabled(b.import);
    m_save->setEnabled(b.saveLog);
}

// The whole state is redrawn, not just this list, because the enabled buttons are also read from
// the importer.
void TfImportPracownik::mappingActivated(int list, int index)
{
    m_import.setMapping(list, index);
    showState();
}

void TfImportPracownik::showEvent(QShowEvent* event)
{
    // The importer and the separator go back to their starting state only while no sheet is
    // loaded; showing the window again with a loaded sheet keeps the mapping and the separator.
    if (!m_import.loaded()) {
        m_import.Reset();
        m_separator->setEditText(QStringLiteral(";"));
        showState();
    }
    // Centred on the first showing only, so a window the user has moved stays where it was put. On
    // an area 1920 wide starting at 0, a 980 wide window gets x = 959 - 489 = 470.
    if (!m_centred) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        m_centred = true;
    }
    QDialog::showEvent(event);
}

void TfImportPracownik::loadSheetClick()
{
    const QString file = m_chooseFile(false);
    if (file.isEmpty())
        return;
    // Reading a large sheet takes a while: the window answers and offers "Przerwij";
    // stopped, the previous sheet (or the empty grid) stays as it was.
    TLongOperation::Run(this, windowTitle(), true, [&] {
        JobStep(QStringLiteral("Wczytuję arkusz .CSV…"));
        // The separator and the keep-settings box are read at this moment; changing them later has
        // no effect on the loaded sheet until the next load.
        m_import.Load(file, m_separator->currentText(), m_keepMapping->isChecked());
    });
    showState();
}

// Does not redraw; both callers run showState once their own work is done.
void TfImportPracownik::takeSkipBox()
{
    m_import.setSkipFirst(m_skipFirst->isChecked());
}

void TfImportPracownik::zweryfikujClick()
{
    takeSkipBox();
    // verification only reads: stopped, the previous marks stay and nothing may be imported anew
    TLongOperation::Run(this, windowTitle(), true, [&] { m_import.Verify(); });
    showState();
}

void TfImportPracownik::rozpocznijClick()
{
    takeSkipBox(); // a box changed since the verification makes the import wait for a new one
    m_import.Import();
    // Brings in the row statuses, the remarks and the enabled buttons as the importer left them.
    showState();
}

void TfImportPracownik::zapiszClick()
{
    const QString file = m_chooseFile(true);
    // a large log: the window answers; stopped, the earlier file stays as it was
    if (!file.isEmpty())
        TLongOperation::Run(this, windowTitle(), true, [&] { m_import.SaveLog(file); });
}

// The close button, Escape and the title bar all end here through reject(), so the question comes
// at every closing, whether or not anything was imported. It is asked before QDialog::done hides
// the window, and answering no skips only the saving; the dialog closes either way.
void TfImportPracownik::done(int result)
{
    if (Ask(QStringLiteral("Czy zapamiętać konfigurację imporu?"), QStringLiteral("Pytanie")))
        m_import.SaveProfile();
    QDialog::done(result);
}
