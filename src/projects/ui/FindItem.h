#pragma once
// "Szukaj elementu": a small stay-on-top window that searches the node texts of one
// tree, from where the last search stopped.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TfProjectTreePanel;

class TfFindItem : public QDialog
{
    Q_OBJECT
public:
    explicit TfFindItem(QWidget* parent = nullptr);

    // Shows the window for a tree (the next search starts at the top).
    void ShowFor(TfProjectTreePanel* panel);
    TfProjectTreePanel* panel() const { return m_panel; }
    int position() const { return m_p; }

    QLineEdit* phrase() const { return m_phrase; }
    QCheckBox* cbProjects() const { return m_projects; }
    QCheckBox* cbGroups() const { return m_groups; }
    QCheckBox* cbTasks() const { return m_tasks; }

public slots:
    void SzukajClick();

protected:
    void keyPressEvent(QKeyEvent* e) override; // F3 searches again

private:
    QLineEdit* m_phrase;
    QCheckBox* m_projects;
    QCheckBox* m_groups;
    QCheckBox* m_tasks;
    QPushButton* m_search;
    TfProjectTreePanel* m_panel = nullptr;
    int m_p = 0;
};
