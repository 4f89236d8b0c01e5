#include "LoginDialog.h"
#include "ErrorLog.h"
#include "UserRightsFactory.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfLogin::TfLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fLogin"));
    setWindowTitle(QStringLiteral("Plenmark"));
    auto* heading = new QLabel(QStringLiteral("Zaloguj się ..."), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);

    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("eLogin"));
    m_user->setMaxLength(TUserRightsFactory::kMaxPasswordLength);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("eHaslo"));
    m_password->setMaxLength(TUserRightsFactory::kMaxPasswordLength);
    m_password->setEchoMode(QLineEdit::Password);
    auto* userLabel = new QLabel(QStringLiteral("&Użytkownik"), this);
    userLabel->setBuddy(m_user);
    auto* passwordLabel = new QLabel(QStringLiteral("&Hasło"), this);
    passwordLabel->setBuddy(m_password);
    m_userHint = new QLabel(QStringLiteral("domyślnie: admin"), this);
    m_userHint->setObjectName(QStringLiteral("lHintUser"));
    m_passwordHint = new QLabel(this);
    m_passwordHint->setObjectName(QStringLiteral("lHintPassword"));
    m_skip = new QCheckBox(QStringLiteral("Pomiń sprawdzanie terminarza"), this);
    m_skip->setObjectName(QStringLiteral("cbPomin"));
    m_error = new QLabel(QStringLiteral("Nie poprawny login lub hasło"), this);
    m_error->setObjectName(QStringLiteral("lBlad"));
    m_error->setStyleSheet(QStringLiteral("color: #b00000"));
    m_error->hide();
    m_configureButton = new QPushButton(QStringLiteral("Konfiguruj bazę"), this);
    m_configureButton->setObjectName(QStringLiteral("bKonfiguruj"));
    m_configureButton->setAutoDefault(false);
    m_ok = new QPushButton(QStringLiteral("    &OK       "), this);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    m_ok->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(m_user, 0, 1);
    grid->addWidget(m_userHint, 0, 2);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(m_passwordHint, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_configureButton);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    auto* l = new QVBoxLayout(this);
    l->addWidget(heading);
    l->addLayout(grid);
    l->addWidget(m_skip);
    l->addWidget(m_error);
    l->addLayout(buttons);
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_skip);
    setTabOrder(m_skip, m_ok);
    setTabOrder(m_ok, m_configureButton);

    connect(m_ok, &QPushButton::clicked, this, &TfLogin::okClick);
    connect(m_configureButton, &QPushButton::clicked, this, &TfLogin::KonfigurujClick);
    // Enter in either field reaches the default button "OK" through the dialog.
    m_user->installEventFilter(this);
    m_password->installEventFilter(this);
}

void TfLogin::setHintsVisible(bool on)
{
    m_userHint->setVisible(on);
    m_passwordHint->setVisible(on);
}

void TfLogin::setPasswordHint(const QString& initialPassword)
{
    m_passwordHint->setText(QStringLiteral("domyślnie: ") + initialPassword);
}

bool TfLogin::SkipScheduleCheck() const
{
    return m_skip->isChecked();
}

void TfLogin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

// Runs at each showing through showEvent, so a dialog used twice starts again with three attempts.
// The skip box is not touched and keeps its state.
void TfLogin::FormShow()
{
    m_user->clear();
    m_password->clear();
    m_error->hide();
    m_failures = 0;
    m_success = false;
    m_user->setFocus();
}

// Sees the keys of both fields before they do. Escape is consumed here; another key hides the old
// error and goes on to the field, so the message disappears as soon as the user types again.
bool TfLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Escape) {
            if (watched == m_user) {
                m_success = false;
                reject(); // the caller ends the program
            }
            return true; // Escape elsewhere does not close the window
        }
        m_error->hide();
    }
    return QDialog::eventFilter(watched, event);
}

// Receives keys that the focused control did not use. QDialog rejects on Escape, so with the focus
// on the check box or a button the key has to be dropped before the base class sees it. Enter must
// still go through, since the base class turns it into a press of OK.
void TfLogin::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        return; // only the user field ends the program
    QDialog::keyPressEvent(e);
}

void TfLogin::okClick()
{
    const QString user = m_user->text();
    const QString password = m_password->text();
    bool ok = false;
    if (!user.isEmpty() && !password.isEmpty() && m_login) {
        bool dbError = false;
        try {
            ok = m_login(user, password, &dbError);
        } catch (const std::exception& ex) {
            ReportError(QString::fromUtf8(ex.what()), 222);
            ok = false;
        }
    }
    if (ok) {
        m_success = true;
        accept();
        return;
    }
    m_error->show();
    m_password->clear();
    ++m_failures;
    m_user->selectAll();
    m_user->setFocus();
    if (m_failures >= 3) {
        m_success = false;
        reject();
    }
}

void TfLogin::KonfigurujClick()
{
    if (m_configure)
        m_configure();
}
