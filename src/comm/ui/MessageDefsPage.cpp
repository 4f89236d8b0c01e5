/*
 * Loads the stored text of the chosen message kind, lets it be edited and writes it back. Enter()
 * fills the list and locks the text; choosing a kind loads its text and unlocks it while the
 * database is connected. Three flags tie the signals together: m_loading mutes the handlers while
 * code fills the widgets, m_changed marks an unsaved edit, and m_asking keeps the question from
 * opening twice. Code that hides or refills the page must call messageBodyExit() first.
 */
#include "MessageDefsPage.h"
#include "DataBase.h"
#include "EmailMessages.h"
#include "Messenger.h"
#include "ui/TextLimits.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

void FillEmailKinds(TmyDataBase& db, QComboBox* kinds)
{
    kinds->clear();
    if (TDataSet* ds = db.dataSet(QStringLiteral("DBFEmailType")); ds && db.OpenList(ds, 36))
        for (int row = 0; row < ds->RecordCount(); ++row)
            kinds->addItem(ds->value(row, QStringLiteral("DESCRIPTION")).toString(),
                           ds->value(row, QStringLiteral("IDDICTIONARY")));
    // A combo box selects its first item as soon as one is added, so the choice is taken back at
    // the end. If the list cannot be opened, it stays empty.
    kinds->setCurrentIndex(-1);
}

TMessageDefsPage::TMessageDefsPage(TmyDataBase& db, QWidget* parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("messageDefsPage"));
    m_kinds = new QComboBox(this);
    m_kinds->setObjectName(QStringLiteral("cbEmailType"));
    m_dictionary = new QPushButton(QStringLiteral("[...]"), this);
    m_dictionary->setObjectName(QStringLiteral("OpenSlowniki1"));
    m_dictionary->setToolTip(QStringLiteral("Edytuj rodzaje wiadomości email"));
    m_body = new QPlainTextEdit(this);
    m_body->setObjectName(QStringLiteral("messageBody"));
    // Tab leaves the field, and so leads to the unsaved-edit question, where it would otherwise
    // insert a tab character.
    m_body->setTabChangesFocus(true);
    LimitPlainTextLength(m_body, kMaxDefinitionLength);
    m_save = new QPushButton(QStringLiteral("Zapisz zmiany"), this);
    m_save->setObjectName(QStringLiteral("sbSaveMailDef"));
    m_cancel = new QPushButton(QStringLiteral("Anuluj zmiany"), this);
    m_cancel->setObjectName(QStringLiteral("sbCancelMailDef"));

    auto* kindLabel = new QLabel(QStringLiteral("Rodzaj wiadomości email"), this);
    kindLabel->setBuddy(m_kinds);
    auto* bodyLabel = new QLabel(QStringLiteral("Treść wiadomości"), this);
    bodyLabel->setBuddy(m_body);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(m_kinds, 1);
    kindRow->addWidget(m_dictionary);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(kindLabel);
    outer->addLayout(kindRow);
    outer->addWidget(bodyLabel);
    outer->addWidget(m_body, 1);
    outer->addLayout(buttons);

    // Both signals are needed: activated also comes when the same kind is picked again,
    // currentIndexChanged also when code changes the index.
    connect(m_kinds, &QComboBox::activated, this, &TMessageDefsPage::cbEmailTypeCloseUp);
    connect(m_kinds, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            cbEmailTypeCloseUp();
    });
    connect(m_save, &QPushButton::clicked, this, &TMessageDefsPage::sbSaveMailDefClick);
    connect(m_cancel, &QPushButton::clicked, this, &TMessageDefsPage::sbCancelMailDefClick);
    // The question comes before the signal, because its receiver may call Enter(), which clears
    // the text.
    connect(m_dictionary, &QPushButton::clicked, this, [this] {
        messageBodyExit();
        emit dictionaryWanted();
    });
    // Every edit counts, typed or pasted with the mouse.
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            m_changed = true;
    });
    m_body->installEventFilter(this);
    setEditable(false);
}

void TMessageDefsPage::setEditable(bool on)
{
    m_body->setReadOnly(!on);
    QPalette p = m_body->palette();
    p.setColor(QPalette::Base, on ? QColor(Qt::white) : QColor(0xc0, 0xc0, 0xc0));
    m_body->setPalette(p);
    m_save->setEnabled(on);
    m_cancel->setEnabled(on);
}

int TMessageDefsPage::chosenKind() const
{
    // No choice gives 0, and loading and saving both stop at 0 or less, so a usable key must be
    // positive.
    return m_kinds->currentIndex() < 0 ? 0 : m_kinds->currentData().toInt();
}

void TMessageDefsPage::Enter()
{
    // Filling and clearing raise change signals that are no user action, hence m_loading. An
    // unsaved text is dropped here without a question.
    m_loading = true;
    FillEmailKinds(m_db, m_kinds);
    m_body->clear();
    m_loading = false;
    m_changed = false;
    setEditable(false);
}

void TMessageDefsPage::cbEmailTypeCloseUp()
{
    const int kind = chosenKind();
    if (kind <= 0)
        return;
    // setPlainText raises textChanged, and the flag keeps a freshly loaded text from counting as
    // an edit.
    m_loading = true;
    m_body->setPlainText(m_db.GetEmailDefinition(kind));
    m_loading = false;
    m_changed = false;
    // a text that could not be read is not offered for editing
    setEditable(m_db.Connected());
}

void TMessageDefsPage::sbSaveMailDefClick()
{
    const int kind = chosenKind();
    if (kind <= 0)
        return;
    // A failed save leaves m_changed set, so the question still comes on leaving.
    if (SaveEmailDefinition(m_db, kind, m_body->toPlainText()))
        m_changed = false;
}

void TMessageDefsPage::sbCancelMailDefClick()
{
    // Reading the stored text again replaces the edit and clears m_changed.
    cbEmailTypeCloseUp();
}

void TMessageDefsPage::messageBodyExit()
{
    if (!m_changed || m_asking)
        return;
    // The question takes the focus from the text and can lead back here through eventFilter;
    // m_asking stops that second call. After a No, the text and m_changed stay as they are.
    m_asking = true;
    if (Ask(QStringLiteral("Nie zapisałeś zmian w definicji wiadomości. Czy chcesz ją teraz zapisać?"),
            QStringLiteral("Pytanie")))
        sbSaveMailDefClick();
    m_asking = false;
}

bool TMessageDefsPage::eventFilter(QObject* watched, QEvent* e)
{
    // Leaving the field for another control of the program; a window coming up
    // over it (the question itself, a menu) is no leaving.
    if (watched == m_body && e->type() == QEvent::FocusOut) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
            messageBodyExit();
    }
    // The event is passed on in every case, so the text field still handles its own loss of focus.
    return QWidget::eventFilter(watched, e);
}
