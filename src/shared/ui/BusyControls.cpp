/*
 * Disables a window's child widgets on construction and enables that same recorded set on
 * destruction, passing over the kept widgets and their ancestors.
 */
#include "BusyControls.h"

#include <QApplication>

TBusyControls::TBusyControls(QWidget* window, const QList<QWidget*>& keep)
{
    // Read before anything is disabled, because Qt takes the focus off a widget that gets
    // disabled.
    QWidget* focus = QApplication::focusWidget();
    if (focus && window->isAncestorOf(focus))
        m_focus = focus;
    disableAround(window, keep);
}

TBusyControls::~TBusyControls()
{
    for (const QPointer<QWidget>& w : m_disabled)
        if (w)
            w->setEnabled(true);
    if (m_focus && m_focus->isEnabled() && m_focus->isVisible())
        m_focus->setFocus();
}

void TBusyControls::disableAround(QWidget* parent, const QList<QWidget*>& keep)
{
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (keep.contains(child))
            continue;
        bool holdsKept = false;
        for (QWidget* k : keep)
            holdsKept = holdsKept || child->isAncestorOf(k);
        // Disabling a parent would disable the kept widget inside it too, so only its other
        // descendants are disabled.
        if (holdsKept) {
            disableAround(child, keep);
            continue;
        }
        // one disabled on purpose stays so afterwards
        if (child->testAttribute(Qt::WA_ForceDisabled))
            continue;
        child->setEnabled(false);
        m_disabled.append(child);
    }
}
