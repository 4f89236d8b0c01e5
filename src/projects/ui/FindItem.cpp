/*
 * Runs a phrase search over one tree panel at a time from a non-modal tool window. ShowFor has to
 * come first, because it binds the panel and resets the cursor m_p. A search passes the phrase,
 * the three level switches and the cursor to the tree's FindNext, and the node index that comes
 * back goes to the panel's selectNode. The cursor lives between clicks, so a repeated search can
 * go on from the last hit.
 */
#include "FindItem.h"
#include "Messenger.h"
#include "ProjectTreePanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

#include <algorithm>
#include <array>

TfFindItem::TfFindItem(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fFindItem"));
    setWindowTitle(QStringLiteral("Szukaj elementu"));
    setModal(false);
    auto* l = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Szukana fraza"), this);
    m_phrase = new QLineEdit(this);
    m_phrase->setObjectName(QStringLiteral("eFraza"));
    label->setBuddy(m_phrase);
    m_projects = new QCheckBox(QStringLiteral("Przeszukuj nazwy projektów"), this);
    m_projects->setObjectName(QStringLiteral("cbProjekty"));
    m_groups = new QCheckBox(QStringLiteral("Przeszukuj nazwy grup zadań"), this);
    m_groups->setObjectName(QStringLiteral("cbGrupy"));
    m_tasks = new QCheckBox(QStringLiteral("Przeszukuj nazwy zadań"), this);
    m_tasks->setObjectName(QStringLiteral("cbZadania"));
    for (QCheckBox* c : {m_projects, m_groups, m_tasks})
        c->setChecked(true);
    m_search = new QPushButton(QStringLiteral("&Szukaj"), this);
    m_search->setObjectName(QStringLiteral("bSzukaj"));
    m_search->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("&Zamknij"), this);
    close->setObjectName(QStringLiteral("bZamknij"));
    l->addWidget(label, 0, 0);
    l->addWidget(m_phrase, 1, 0, 1, 2);
    l->addWidget(m_projects, 2, 0, 1, 2);
    l->addWidget(m_groups, 3, 0, 1, 2);
    l->addWidget(m_tasks, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_search);
    buttons->addWidget(close);
    l->addLayout(buttons, 5, 0, 1, 2);
    connect(m_search, &QPushButton::clicked, this, &TfFindItem::SzukajClick);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

// Resets the cursor even when the panel is the same as before. The window is placed only if it was
// hidden, so a visible one stays where the user put it.
void TfFindItem::ShowFor(TfProjectTreePanel* panel)
{
    m_panel = panel;
    m_p = 0;
    if (!isVisible() && panel) {
        // Beside the tree's top right corner, inside the screen.
        adjustSize();
        QPoint at = panel->mapToGlobal(QPoint(panel->width(), 0));
        if (QScreen* s = panel->screen()) {
            const QRect r = s->availableGeometry();
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp does not allow, when the window is larger than the screen. With r from 0
            // to 1919 and a width of 300, x ends between 0 and 1619.
            at.setX(std::clamp(at.x(), r.left(), std::max(r.left(), r.right() - width())));
            at.setY(std::clamp(at.y(), r.top(), std::max(r.top(), r.bottom() - height())));
        }
        move(at);
    }
    show();
    raise();
    activateWindow();
    m_phrase->selectAll();
    m_phrase->setFocus();
}

void TfFindItem::SzukajClick()
{
    if (!m_panel)
        return;
    const std::array<bool, 3> levels{m_projects->isChecked(), m_groups->isChecked(), m_tasks->isChecked()};
    const int match = m_panel->tree().FindNext(m_phrase->text(), levels, &m_p);
    // The result is a node index, so 0 is a hit and only a negative value means nothing was found.
    if (match >= 0)
        m_panel->selectNode(match, true);
    else
        ShowInfo(QStringLiteral("Informacja"), QStringLiteral("Brak wystąpień frazy"));
    m_phrase->selectAll();
    m_phrase->setFocus();
}

void TfFindItem::keyPressEvent(QKeyEvent* e)
{
    // F3 stops here; other keys, such as Escape, keep QDialog's behaviour.
    if (e->key() == Qt::Key_F3) {
        SzukajClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
