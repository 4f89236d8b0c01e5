#pragma once
// The page "reports" of the main window: the report buttons on five tabs, their
// info buttons, and the filters the reports use (date range, employee, team,
// element of the report tree, order number, the sections of the terms and details
// reports). A report button hands the filters to TReportGenerator.
#include "ReportCatalogue.h"

#include <QComboBox>
#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TDateField;
class TfProjectTreePanel;
class TmyDataBase;

// The employee lookup: closing its list or typing while it is closed means the
// user picks somebody.
// A large office has many people: the list is read when the user first opens it
// or types into it after the page was opened, not at every opening.
class TEmployeeLookup : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    // fill: reads the list into the box (the chosen person kept)
    void setFill(std::function<void()> fill) { m_fill = std::move(fill); }
    // The list is read again at its next use.
    void MarkStale() { m_stale = true; }
    bool stale() const { return m_stale; }
    void EnsureFilled();
    void showPopup() override;
    void hidePopup() override;

signals:
    void picking();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::function<void()> m_fill;
    bool m_stale = true;
};

class TfReportsPage : public QWidget
{
    Q_OBJECT
public:
    // treePanel: the report tree (TreeSelect), taken into the page's layout.
    TfReportsPage(TmyDataBase* db, TfProjectTreePanel* treePanel, QWidget* parent = nullptr);
    ~TfReportsPage() override;

    // What opening the page re-reads: the employees (no restriction), the teams and
    // the order numbers (the typed number kept).
    void ReloadLookups();
    // The first tab.
    void Defaults();
    void ClearOrderNumber();

    // The filters as they stand now.
    reports::TReportsPageInput input() const;
    // A node of the report tree was chosen: the element option follows.
    void elementChosen();
    // Keeps the element option while the tree is rebuilt for a report.
    void setKeepingSelection(bool on) { m_keepingSelection = on; }

    void setGenerator(reports::TReportGenerator* generator) { m_generator = generator; }
    reports::TReportOutcome RunReport(reports::TReportKind kind);

    // Controls by name for the window tests.
    QTabWidget* tabs() const { return m_tabs; }
    QPushButton* reportButton(reports::TReportKind kind) const { return m_buttons.value(int(kind)); }
    QToolButton* infoButton(reports::TReportKind kind) const { return m_infoButtons.value(int(kind)); }
    TDateField* dateFrom() const { return m_dateFrom; }
    TDateField* dateTo() const { return m_dateTo; }
    QRadioButton* allEmployees() const { return m_allEmployees; }
    QRadioButton* chosenEmployee() const { return m_chosenEmployee; }
    TEmployeeLookup* employeeLookup() const { return m_employee; }
    QRadioButton* allElements() const { return m_allElements; }
    QRadioButton* chosenElement() const { return m_chosenElement; }
    QComboBox* teams() const { return m_teams; }
    QComboBox* orderNumber() const { return m_orderNumber; }
    QCheckBox* schedulerBox(int i) const { return m_scheduler[i]; }
    QCheckBox* detailsBox(int i) const { return m_details[i]; }
    TfProjectTreePanel* treePanel() const { return m_tree; }
    QMenu* treeMenu() const { return m_treeMenu; }

signals:
    void searchTreeWanted(); // "Szukaj ..." of the report tree's menu

private:
    void buildTabs();
    QWidget* buildFilters();
    QWidget* buildTreeSide();
    void fillEmployees();
    void fillTeams();
    void fillOrderNumbers();

    TmyDataBase* m_db;
    TfProjectTreePanel* m_tree;
    reports::TReportGenerator* m_generator = nullptr;
    QTabWidget* m_tabs = nullptr;
    QHash<int, QPushButton*> m_buttons;
    QHash<int, QToolButton*> m_infoButtons;
    TDateField* m_dateFrom = nullptr;
    TDateField* m_dateTo = nullptr;
    QRadioButton* m_allEmployees = nullptr;
    QRadioButton* m_chosenEmployee = nullptr;
    TEmployeeLookup* m_employee = nullptr;
    QRadioButton* m_allElements = nullptr;
    QRadioButton* m_chosenElement = nullptr;
    QComboBox* m_teams = nullptr;
    QComboBox* m_orderNumber = nullptr;
    QCheckBox* m_scheduler[6] = {};
    QCheckBox* m_details[5] = {};
    QMenu* m_treeMenu = nullptr;
    bool m_keepingSelection = false;
};
