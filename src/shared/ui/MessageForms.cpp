/*
 * Shows the program's messages, questions and one-line prompts as modal dialogs. QtMessenger
 * builds a fresh form on the stack for each call, fills it with setup(), runs it with exec() and
 * turns the dialog's result into its answer. The forms take the active window as parent, and
 * TNormalCursor puts an arrow over the wait cursor that TBusyCursor sets. Two functions at the end
 * turn wheel events into a new current row or a new top row of a grid.
 */
#include "MessageForms.h"
#include "QBUtilities.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace
{
// The stretch at each end centres the buttons. The row has no parent yet; the form's addLayout()
// takes ownership of it.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}
} // namespace

TinfoForm::TinfoForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TinfoForm"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("tekst"));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(320);
    m_ok = new QPushButton(QStringLiteral("  &OK    "), this);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_text);
    l->addLayout(buttonRow({m_ok}));
}

void TinfoForm::setup(const QString& caption, const QString& text)
{
    setWindowTitle(caption);
    m_text->setText(text);
    m_ok->setFocus();
}

TquestionForm::TquestionForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TquestionForm"));
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(320);
    m_yes = new QPushButton(QStringLiteral("  &Tak   "), this);
    m_yes->setObjectName(QStringLiteral("BitBtnTak"));
    m_no = new QPushButton(QStringLiteral("  &Nie   "), this);
    m_no->setObjectName(QStringLiteral("BitBtnNie"));
    m_yes->setDefault(true);
    connect(m_yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_no, &QPushButton::clicked, this, &QDialog::reject);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_text);
    l->addLayout(buttonRow({m_yes, m_no}));
}

void TquestionForm::setup(const QString& caption, const QString& text)
{
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Zdecyduj") : caption);
    m_text->setText(text);
    m_yes->setFocus();
}

// Call it after setup(), which gives the focus to m_yes; here the focus and the default move to
// the rejecting button.
void TquestionForm::setChoices(const QString& acceptText, const QString& rejectText)
{
    m_yes->setText(acceptText);
    m_no->setText(rejectText);
    m_yes->setDefault(false);
    m_no->setDefault(true);
    m_no->setFocus();
}

TpromptForm::TpromptForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TpromptForm"));
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("wartosc"));
    m_edit->setMinimumWidth(320);
    m_text->setBuddy(m_edit);
    m_ok = new QPushButton(QStringLiteral("  &Ok   "), this);
    m_ok->setObjectName(QStringLiteral("BitBtnOk"));
    m_cancel = new QPushButton(QStringLiteral("  &Anuluj   "), this);
    m_cancel->setObjectName(QStringLiteral("BitBtnAnuluj"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_edit, &QLineEdit::returnPressed, this, &QDialog::accept);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_text);
    l->addWidget(m_edit);
    l->addLayout(buttonRow({m_ok, m_cancel}));
}

void TpromptForm::setup(const QString& caption, const QString& text, const QString& initial)
{
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Wprowadź") : caption);
    m_text->setText(text);
    m_edit->setText(initial);
    m_edit->selectAll();
    m_edit->setFocus();
}

void TpromptForm::setMaxLength(int n)
{
    // Zero or a negative n lifts the limit to 32767, QLineEdit's own default.
    m_edit->setMaxLength(n > 0 ? n : 32767);
}

