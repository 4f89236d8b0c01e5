#pragma once
// "O programie": the version, the credits, the maker's addresses and the support address.
#include <QDialog>

class QLabel;

class TfAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfAbout(QWidget* parent = nullptr);
    // The version text ([VERSION] main) and the support address (option Email).
    void Prepare(const QString& version, const QString& email);
    QLabel* versionLabel() const { return m_version; }
    QLabel* emailLabel() const { return m_email; }

private:
    QLabel* m_version;
    QLabel* m_email;
};
