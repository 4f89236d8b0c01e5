#pragma once
#include "ui/MessageForms.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The bank catalogue's notice window: a black band with an icon and the white
// title "Informacja" above one word-wrapped line of text and "OK". OK, Enter and
// Esc close it.
class TBandInfoForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBandInfoForm(QWidget* parent = nullptr);
    void setup(const QString& caption, const QString& text);
    QLabel* napis1() const { return m_napis1; }
    QPushButton* okButton() const { return m_ok; }

private:
    QLabel* m_napis1;
    QPushButton* m_ok;
};

// Notices of the bank catalogue go through TBandInfoForm; questions and prompts
// stay the shared windows.
class TBandInfoMessenger : public QtMessenger
{
public:
    void showInfo(const QString& caption, const QString& text) override;
};

// Installs a TBandInfoMessenger for the life of the process.
void InstallBandInfoMessenger();