void TpromptForm::setMasked(bool on)
{
    m_edit->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

QString TpromptForm::value() const
{
    return m_edit->text();
}

// Masking lasts for one run, so a form used again needs setMasked(true) before each exec(). The
// typed text stays readable through value() after the reset.
int TpromptForm::exec()
{
    const int r = QDialog::exec();
    setMasked(false);
    return r;
}

namespace
{
// A message asks for the user: the ordinary cursor over it, even inside a busy step.
class TNormalCursor
{
public:
    // Remembers whether an override was active: Qt keeps overrides on a stack, and the destructor
    // may remove only the arrow pushed here.
    TNormalCursor() : m_set(QGuiApplication::overrideCursor() != nullptr)
    {
        if (m_set)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~TNormalCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_set;
};
} // namespace

TBusyCursor::TBusyCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

void QtMessenger::showInfo(const QString& caption, const QString& text)
{
    // No dialog can run once the application object is being destroyed, so the message is dropped.
    if (QCoreApplication::closingDown())
        return;
    // Pending events run first and may change which window is active, so activeWindow() is asked
    // afterwards.
    QCoreApplication::processEvents();
    TNormalCursor cursor;
    TinfoForm f(QApplication::activeWindow());
    f.setup(caption, text);
    f.exec();
}

bool QtMessenger::ask(const QString& caption, const QString& text)
{
    TNormalCursor cursor;
    TquestionForm f(QApplication::activeWindow());
    f.setup(caption, text);
    return f.exec() == QDialog::Accepted;
}

bool QtMessenger::choose(const QString& caption, const QString& text, const QString& acceptText,
                         const QString& rejectText)
{
    TNormalCursor cursor;
    TquestionForm f(QApplication::activeWindow());
    f.setup(caption, text);
    f.setChoices(acceptText, rejectText);
    return f.exec() == QDialog::Accepted;
}

bool QtMessenger::prompt(const QString& caption, const QString& text, const QString& initial, QString* value,
                         int maxLength, bool masked)
{
    TNormalCursor cursor;
    TpromptForm f(QApplication::activeWindow());
    f.setMaxLength(maxLength);
    f.setMasked(masked);
    f.setup(caption, text, initial);
    const bool ok = f.exec() == QDialog::Accepted;
    // On cancel *value keeps what the caller had; a null value is allowed when only the answer
    // counts.
    if (ok && value)
        *value = f.value();
    return ok;
}

void InstallQtMessenger()
{
    // Static, because SetMessenger() is given its address and the object must outlive this call.
    static QtMessenger messenger;
    SetMessenger(&messenger);
}

void ShowAlreadyRunning(const QString& text)
{
    QMessageBox::information(nullptr, QStringLiteral("Informacja"), text);
}

bool GridMouseWheel(QAbstractItemView* grid, QWheelEvent* event)
{
    if (!grid || !event || !grid->model())
        return false;
    if (!grid->rect().contains(event->position().toPoint()) &&
        !grid->viewport()->rect().contains(event->position().toPoint()))
        return false;
    const int rows = grid->model()->rowCount();
    if (rows == 0)
        return true;
    // One notch away from the user is 120 and gives -1, a row up; -240 gives 2, and a delta
    // smaller than 120 gives 0.
    const int step = -(event->angleDelta().y() / 120);
    QModelIndex cur = grid->currentIndex();
    const int col = cur.isValid() ? cur.column() : 0;
    // Without a current cell the count starts at row 0. In a grid of 10 rows, row 8 with step 3
    // gives 11, held at 9.
    const int row = std::clamp((cur.isValid() ? cur.row() : 0) + step, 0, rows - 1);
    grid->setCurrentIndex(grid->model()->index(row, col));
    event->accept();
    return true;
}

bool GridWheelTopRow(QTableView* grid, QWheelEvent* event)
{
    if (!grid->viewport()->rect().contains(event->position().toPoint()))
        return true;
    const int rows = grid->model() ? grid->model()->rowCount() : 0;
    const int rowHeight = rows > 0 ? grid->rowHeight(0) : 15;
    // A viewport 200 high with rows of 30 counts as 6 rows. The inner qMax avoids dividing by 0
    // when row 0 is hidden, the outer one keeps at least one row.
    const int visibleRows = qMax(1, grid->viewport()->height() / qMax(1, rowHeight));
    QScrollBar* bar = grid->verticalScrollBar();
    const int top = bar->value() + 1; // grid rows count the header as row 0
    const int newTop = WheelTopRow(top, event->angleDelta().y(), 1, rows + 1, visibleRows);
    // Back to the bar's count from 0: a new top of 8 sets the bar to 7. This holds while the grid
    // scrolls by items, not by pixels.
    if (newTop != top)
        bar->setValue(newTop - 1);
    event->accept();
    return true;
}
