#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The small modal window through which the program reports results.
class Tdinformacja : public QDialog
{
    Q_OBJECT
public:
    explicit Tdinformacja(QWidget* parent = nullptr);
    // Sets both lines and the caption; an empty text leaves its label empty.
    void setup(const QString& first, const QString& second, const QString& caption);
    QLabel* napis1() const { return m_napis1; }
    QLabel* napis2() const { return m_napis2; }
    QPushButton* okButton() const { return m_ok; }

public slots:
    void okClick();

private:
    QLabel* m_napis1;
    QLabel* m_napis2;
    QPushButton* m_ok;
};
