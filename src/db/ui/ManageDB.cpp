/*
 * Shows the dialog in which the user creates a new database or points to an existing one. The
 * constructor builds two tabs, a quick one with a single button and an advanced one with a form
 * for creating and a form for opening, and connects the buttons to the click handlers. Each
 * showing refills the fields from the remembered connection settings. The handlers leave the work
 * to m_creator, handing it the fields and a pointer to the remembered settings. Success closes the
 * dialog as accepted; after a failure it stays open, and the advanced forms move the focus to the
 * field that m_creator names.
 */
#include "ManageDB.h"
#include "DataBase.h"
#include "InstallationSettings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
// The field has no parent yet; the layout it is put into hands it to the widget that carries that
// layout, which then deletes it. The same holds for buddy and button below.
QLineEdit* field(const QString& name, bool masked = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// QFormLayout makes a label's buddy by itself only when the row holds a single widget. The
// location rows hold a layout with the [...] button, so the buddy is set here, and the & shortcut
// of the label reaches the field.
QLabel* buddy(const QString& text, QWidget* f)
{
    auto* l = new QLabel(text);
    l->setBuddy(f);
    return l;
}

QPushButton* button(const QString& text, const QString& name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    return b;
}
} // namespace

TfManageDB::TfManageDB(TmyDataBase& db, IniFile& ini, ConnectionSettings& remembered, QWidget* parent)
    : QDialog(parent), m_db(db), m_ini(ini), m_remembered(remembered)
{
    setObjectName(QStringLiteral("fManageDB"));
    setWindowTitle(QStringLiteral("Plenmark"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Konfiguracja bazy danych"));
    QFont f = heading->font();
    f.setBold(true);
    // Relative to the font in use, so the heading follows the desktop's setting: 10 points become
    // 13.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    root->addWidget(heading);
    m_tabs = new QTabWidget;
    root->addWidget(m_tabs);

    // quick creation
    auto* quick = new QWidget;
    auto* ql = new QVBoxLayout(quick);
    auto* curCaption = new QLabel(QStringLiteral("Bieżąca lokalizacja bazy danych:"));
    m_current = new QLabel;
    m_current->setObjectName(QStringLiteral("lCurrentLocation"));
    // Lets the user copy the path, which a plain label would not allow.
    m_current->setTextInteractionFlags(Qt::TextSelectableByMouse);
    curCaption->setBuddy(m_current);
    ql->addWidget(curCaption);
    ql->addWidget(m_current);
    auto* quickInfo = new QLabel(QStringLiteral(
        "Przycisk \"Stwórz bazę danych\" zakłada nową bazę danych z ustawieniami domyślnymi w folderze "
        "danych "
        "programu na tym komputerze. Do pracy na jednym stanowisku nie jest potrzebny serwer baz danych. "
        "Taka baza (wbudowana) nie sprawdza hasła: chroni ją tylko dostęp do jej pliku, czyli prawa "
        "konta na tym komputerze. "
        "Jeśli baza ma być wspólna dla kilku stanowisk, użyj zakładki \"Zaawansowane\"."));
    quickInfo->setWordWrap(true);
    ql->addWidget(quickInfo);
    auto* quickCreate = button(QStringLiteral("Stwórz bazę danych"), QStringLiteral("btnCreateQuick"));
    ql->addWidget(quickCreate);
    ql->addStretch();
    // The order of the two addTab calls matters: focusField opens the advanced tab by its index,
    // 1.
    m_tabs->addTab(quick, QStringLiteral("  Szybkie zakładanie bazy   "));

    // advanced
    auto* adv = new QWidget;
    auto* al = new QVBoxLayout(adv);
    auto* crBox =
        new QGroupBox(QStringLiteral(" Stwórz bazę na komputerze, który będzie serwerem baz danych: "));
    auto* crForm = new QFormLayout(crBox);
    crName = field(QStringLiteral("crName"));
    crUser = field(QStringLiteral("crUser"));
    crUser->setToolTip(QStringLiteral("domyślnie:  SYSDBA"));
    crPassword = field(QStringLiteral("crPassword"), true);
    crPassword->setToolTip(QStringLiteral("domyślnie:  ") + ServerAdminDefaultPassword());
    auto* crChoose = button(QStringLiteral("[...]"), QStringLiteral("crNameChoose"));
    auto* crRow = new QHBoxLayout;
    crRow->addWidget(crName);
    crRow->addWidget(crChoose);
    crForm->addRow(buddy(QStringLiteral("&Nazwa i lokalizacja"), crName), crRow);
    crForm->addRow(buddy(QStringLiteral("&Użytkownik"), crUser), crUser);
    crForm->addRow(buddy(QStringLiteral("&Hasło"), crPassword), crPassword);
    m_serverUser = new QLabel;
    m_serverUser->setObjectName(QStringLiteral("lServerUser"));
    m_serverUser->setWordWrap(true);
    // Hidden until there is a note to show; the textChanged handler at the end of the constructor
    // fills it and decides whether it is visible.
    m_serverUser->hide();
    crForm->addRow(m_serverUser);
    auto* crCreate = button(QStringLiteral("Stwórz bazę danych"), QStringLiteral("btnCreateDB"));
    crForm->addRow(crCreate);
    al->addWidget(crBox);

    auto* opBox =
        new QGroupBox(QStringLiteral(" Wskaż istniejącą bazę umieszczoną na serwerze baz danych: "));
    auto* opForm = new QFormLayout(opBox);
    opName = field(QStringLiteral("opName"));
    opUser = field(QStringLiteral("opUser"));
    opPassword = field(QStringLiteral("opPassword"), true);
    auto* opChoose = button(QStringLiteral("[...]"), QStringLiteral("opNameChoose"));
    auto* opRow = new QHBoxLayout;
    opRow->addWidget(opName);
    opRow->addWidget(opChoose);
    // The shortcut letters differ from those of the form above, because both forms are on the same
    // tab: N, U and H there, L, O and A here, Z on the close button. A letter used twice would
    // only move the focus between its fields.
    opForm->addRow(buddy(QStringLiteral("Nazwa i &lokalizacja"), opName), opRow);
    opForm->addRow(buddy(QStringLiteral("Użytk&ownik"), opUser), opUser);
    opForm->addRow(buddy(QStringLiteral("H&asło"), opPassword), opPassword);
    auto* opOpen = button(QStringLiteral("Otwórz istniejącą"), QStringLiteral("btnOpenDB"));
    opForm->addRow(opOpen);
    al->addWidget(opBox);
    auto* advInfo = new QLabel(QStringLiteral(
        "Baza na serwerze: lokalizacja w postaci adres_serwera:/katalog/baza.fdb (np. 192.168.1.10:/var/lib/"
        "firebird/3.0/data/plenmark.fdb). Baza na tym komputerze: sama ścieżka pliku."));
    advInfo->setWordWrap(true);
    al->addWidget(advInfo);
    m_tabs->addTab(adv, QStringLiteral("    Zaawansowane   "));

    auto* close = button(QStringLiteral("&Zamknij"), QStringLiteral("btnClose"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    root->addLayout(bottom);

    connect(quickCreate, &QPushButton::clicked, this, &TfManageDB::CreateQuickClick);
    connect(crCreate, &QPushButton::clicked, this, &TfManageDB::CreateDBClick);
    connect(opOpen, &QPushButton::clicked, this, &TfManageDB::OpenDBClick);
    connect(crChoose, &QPushButton::clicked, this, &TfManageDB::crNameChooseClick);
    connect(opChoose, &QPushButton::clicked, this, &TfManageDB::opNameChooseClick);
    // Closing this way gives the caller Rejected; Accepted comes only from a create or open that
    // succeeded.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // textChanged also fires when the program sets the text, so the note follows the default
    // location and a file picked in the dialog as well as typing. An empty note hides the label,
    // so that it takes no room in the form.
    connect(crName, &QLineEdit::textChanged, this, [this](const QString& location) {
        const QString note = TDatabaseCreator::ServerUserNote(location);
        m_serverUser->setText(note);
        m_serverUser->setVisible(!note.isEmpty());
    });
}

void TfManageDB::showEvent(QShowEvent* e)
{
    // The fields are filled here and not in the constructor, so a dialog shown again starts from
    // the settings as they are then, and unsaved typing is dropped.
    QDialog::showEvent(e);
    FormShow();
}

void TfManageDB::FormShow()
{
    // Clearing first makes the test at the end hold, so each showing offers the default location
    // for a new database and not the one typed last time.
    crName->clear();
    // the office's user given for a server is offered, not SYSDBA
    const ConnectionSettings offered = TDatabaseCreator::OfferedCreationUser(m_remembered);
    crUser->setText(offered.user);
    crPassword->setText(offered.password);
    // The form for opening starts from the connection remembered now, so correcting one part of it
    // does not mean typing the rest again.
    opName->setText(m_remembered.location);
    opUser->setText(m_remembered.user);
    opPassword->setText(m_remembered.password);
    m_current->setText(m_remembered.location.isEmpty() ? QStringLiteral("<brak>") : m_remembered.location);
    if (crName->text().isEmpty())
        crName->setText(TDatabaseCreator::DefaultCreateLocation());
}

// Shared by both advanced forms, each of which passes its own three fields. With
// TManageField::None there is no target, and neither the tab nor the focus changes.
void TfManageDB::focusField(TManageField f, QLineEdit* location, QLineEdit* user, QLineEdit* password)
{
    QLineEdit* target = f == TManageField::Location   ? location
                        : f == TManageField::User     ? user
                        : f == TManageField::Password ? password
                                                      : nullptr;
    if (target) {
        // The tab is switched first, so that the field is on the visible page when it gets the
        // focus.
        m_tabs->setCurrentIndex(1);
        target->setFocus();
    }
}

void TfManageDB::CreateDBClick()
{
    // Stays None unless AdvancedCreate names a field, so a failure that is tied to no field leaves
    // the focus alone.
    TManageField focus = TManageField::None;
    if (m_creator.AdvancedCreate(m_db, m_ini, &m_remembered, crName->text(), crUser->text(),
                                 crPassword->text(), &focus))
        accept();
    else
        focusField(focus, crName, crUser, crPassword);
}

void TfManageDB::CreateQuickClick()
{
    QString location;
    // This tab has no input fields, so after a failure there is nothing to focus and the dialog
    // just stays open.
    if (m_creator.QuickCreate(m_db, m_ini, &m_remembered, &location))
        accept();
}

void TfManageDB::OpenDBClick()
{
    TManageField focus = TManageField::None;
    if (m_creator.OpenExisting(m_db, m_ini, &m_remembered, opName->text(), opUser->text(), opPassword->text(),
                               &focus))
        accept();
    else
        focusField(focus, opName, opUser, opPassword);
}

void TfManageDB::crNameChooseClick()
{
    const QString start =
        crName->text().isEmpty() ? TDatabaseCreator::DefaultCreateLocation() : crName->text();
    // Creates the folder beforehand so that the file dialog can open in it; the folder remains
    // even if the user cancels.
    QDir().mkpath(QFileInfo(start).absolutePath());
    QFileDialog dlg(this, QStringLiteral("Wskaż lokalizację pliku bazy danych"), start,
                    QStringLiteral("Bazy danych (*.fdb);;Wszystkie pliki (*)"));
    // Save mode accepts the name of a file that does not exist yet. With the default suffix, a
    // typed "biuro" comes back as "biuro.fdb".
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("fdb"));
    dlg.selectFile(start);
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        crName->setText(dlg.selectedFiles().constFirst());
}

void TfManageDB::opNameChooseClick()
{
    QFileDialog dlg(this, QStringLiteral("Wskaż plik bazy danych"), opName->text(),
                    QStringLiteral("Bazy danych (*.fdb);;Wszystkie pliki (*)"));
    // Unlike the choice for a new database, only a file that already exists can be picked here.
    // Cancelling leaves the field as it was.
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        opName->setText(dlg.selectedFiles().constFirst());
}
