#pragma once
// "Porada dnia": a random tip of porady.dat, never the same one twice in a row.
#include "NewsClient.h"

#include <QDialog>
#include <QRandomGenerator>

class QCheckBox;
class QLabel;
class QPushButton;

class TfPoradaDnia : public QDialog
{
    Q_OBJECT
public:
    explicit TfPoradaDnia(const QString& dataFolder, QWidget* parent = nullptr);

    static QString InitialText();
    QLabel* porada() const { return m_porada; }
    QCheckBox* niePokazuj() const { return m_niePokazuj; }
    QPushButton* nextButton() const { return m_next; }
    TTipCollection& tips() { return m_tips; }
    // Tests draw from a fixed sequence; the program seeds from the clock.
    void setSeed(quint32 seed) { m_rng.seed(seed); }

    void Reload(); // porady.dat read again (an update check may have replaced it)

public slots:
    void ShowRandomTip();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString m_dataFolder;
    TTipCollection m_tips;
    QRandomGenerator m_rng;
    QLabel* m_porada;
    QCheckBox* m_niePokazuj;
    QPushButton* m_next;
};
