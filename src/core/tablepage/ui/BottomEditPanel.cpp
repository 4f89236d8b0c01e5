#include "BottomEditPanel.h"
#include "DialogFolder.h"

#include "QBExportToCSV.h"
#include "TablePageDispatcher.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace
{
struct ButtonDef {
    const char* name;
    const char* caption;
    const char* hint;
};
// Indexed by TCommand, so a new or moved command needs the same change here and in the handlers of
// connectTo. The captions hold Polish letters and are therefore read as UTF-8.
const ButtonDef kButtons[kCommandCount] = {
    {"sbFilter", "Filtr", ""},
    {"SBPodglad", "Podgląd", "Podgląd danych"},
    {"SBAdd", "Dodaj", "Dodaj nową pozycję"},
    {"SBEdytuj", "Edytuj", "Edytuj wskazaną pozycję"},
    {"SBUsun", "Usuń", "Usuń wskazaną pozycję"},
    {"SBKopiuj", "Kopiuj", "Stwórz kopię zaznaczonej pozycji"},
    {"SBSzukaj", "Szukaj", "Szukaj informacji w powyższej tabeli"},
    {"SBcsv", "do CSV", "Zapisz tabelę do arkusza CSV"},
};
} // namespace

TbottomEditPanel::TbottomEditPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bottomEditPanel"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    for (int i = 0; i < kCommandCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(kButtons[i].name));
        b->setText(QString::fromUtf8(kButtons[i].caption));
        b->setToolTip(QString::fromUtf8(kButtons[i].hint));
        b->setAutoRaise(true);
        // A click does not take the focus, so it stays in the grid and the grid's shortcuts keep
        // working. Tab still reaches the button.
        b->setFocusPolicy(Qt::TabFocus);
        layout->addWidget(b);
        m_buttons[size_t(i)] = b;
    }
    layout->addStretch();
    // The bar starts hidden with no buttons shown, until connectTo or a layout signal brings a
    // real layout.
    applyLayout(TBarLayout(), false);
}

void TbottomEditPanel::connectTo(TTablePageDispatcher* d)
{
    using D = TTablePageDispatcher;
    // Same order as TCommand and kButtons; entry i becomes the click handler of button i.
    const std::array<void (D::*)(), kCommandCount> handlers = {
        &D::sbFilterClick, &D::SBPodgladClick, &D::SBAddClick,    &D::SBEdytujClick,
        &D::SBUsunClick,   &D::SBKopiujClick,  &D::SBSzukajClick, &D::SBCsvClick};
    for (int i = 0; i < kCommandCount; ++i)
        connect(m_buttons[size_t(i)], &QToolButton::clicked, d, handlers[size_t(i)]);
    connect(d, &D::barLayoutChanged, this, &TbottomEditPanel::applyLayout);
    // A page may have been set before this connection existed, and its signal would have been
    // missed, so the present layout is applied directly.
    applyLayout(d->barLayout(), d->currentPage() != nullptr);
}

void TbottomEditPanel::applyLayout(const TBarLayout& layout, bool tablePage)
{
    setVisible(tablePage);
    for (int i = 0; i < kCommandCount; ++i) {
        QToolButton* b = m_buttons[size_t(i)];
        b->setVisible(layout.visible[size_t(i)]);
        // isEnabled also requires the button to be visible, so a hidden command cannot end up
        // enabled.
        b->setEnabled(layout.isEnabled(TCommand(i)));
    }
    SetFilterMark(button(TCommand::Filter), layout.filterActive);
}

void SetFilterMark(QAbstractButton* button, bool active)
{
    button->setText(active ? QStringLiteral("Filtr *") : QStringLiteral("Filtr"));
    // White text needs a dark button under it to stay legible.
    QPalette pal = button->parentWidget() ? button->parentWidget()->palette() : QPalette();
    // The palette starts from the parent's and not from the button's own, so switching the mark
    // off also drops the dark background set while it was on.
    pal.setColor(QPalette::ButtonText, active ? Qt::white : Qt::black);
    if (active)
        pal.setColor(QPalette::Button, Qt::darkGray);
    button->setPalette(pal);
    // An auto-raised tool button is drawn flat until the mouse is over it, which would hide the
    // dark background, so the raise is off while the filter is active.
    if (auto* tool = qobject_cast<QToolButton*>(button))
        tool->setAutoRaise(!active);
}

