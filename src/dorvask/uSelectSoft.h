#pragma once
#include <QDialog>

class QComboBox;
class QPushButton;

// "Wybierz program": which product the tool serves when no code was given.
// OK, Enter or closing the window end it; whatever is selected then counts.
class TfSelectSoft : public QDialog
{
    Q_OBJECT
public:
    explicit TfSelectSoft(QWidget* parent = nullptr);
    // Row of the product list, -1 when nothing is selected.
    int selectedIndex() const;
    QComboBox* cbSoft() const { return m_cbSoft; }
    QPushButton* okButton() const { return m_ok; }

private:
    QComboBox* m_cbSoft;
    QPushButton* m_ok;
};
