#pragma once
// Finds captions a window cuts: buttons, check boxes, labels and rows of tabs whose
// text needs more width than the widget has on the screen.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace CaptionFit
{
inline QString plain(QString text)
{
    text.remove(QLatin1Char('&'));
    return text;
}

inline int textWidth(const QWidget* w, const QString& text)
{
    int widest = 0;
    for (const QString& line : plain(text).split(QLatin1Char('\n')))
        widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
    return widest;
}

// "objectName (class): text" of every visible caption of root that does not fit.
inline QStringList Clipped(QWidget* root)
{
    QStringList out;
    auto name = [](const QWidget* w, const QString& text) {
        return QStringLiteral("%1 (%2): %3")
            .arg(w->objectName(), QLatin1String(w->metaObject()->className()), text);
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || !w->isVisible())
            continue;
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            if (b->text().trimmed().isEmpty())
                continue;
            const int margin = 4; // the frame on both sides
            const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            if (textWidth(b, b->text().trimmed()) + icon + margin > b->width())
                out << name(b, b->text());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            if (!b->text().isEmpty() && b->sizeHint().width() > b->width())
                out << name(b, b->text());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull() ||
                l->textFormat() == Qt::RichText)
                continue;
            if (textWidth(l, l->text()) > l->contentsRect().width())
                out << name(l, l->text());
        } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            // the arrows of a row of tabs too long for its width
            QTabBar* bar = t->tabBar();
            if (bar->sizeHint().width() > bar->width() + 1 && bar->width() < t->width() - 4)
                out << name(t, QStringLiteral("tabs %1 > %2").arg(bar->sizeHint().width()).arg(bar->width()));
            else if (bar->sizeHint().width() > t->width())
                out << name(t, QStringLiteral("tabs %1 > %2").arg(bar->sizeHint().width()).arg(t->width()));
        }
    }
    return out;
}
} // namespace CaptionFit
