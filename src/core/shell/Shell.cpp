/*
 * Acts as a registry between the main window and its subsystems: widgets, actions and buttons are
 * stored under names and looked up by them. Lookups of unknown names give null, so callers must
 * have registered first or check the result. Hooks are queued by start-sequence point and run on
 * request, and showing a page is passed on to a function set from outside.
 */
#include "Shell.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QWidget>

TShell::TShell(QObject* parent) : QObject(parent) {}

void TShell::addPlace(const QString& name, QWidget* w)
{
    m_places.insert(name, w);
}

QWidget* TShell::place(const QString& name) const
{
    return m_places.value(name);
}

void TShell::setPlaceContent(const QString& name, QWidget* content)
{
    QWidget* p = place(name);
    // Nothing is marked as built when the place is unknown or the content is null.
    if (!p || !content)
        return;
    content->setParent(p);
    // In a place without a layout the content just becomes a child widget, with no position given,
    // and the page still counts as built.
    if (p->layout())
        p->layout()->addWidget(content);
    markPageBuilt(name);
}

void TShell::markPageBuilt(const QString& page)
{
    m_builtPages.insert(page);
}

void TShell::addAction(QAction* a)
{
    // The key is the object name at this moment, so it must be set beforehand; a second action of
    // the same name replaces the first.
    if (a)
        m_actions.insert(a->objectName(), a);
}

QAction* TShell::action(const QString& objectName) const
{
    return m_actions.value(objectName);
}

void TShell::addButton(QPushButton* b)
{
    if (b)
        m_buttons.insert(b->objectName(), b);
}

QPushButton* TShell::button(const QString& objectName) const
{
    return m_buttons.value(objectName);
}

void TShell::setButtonWindow(const QString& objectName, bool has)
{
    if (QPushButton* b = button(objectName))
        b->setProperty("hasWindow", has);
}

void TShell::setStatusPanels(QLabel* date, QLabel* user, QLabel* hint)
{
    m_status = {date, user, hint};
}

QLabel* TShell::statusPanel(int i) const
{
    // Panels count from 1: i = 1 reads m_status[0], while 0 or 4 gives null.
    return i >= 1 && i <= 3 ? m_status[size_t(i - 1)] : nullptr;
}

void TShell::addHook(TStartHook hook, std::function<void()> fn)
{
    m_hooks[int(hook)].append(std::move(fn));
}

void TShell::runHook(TStartHook hook) const
{
    // a copy: a hook may add hooks
    const QList<std::function<void()>> fns = m_hooks.value(int(hook));
    // Functions run in the order they were added; one added for this same point during the run
    // waits for the next runHook.
    for (const auto& fn : fns)
        fn();
}

void TShell::setPageShower(std::function<void(const QString&, const QString&)> fn)
{
    m_pageShower = std::move(fn);
}

void TShell::showPage(const QString& page, const QString& moduleButton)
{
    if (m_pageShower)
        m_pageShower(page, moduleButton);
}
