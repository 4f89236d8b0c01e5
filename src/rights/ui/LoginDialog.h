#pragma once
#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window: three attempts, then it closes unsuccessfully.
class TfLogin : public QDialog
{
    Q_OBJECT
public:
    // login(user, password, *dbError) -> success
    using LoginFn = std::function<bool(const QString&, const QString&, bool*)>;

    explicit TfLogin(QWidget* parent = nullptr);
    void setLoginFunction(LoginFn fn) { m_login = std::move(fn); }
    void setConfigureDatabase(std::function<void()> fn) { m_configure = std::move(fn); }
    // The two default-account hints, shown while the first-login option is on.
    void setHintsVisible(bool on);
    void setPasswordHint(const QString& initialPassword);

    bool Successful() const { return m_success; }
    bool SkipScheduleCheck() const;
    // Failed attempts since the dialog was last shown, not over the life of the object.
    int Failures() const { return m_failures; }

    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLabel* errorLabel() const { return m_error; }

public slots:
    void FormShow();
    void okClick(); // OK
    void KonfigurujClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // While this is empty, each press of OK fails.
    LoginFn m_login;
    // May stay empty; the button then does nothing.
    std::function<void()> m_configure;
    // The widgets are children of the dialog, which deletes them.
    QLineEdit* m_user;
    QLineEdit* m_password;
    QCheckBox* m_skip;
    QLabel* m_error;
    QLabel* m_userHint;
    QLabel* m_passwordHint;
    QPushButton* m_ok;
    QPushButton* m_configureButton;
    int m_failures = 0;
    bool m_success = false;
};
