/*
 * Lets the user edit one product's backup schedule and passes it to the schedule functions, which
 * do the reading, installing and removing. The fields start from the constructor's arguments, are
 * overwritten by the schedule saved under m_code if there is one, and are collected again by
 * schedule() on saving. The password travels beside the TSchedule, not in it. The state label
 * holds the standing situation, while ShowInfo reports the result of a single click.
 */
#include "uHarmonogram.h"

#include "ArchiwizacjaLogic.h"
#include "Messenger.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

// The order matters: widgets first, then connections, then the saved schedule, so that
// showSchedule() finds its fields in place and the frequency handler already reacts to it.
TfHarmonogram::TfHarmonogram(const QString& code, const QString& location, const QString& user,
                             const QString& password, const QString& scriptFolder,
                             const TSystemctl& systemctl, QWidget* parent)
    : QDialog(parent), m_code(code), m_scriptFolder(scriptFolder), m_systemctl(systemctl)
{
    setObjectName(QStringLiteral("TfHarmonogram"));
    setWindowTitle(QStringLiteral("Harmonogram"));

    m_location = new QLineEdit(location, this);
    m_location->setObjectName(QStringLiteral("editLocation"));
    m_location->setToolTip(
        QStringLiteral("Pełna ścieżka bazy danych (rozszerzenie .fdb) lub serwer:ścieżka"));
    m_user = new QLineEdit(user, this);
    m_user->setObjectName(QStringLiteral("editUser"));
    m_password = new QLineEdit(password, this);
    m_password->setObjectName(QStringLiteral("editPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("editFolder"));
    m_folder->setToolTip(QStringLiteral("Folder, w którym zapisywane są kopie z datą w nazwie"));
    auto* browse = new QPushButton(QStringLiteral("[...]"), this);
    browse->setObjectName(QStringLiteral("SBFolder"));
    browse->setAccessibleName(QStringLiteral("Wskaż folder kopii"));
    browse->setFixedWidth(40);
    m_base = new QLineEdit(BaseNameOf(location), this);
    m_base->setObjectName(QStringLiteral("editBase"));
    m_base->setToolTip(QStringLiteral("Kopie otrzymują nazwy <nazwa>-RRRRMMDD-GGMM.fbk"));
    m_frequency = new QComboBox(this);
    m_frequency->setObjectName(QStringLiteral("cbFrequency"));
    // Row order counts: index 1 means weekly in schedule(), in showSchedule() and in the handler
    // that enables the weekday.
    m_frequency->addItems({QStringLiteral("codziennie"), QStringLiteral("co tydzień")});
    m_weekday = new QComboBox(this);
    m_weekday->setObjectName(QStringLiteral("cbWeekday"));
    // Monday must stay first, because the weekday number is the row plus 1.
    m_weekday->addItems({QStringLiteral("poniedziałek"), QStringLiteral("wtorek"), QStringLiteral("środa"),
                         QStringLiteral("czwartek"), QStringLiteral("piątek"), QStringLiteral("sobota"),
                         QStringLiteral("niedziela")});
    // Matches the initial "codziennie"; the handler that does this later is not connected yet.
    m_weekday->setEnabled(false);
    m_time = new QTimeEdit(QTime(2, 0), this);
    m_time->setObjectName(QStringLiteral("editTime"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_keep = new QSpinBox(this);
    m_keep->setObjectName(QStringLiteral("editKeep"));
    m_keep->setRange(1, 999);
    m_keep->setValue(7);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("labState"));
    m_state->setWordWrap(true);
    m_cronLabel = new QLabel(QStringLiteral("Wiersz dla crontab (crontab -e):"), this);
    m_cronLine = new QLineEdit(this);
    m_cronLine->setObjectName(QStringLiteral("editCronLine"));
    m_cronLine->setReadOnly(true);
    m_cronLabel->setBuddy(m_cronLine);

    auto* grid = new QGridLayout;
    int row = 0;
    // Fills the next grid row and moves on; row is captured by reference, so the order of the
    // calls is the order on screen.
    auto add = [&](const QString& text, QWidget* w, QWidget* extra = nullptr) {
        auto* label = new QLabel(text, this);
        label->setBuddy(w);
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    add(QStringLiteral("Ścieżka do bazy danych"), m_location);
    add(QStringLiteral("Użytkownik"), m_user);
    add(QStringLiteral("Hasło"), m_password);
    add(QStringLiteral("Folder kopii"), m_folder, browse);
    add(QStringLiteral("Nazwa kopii"), m_base);
    auto* when = new QWidget(this);
    auto* whenLayout = new QHBoxLayout(when);
    whenLayout->setContentsMargins(0, 0, 0, 0);
    whenLayout->addWidget(m_frequency);
    whenLayout->addWidget(m_weekday);
    auto* timeLabel = new QLabel(QStringLiteral("o godzinie"), when);
    timeLabel->setBuddy(m_time);
    whenLayout->addWidget(timeLabel);
    whenLayout->addWidget(m_time);
    whenLayout->addStretch();
    add(QStringLiteral("Kopia"), when);
    add(QStringLiteral("Liczba przechowywanych kopii"), m_keep);
    grid->setColumnStretch(1, 1);

    auto* save = new QPushButton(QStringLiteral("Zapisz harmonogram"), this);
    save->setObjectName(QStringLiteral("SBZapisz"));
    auto* remove = new QPushButton(QStringLiteral("Usuń harmonogram"), this);
    remove->setObjectName(QStringLiteral("SBUsun"));
    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setObjectName(QStringLiteral("BitBtnZamknij"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);

    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addWidget(m_state);
    main->addWidget(m_cronLabel);
    main->addWidget(m_cronLine);
    main->addLayout(buttons);
    // The height is taken while the crontab row still counts in the layout; it may be hidden
    // further down.
    resize(640, sizeHint().height());

    connect(m_frequency, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_weekday->setEnabled(i == 1); });
    connect(save, &QPushButton::clicked, this, &TfHarmonogram::saveClick);
    connect(remove, &QPushButton::clicked, this, &TfHarmonogram::removeClick);
    connect(browse, &QPushButton::clicked, this, &TfHarmonogram::folderClick);
    // Closing stores nothing: edits not saved with the save button are dropped.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    TSchedule saved;
    if (ReadSchedule(m_code, &saved)) {
        showSchedule(saved);
        m_state->setText(QStringLiteral("Zapisany harmonogram: ") + ScheduleDescription(saved) + u'.');
    } else {
        m_state->setText(QStringLiteral("Brak harmonogramu kopii."));
    }
    if (!m_systemctl.available()) {
        m_state->setText(m_state->text() +
                         QStringLiteral(" Menedżer usług użytkownika (systemctl --user) jest niedostępny: "
                                        "po zapisaniu harmonogramu dodaj do crontab podany wiersz."));
        // With the service manager out of reach, a schedule saved earlier gets its crontab line on
        // opening, without another save.
        if (ReadSchedule(m_code, &saved))
            showCronLine(CronLine(saved, m_scriptFolder));
    }
    // Nothing was put in above, so this hides the label and field, which would otherwise appear
    // empty.
    if (m_cronLine->text().isEmpty())
        showCronLine(QString());
}

// Copies a stored schedule into the fields, forcing day and time into the range the widgets
// accept. The password field keeps what the constructor put there.
void TfHarmonogram::showSchedule(const TSchedule& s)
{
    m_location->setText(s.location);
    m_user->setText(s.user);
    m_folder->setText(s.folder);
    m_base->setText(s.base);
    m_frequency->setCurrentIndex(s.weekly ? 1 : 0);
    // Days 1 to 7 become rows 0 to 6: 3 gives row 2, "środa", and a stray 9 is first cut to 7,
    // "niedziela".
    m_weekday->setCurrentIndex(qBound(1, s.weekday, 7) - 1);
    // An hour of 24 would make the QTime invalid; here it becomes 23.
    m_time->setTime(QTime(qBound(0, s.hour, 23), qBound(0, s.minute, 59)));
    m_keep->setValue(s.keep);
}

// Label and field appear together, and only when there is a line to copy; an empty string hides
// both.
void TfHarmonogram::showCronLine(const QString& line)
{
    m_cronLine->setText(line);
    m_cronLabel->setVisible(!line.isEmpty());
    m_cronLine->setVisible(!line.isEmpty());
}

// The reverse of showSchedule(): "co tydzień", "środa", 02:00 gives weekly true, weekday 3, hour
// 2, minute 0. A daily schedule still carries the weekday of the disabled box.
TSchedule TfHarmonogram::schedule() const
{
    TSchedule s;
    s.code = m_code;
    s.location = m_location->text();
    s.user = m_user->text();
    s.folder = m_folder->text();
    s.base = m_base->text();
    s.weekly = m_frequency->currentIndex() == 1;
    s.weekday = m_weekday->currentIndex() + 1;
    s.hour = m_time->time().hour();
    s.minute = m_time->time().minute();
    s.keep = m_keep->value();
    return s;
}

QString TfHarmonogram::password() const
{
    return m_password->text();
}

// Takes the fields as they are now, without checking them here. The crontab row follows the
// outcome even on failure, so an old line does not linger.
void TfHarmonogram::saveClick()
{
    const TScheduleOutcome out = InstallSchedule(schedule(), password(), m_scriptFolder, m_systemctl);
    showCronLine(out.cronLine);
    // After a failure the label keeps its earlier text, and only the message tells of the error.
    if (out.ok)
        m_state->setText(QStringLiteral("Zapisany harmonogram: ") + ScheduleDescription(schedule()) + u'.');
    ShowInfo(out.ok ? QStringLiteral("Informacja") : QStringLiteral("Błąd"), out.message);
}

// Removal goes by m_code alone, so unsaved edits do not affect it. The fields keep their contents
// and can be saved again.
void TfHarmonogram::removeClick()
{
    const TScheduleOutcome out = RemoveSchedule(m_code, m_systemctl);
    if (out.ok) {
        showCronLine(QString());
        m_state->setText(QStringLiteral("Brak harmonogramu kopii."));
    }
    ShowInfo(out.ok ? QStringLiteral("Informacja") : QStringLiteral("Błąd"), out.message);
}

void TfHarmonogram::folderClick()
{
    const QString d =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Wskaż folder kopii"), m_folder->text());
    // A cancelled dialog returns an empty string, which must not wipe the folder already entered.
    if (!d.isEmpty())
        m_folder->setText(d);
}
