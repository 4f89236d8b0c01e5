#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>

// Keeps a window's controls out of use while it waits for a long operation (a
// download), all but those given: the close button stays usable, so the user can
// give up the wait. The window itself stays enabled (its title bar closes it too).
// What it disabled is enabled again when it goes out of scope.
class TBusyControls
{
public:
    TBusyControls(QWidget* window, const QList<QWidget*>& keep);
    ~TBusyControls();
    TBusyControls(const TBusyControls&) = delete;
    TBusyControls& operator=(const TBusyControls&) = delete;

private:
    void disableAround(QWidget* parent, const QList<QWidget*>& keep);
    QList<QPointer<QWidget>> m_disabled;
    QPointer<QWidget> m_focus; // given back the focus afterwards
};
