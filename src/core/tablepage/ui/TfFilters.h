#pragma once
// "Ustawienia filtra": the filter dialog of the lists. Its pages are registered by
// name and their tabs hidden: the caller selects the page. "&Zastosuj" asks the
// page whether its values can be taken (it may refuse with a message and keep the
// dialog open); closing it in any other way takes them as they are. There is no cancel.
//
//   filters->addPage(QStringLiteral("ordersFilter"), page, [page] { return page->CanApply(); });
//   filters->ShowPage(QStringLiteral("ordersFilter"));    // modal; afterwards read the page
//   filters->closedByApply();                              // how it was closed
#include <QDialog>
#include <QHash>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

class TfFilters : public QDialog
{
    Q_OBJECT
public:
    explicit TfFilters(QWidget* parent = nullptr);

    void addPage(const QString& name, QWidget* page, std::function<bool()> canApply = {});
    QWidget* page(const QString& name) const { return m_pages.value(name); }
    // Shows the dialog modally on the page.
    void ShowPage(const QString& name);
    bool closedByApply() const { return m_byApply; }
    QPushButton* applyButton() const { return m_apply; }

private slots:
    void SBZastosujClick();

private:
    QStackedWidget* m_stack;
    QPushButton* m_apply;
    QHash<QString, QWidget*> m_pages;
    QHash<QString, std::function<bool()>> m_canApply;
    QString m_current;
    bool m_byApply = false;
};
