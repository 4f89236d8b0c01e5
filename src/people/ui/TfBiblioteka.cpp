/*
 * Lets the user edit the entries of one dictionary at a time, chosen in a combo box and listed in
 * a one-column grid. The buttons, the context menu, double click and Enter lead to the same slots,
 * which call m_book with the one-field entry dialog and then bring the grid to the current row.
 * The list is loaded when the window is shown and closed in done(), so the book is open only while
 * the window is. The free functions at the end serve other editors: they attach a button to this
 * window, hide such buttons and fill pick lists.
 */
#include "TfBiblioteka.h"

#include "BottomEditPanel.h"
#include "DataBase.h"
#include "GridColumnsModel.h"
#include "GridWidgets.h"
#include "ListGridLink.h"
#include "Messenger.h"
#include "TableSearch.h"

#include <QAbstractButton>
#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfEditBibliotekaAll::TfEditBibliotekaAll(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fEditBibliotekaAll"));
    m_label = new QLabel(this);
    m_opis = new QLineEdit(this);
    m_opis->setObjectName(QStringLiteral("FOpis"));
    // QLineEdit applies this limit to setText as well as to typing.
    m_opis->setMaxLength(100);
    m_label->setBuddy(m_opis);
    m_save = new QPushButton(QStringLiteral("&Zapisz"), this);
    m_save->setObjectName(QStringLiteral("SBZapisz"));
    m_save->setToolTip(QStringLiteral("Zapisz zmiany"));
    // As the default button it also answers Enter in the text field, so Enter goes through the
    // check in SBZapiszClick.
    m_save->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    m_cancel->setObjectName(QStringLiteral("SBAnuluj"));
    m_cancel->setToolTip(QStringLiteral("Anuluj zmiany"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_opis);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());
    connect(m_save, &QPushButton::clicked, this, &TfEditBibliotekaAll::SBZapiszClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The description is both input and output. It is overwritten only after an accepted dialog, so on
// cancel the caller's text stays as it was.
bool TfEditBibliotekaAll::Execute(const QString& caption, const QString& label, QString* description)
{
    setWindowTitle(caption);
    m_label->setText(label);
    m_opis->setText(*description);
    m_opis->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    *description = m_opis->text();
    return true;
}

void TfEditBibliotekaAll::SBZapiszClick()
{
    // An invalid text leaves the dialog open with the focus back in the field. As accept() is
    // reached only past this check, a text returned by Execute has passed DictionaryTextValid.
    if (!DictionaryTextValid(m_opis->text())) {
        ShowInfo(QStringLiteral("Uwaga"), QStringLiteral("Nie wypełniono pola"));
        m_opis->setFocus();
        return;
    }
    accept();
}

TfBiblioteka::TfBiblioteka(TmyDataBase* db, const ProgramOptions* options, QWidget* parent)
    : QDialog(parent), m_db(db), m_options(options), m_book(*db)
{
    setObjectName(QStringLiteral("fBiblioteka"));
    setWindowTitle(QStringLiteral("Biblioteka"));
    m_entry = new TfEditBibliotekaAll(this);

    auto* slownikLabel = new QLabel(QStringLiteral("&Słownik:"), this);
    m_slownik = new QComboBox(this);
    m_slownik->setObjectName(QStringLiteral("CBSlownik"));
    m_slownik->setToolTip(QStringLiteral("Wybierz słownik"));
    // Captions are added in the order of DictionaryDefs, so a position in the box is also an index
    // into that list. CBSlownikChange and ShowOn rely on this.
    for (const TDictionaryDef& d : DictionaryDefs())
        m_slownik->addItem(d.caption);
    slownikLabel->setBuddy(m_slownik);

    // The model and the cursor are both bound to this one data set for the life of the window. A
    // change of dictionary does not rebind them; it only replaces the columns and calls Choose.
    TDataSet* list = m_book.list();
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("bibliotekaGrid"));
    m_model = new TGridColumnsModel(list, {{QStringLiteral("DESCRIPTION"), DictionaryDefs().at(0).gridTitle}},
                                    this);
    m_model->setTitleForegrounds(QColor(Qt::black), QColor(Qt::white));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    InstallGridWheel(m_grid);
    m_cursor = new TDataSetCursor(list);
    m_link = new TListGridLink(m_grid, m_cursor);

    struct Def {
        const char* name;
        const char* caption;
        const char* hint;
        // A pointer to the slot lets one loop create and connect all four buttons.
        void (TfBiblioteka::*slot)();
    };
    const Def defs[] = {
        {"SBAdd", "Dodaj", "Dodaj nową pozycję", &TfBiblioteka::SBAddClick},
        {"SBEdytuj", "Edytuj", "Edytuj wskazaną pozycję", &TfBiblioteka::SBEdytujClick},
        {"SBUsun", "Usuń", "Usuń wskazaną pozycję", &TfBiblioteka::SBUsunClick},
        {"SBKopiuj", "Kopiuj", "Stwórz kopię zaznaczonej pozycji", &TfBiblioteka::SBKopiujClick}};
    auto* buttons = new QHBoxLayout;
    for (const Def& d : defs) {
        auto* b = new QPushButton(QString::fromUtf8(d.caption), this);
        b->setObjectName(QLatin1String(d.name));
        b->setToolTip(QString::fromUtf8(d.hint));
        // In a QDialog, push buttons are auto-default and could be pressed by Enter. That is
        // switched off here because Enter in the grid means edit.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, d.slot);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setObjectName(QStringLiteral("SBZamknij"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);

    // The grid's context menu repeats the four commands with their shortcuts.
    auto* menu = new QMenu(this);
    const struct {
        const char* text;
        QKeySequence key;
        void (TfBiblioteka::*slot)();
    } items[] = {{"Dodaj pozycję", QKeySequence(Qt::Key_Insert), &TfBiblioteka::SBAddClick},
                 {"Edytuj pozycję", QKeySequence(Qt::Key_F2), &TfBiblioteka::SBEdytujClick},
                 {"Usuń pozycję", QKeySequence(Qt::Key_Delete), &TfBiblioteka::SBUsunClick},
                 {"Kopiuj pozycję", QKeySequence(Qt::CTRL | Qt::Key_C), &TfBiblioteka::SBKopiujClick}};
    for (const auto& it : items) {
        QAction* a = menu->addAction(QString::fromUtf8(it.text));
        a->setShortcut(it.key);
        // Limits the keys to the time when the grid or a child of it has the focus, so Delete or
        // Ctrl+C pressed elsewhere in the window does not reach an entry.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, it.slot);
        // The shortcut's scope follows the widgets that hold the action. In the menu alone, the
        // keys would not work from the grid.
        m_grid->addAction(a);
    }
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& p) { menu->popup(m_grid->viewport()->mapToGlobal(p)); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TfBiblioteka::SBEdytujClick);
    m_grid->installEventFilter(this);

    auto* top = new QHBoxLayout;
    top->addWidget(slownikLabel);
    top->addWidget(m_slownik, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(460, 420);

    // Connected last, because adding the first caption already changes the index from -1 to 0, and
    // the slot needs m_model and m_link to exist.
    connect(m_slownik, &QComboBox::currentIndexChanged, this, &TfBiblioteka::CBSlownikChange);
}

TfBiblioteka::~TfBiblioteka()
{
    // The cursor was created without a parent, so it is released by hand, unlike the widgets,
    // which Qt deletes as children.
    delete m_cursor;
}

void TfBiblioteka::ShowOn(int position)
{
    {
        // Keeps the position change from loading the list, since showEvent loads it anyway and the
        // list would be read twice. The inner block ends before exec(), so the user's own choices
        // do send the signal.
        const QSignalBlocker block(m_slownik);
        m_slownik->setCurrentIndex(position);
    }
    exec();
}

void TfBiblioteka::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loads here and not through the combo box signal, which stays silent when the requested
    // position is already the current one.
    CBSlownikChange();
    m_grid->setFocus();
}