TFindTextDialog::TFindTextDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindText"));
    setWindowTitle(QStringLiteral("Znajdź"));
    // Not modal, so the user can work in the list while the window stays open.
    setModal(false);
    auto* label = new QLabel(QStringLiteral("&Znajdź:"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("findText"));
    label->setBuddy(m_text);
    m_find = new QPushButton(QStringLiteral("Znajdź &następny"), this);
    m_find->setObjectName(QStringLiteral("findNext"));
    m_find->setDefault(true);
    // Starts disabled because the text is empty; textChanged enables it as soon as there is
    // something to find.
    m_find->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_find);
    layout->addWidget(cancel);
    connect(m_text, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_find->setEnabled(!t.isEmpty()); });
    connect(m_find, &QPushButton::clicked, this, [this] {
        // An empty text is contained in every row and would accept the first one examined, so it
        // is not sent.
        if (!m_text->text().isEmpty())
            emit findNext(m_text->text());
    });
    // Reject only hides the window, so the last text is still there when it is shown again.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFindTextDialog::showFind()
{
    show();
    raise();
    activateWindow();
    m_text->setFocus();
    // The old text is selected, so typing replaces it while Enter searches for it again.
    m_text->selectAll();
}

namespace
{
QAction* addCommand(QMenu* menu, const QString& text, const QKeySequence& key, TTablePageDispatcher* d,
                    void (TTablePageDispatcher::*slot)())
{
    QAction* a = menu->addAction(text);
    a->setShortcut(key);
    // The key works only while the focus is in a widget that holds the action, or in one of its
    // children. This lets several grids use the same keys without making them ambiguous.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(a, &QAction::triggered, d, slot);
    return a;
}

// Sends Enter in the grid to the edit command. The grid owns the filter, but the dispatcher is a
// plain pointer and must live as long as the grid receives keys.
class EnterFilter : public QObject
{
public:
    EnterFilter(QTableView* grid, TTablePageDispatcher* d) : QObject(grid), m_d(d) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Key_Return is the main key and Key_Enter the one on the keypad.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_d->SBEdytujClick();
                // True stops the event here, so the grid does not handle the same key press as
                // well.
                return true;
            }
        }
        return false;
    }

private:
    TTablePageDispatcher* m_d;
};
} // namespace

QMenu* CreatePopupMenu1(QWidget* parent, TTablePageDispatcher* d)
{
    using D = TTablePageDispatcher;
    auto* m = new QMenu(parent);
    m->setObjectName(QStringLiteral("PopupMenu1"));
    addCommand(m, QStringLiteral("Podgląd"), QKeySequence(Qt::CTRL | Qt::Key_O), d, &D::SBPodgladClick);
    addCommand(m, QStringLiteral("Dodaj pozycję"), QKeySequence(Qt::Key_Insert), d, &D::SBAddClick);
    addCommand(m, QStringLiteral("Edytuj pozycję"), QKeySequence(Qt::Key_F2), d, &D::SBEdytujClick);
    addCommand(m, QStringLiteral("Usuń pozycję"), QKeySequence(Qt::Key_Delete), d, &D::SBUsunClick);
    addCommand(m, QStringLiteral("Kopiuj pozycję"), QKeySequence(Qt::CTRL | Qt::Key_C), d, &D::SBKopiujClick);
    return m;
}

