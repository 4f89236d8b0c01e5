#pragma once
#include "Harmonogram.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimeEdit;

// "Harmonogram": backups of the product's database on a schedule, made by the
// user's service manager (a systemd timer), or by cron where that is not reachable.
class TfHarmonogram : public QDialog
{
    Q_OBJECT
public:
    // location/user/password: the backup fields of the main window, as a start.
    TfHarmonogram(const QString& code, const QString& location, const QString& user, const QString& password,
                  const QString& scriptFolder, const TSystemctl& systemctl, QWidget* parent = nullptr);

    TSchedule schedule() const;
    QString password() const;
    QLineEdit* cronLineField() const { return m_cronLine; }

public slots:
    void saveClick();
    void removeClick();
    void folderClick();

private:
    void showSchedule(const TSchedule& s);
    void showCronLine(const QString& line);

    QString m_code;
    QString m_scriptFolder;
    TSystemctl m_systemctl;
    QLineEdit* m_location;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_folder;
    QLineEdit* m_base;
    QComboBox* m_frequency;
    QComboBox* m_weekday;
    QTimeEdit* m_time;
    QSpinBox* m_keep;
    QLabel* m_state;
    QLabel* m_cronLabel;
    QLineEdit* m_cronLine;
};