void TfBiblioteka::done(int result)
{
    // accept, reject and Escape all end in done(), so the list is closed whichever way the window
    // is left.
    m_book.Close();
    QDialog::done(result);
}

void TfBiblioteka::CBSlownikChange()
{
    const int pos = m_slownik->currentIndex();
    // The index is -1 when nothing is selected, and at(pos) below must not be called with it.
    if (pos < 0)
        return;
    m_model->setColumns({{QStringLiteral("DESCRIPTION"), DictionaryDefs().at(pos).gridTitle}});
    m_book.Choose(pos);
    m_link->showCurrentRow();
}

void TfBiblioteka::SBAddClick()
{
    // The second argument tells a new entry (false) from a copy of the current one (true). The
    // grid is moved only when the book reports success.
    if (m_book.Add(*m_entry, false))
        m_link->showCurrentRow();
}

void TfBiblioteka::SBKopiujClick()
{
    if (m_book.Add(*m_entry, true))
        m_link->showCurrentRow();
}

void TfBiblioteka::SBEdytujClick()
{
    if (m_book.Edit(*m_entry))
        m_link->showCurrentRow();
}

void TfBiblioteka::SBUsunClick()
{
    if (m_book.Delete(m_options))
        m_link->showCurrentRow();
}

bool TfBiblioteka::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt::Key_Enter is the key on the numeric pad. Returning true consumes the event, so
        // neither the grid nor the dialog handles it a second time.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SBEdytujClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AttachDictionaryShortcut(QAbstractButton* button, TfBiblioteka* window, int position,
                              std::function<void()> reloadPickList)
{
    button->setText(QStringLiteral("[...]"));
    // A tooltip already set by the editor is kept.
    if (button->toolTip().isEmpty())
        button->setToolTip(QStringLiteral("Edytuj słowniki"));
    // With the window as context object, the connection ends when the window is destroyed. ShowOn
    // returns only after the window closes, so the pick list is re-read with the edits already
    // made; an empty reloadPickList is allowed.
    QObject::connect(button, &QAbstractButton::clicked, window, [window, position, reloadPickList] {
        window->ShowOn(position);
        if (reloadPickList)
            reloadPickList();
    });
}

void SetDictionaryShortcutsVisible(const QList<QAbstractButton*>& buttons, bool dictionaryRight)
{
    for (QAbstractButton* b : buttons)
        b->setVisible(dictionaryRight);
}

void FillDictionaryLookup(QComboBox* box, TmyDataBase* db, const QString& kind, int key)
{
    box->clear();
    if (db) {
        // Without a database, or with a list that is missing or not active, the box stays empty
        // and nothing is selected.
        if (const TDataSet* ds = db->dictionaryList(kind); ds && ds->Active()) {
            const int keyCol = ds->FieldIndex(QStringLiteral("IDDICTIONARY"));
            const int textCol = ds->FieldIndex(QStringLiteral("DESCRIPTION"));
            for (int r = 0; r < ds->RecordCount(); ++r)
                box->addItem(ds->value(r, textCol).toString(), ds->value(r, keyCol).toInt());
        }
    }
    // The index is set even when there is no key, because adding items to an empty box normally
    // selects the first one. findData returns -1 for an unknown key, which clears the selection
    // too.
    box->setCurrentIndex(key < 0 ? -1 : box->findData(key));
}