// Has no add or copy entries, so Insert and Ctrl+C trigger no command in a grid that uses this
// menu.
QMenu* CreatePopupMenuTerm(QWidget* parent, TTablePageDispatcher* d)
{
    using D = TTablePageDispatcher;
    auto* m = new QMenu(parent);
    m->setObjectName(QStringLiteral("PopupMenuTerm"));
    addCommand(m, QStringLiteral("Podgląd"), QKeySequence(Qt::CTRL | Qt::Key_O), d, &D::SBPodgladClick);
    addCommand(m, QStringLiteral("Edytuj pozycję"), QKeySequence(Qt::Key_F2), d, &D::SBEdytujClick);
    addCommand(m, QStringLiteral("Usuń pozycję"), QKeySequence(Qt::Key_Delete), d, &D::SBUsunClick);
    return m;
}

void AttachTablePageGrid(QTableView* grid, QMenu* menu, TTablePageDispatcher* d)
{
    // The grid gets the same action objects as the menu. Without this step the shortcuts would not
    // respond to focus in the grid.
    grid->addActions(menu->actions());
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, below and beside the headers, so it is mapped
    // through the viewport and not the grid. With the menu as context object, the connection ends
    // when the menu is destroyed.
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint& pos) { menu->popup(grid->viewport()->mapToGlobal(pos)); });
    QObject::connect(grid, &QAbstractItemView::doubleClicked, d, &TTablePageDispatcher::SBEdytujClick);
    grid->installEventFilter(new EnterFilter(grid, d));
}

// Finds the fields by type at any depth below the dialog, so nested group boxes and tabs are
// covered, but fields created after the call are not.
void SetViewMode(QWidget* dialog, bool on)
{
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>()) {
        // the line edit inside a pick list belongs to the pick list
        if (!qobject_cast<QComboBox*>(e->parentWidget()) &&
            !qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
            e->setReadOnly(on);
    }
    for (QPlainTextEdit* e : dialog->findChildren<QPlainTextEdit*>())
        e->setReadOnly(on);
    for (QTextEdit* e : dialog->findChildren<QTextEdit*>())
        e->setReadOnly(on);
    for (QComboBox* c : dialog->findChildren<QComboBox*>())
        c->setEnabled(!on);
    for (QCheckBox* c : dialog->findChildren<QCheckBox*>())
        c->setEnabled(!on);
    // Date-only and time-only editors derive from QDateTimeEdit and are caught here too.
    for (QDateTimeEdit* c : dialog->findChildren<QDateTimeEdit*>())
        c->setEnabled(!on);
    // number fields (a milestone's LP) are shown, not changed
    for (QSpinBox* s : dialog->findChildren<QSpinBox*>())
        s->setReadOnly(on);
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        // Check boxes and radio buttons are abstract buttons as well; without this test they would
        // be hidden along with the push buttons.
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b))
            continue;
        // The caption itself records the mode: turning view mode on makes "&Anuluj" into "&OK",
        // and turning it off looks for "&OK" to change it back. Calls with on and off therefore
        // have to alternate, and the captions must match exactly, including the ampersand.
        if (on && b->text() == QLatin1String("&Anuluj")) {
            b->setText(QStringLiteral("&OK"));
            b->setToolTip(QStringLiteral("Zamknij"));
            b->setVisible(true);
        } else if (!on && b->text() == QLatin1String("&OK")) {
            b->setText(QStringLiteral("&Anuluj"));
            b->setToolTip(QStringLiteral("Anuluj zmiany"));
            b->setVisible(true);
        } else {
            b->setVisible(!on);
        }
    }
}

QString AskCsvFileName(QWidget* parent, const QString& proposedName)
{
    QFileDialog dlg(parent, TQBExportToCSV::DialogTitle());
    dlg.setObjectName(QStringLiteral("CSVFileName"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters(TQBExportToCSV::DialogFilter().split(QStringLiteral(";;")));
    dlg.setDefaultSuffix(QStringLiteral("csv"));
    dlg.selectFile(DialogStartPath(proposedName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    RememberDialogFolder(dlg.selectedFiles().constFirst());
    return dlg.selectedFiles().constFirst();
}
