/*
 * Builds the backup and restore window and runs its commands. The first show triggers a one-time
 * setup that settles the product and fills in its connection data. A command copies or reads the
 * fields, has them checked, and only then starts a script or the copy check; a refusal becomes a
 * message and puts the focus on the field at fault. The script folder and the work folder are
 * shared by the backup, the restore and the copy check. The two scripts are started and left to
 * run, while the copy check comes back later through a signal that releases its button. File
 * dialogs write their choice into the fields, and a change of archive also recalculates the
 * restore target.
 */
#include "uArchiwizacja.h"
#include "BackupCheck.h"
#include "DialogFolder.h"
#include "uHarmonogram.h"
#include "uSelectSoft.h"

#include "Messenger.h"
#include "platform/OwnFolder.h"
#include "ui/AccessibleNames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// Ends in a colon and a space because FormShow appends the product's title to the label that shows
// it.
const QString kTitle = QStringLiteral("Archiwizacja bazy danych: ");
const QString kUserHint = QStringLiteral("Nazwa użytkownika bazy dancyh");
const QString kPwdHint = QStringLiteral("Hasło dostępu do bazy danych");
const QString kDbFilter = QStringLiteral("Pliki bazy danych (*.fdb)");
const QString kBakFilter = QStringLiteral("Pliki archiwum (*.fbk)");

// The edit belongs to parent, here one of the two group boxes, which also deletes it. addRow takes
// the label's parent from the edit, so the right group has to be passed here.
QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& hint, bool masked = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setToolTip(hint);
    // Masking changes only what is drawn; text() still returns the typed characters, which the
    // click handlers read.
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// Every browse button shows the same caption, so the accessible name is what lets a screen reader
// tell them apart.
QPushButton* makeBrowse(QWidget* parent, const char* name, const QString& accessible)
{
    auto* b = new QPushButton(QStringLiteral("[...]"), parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(accessible);
    b->setFixedWidth(40);
    return b;
}

// One "label: field [extra]" row of a group; the label names the field, a note
// beside it ("domyślnie: ...") describes it.
void addRow(QGridLayout* g, int row, const QString& text, QLineEdit* edit, QWidget* extra)
{
    auto* label = new QLabel(text, edit->parentWidget());
    NameByLabel(label, edit);
    g->addWidget(label, row, 0);
    g->addWidget(edit, row, 1);
    if (extra) {
        // extra is either a note or a browse button. The cast gives null for a button, so only a
        // note becomes the field's description. simplified() reduces the double space used for
        // layout: "domyślnie:  SYSDBA" is read as "domyślnie: SYSDBA".
        if (auto* note = qobject_cast<QLabel*>(extra))
            edit->setAccessibleDescription(note->text().simplified());
        g->addWidget(extra, row, 2);
    }
}

// One list element is one line of the help panel, and an empty string is a blank line; the
// constructor joins them with line feeds. The default user and password are repeated in the notes
// beside the fields of both groups, so a change of defaults has to be made in all three places.
QStringList helpLines()
{
    return {
        QStringLiteral("Ważne:"),
        QString(),
        QStringLiteral("Proces odtwarzania polega na utworzeniu nowej "),
        QStringLiteral("bazy danych ze wskazanego archiwum pod tą "),
        QStringLiteral("samą nazwą co nazwa archiwum lecz z "),
        QStringLiteral("rozszerzeniem .fdb"),
        QString(),
        QStringLiteral("Kolejnym krokiem będzie ponowne uruchomienie "),
        QStringLiteral("programu głównego i podłączenie nowej bazy "),
        QStringLiteral("(wskazanie nowoutworzonej bazy)."),
        QString(),
        QStringLiteral("- Domyślny użytkownik: SYSDBA"),
        QStringLiteral("- Domyślne hasło: quernpike"),
        QStringLiteral("- Nazwa archiwum musi posiadać rozszerzenie .fbk"),
        QStringLiteral("- Baza danych musi posiadać rozszerzenie .fdb"),
        QStringLiteral("- Ścieżka do bazy danych musi być w formacie:"),
        QString(),
        // the server's path as a Linux server writes it
        QStringLiteral("      NAZWA_SERWERA:/dane/baza.fdb"),
        QStringLiteral("  lub"),
        QStringLiteral("      IP_SERWERA:/dane/baza.fdb"),
    };
}
} // namespace

// The work folder is computed from m_scriptFolder, which is valid only because the header declares
// m_scriptFolder first: members are initialised in declaration order. The product argument is
// merely stored here; FormShow evaluates it, because it may need to open a dialog over the visible
// window.
TfArchiwizacja::TfArchiwizacja(const QString& productArgument, QWidget* parent)
    : QWidget(parent), m_argument(productArgument), m_scriptFolder(QCoreApplication::applicationDirPath()),
      m_workFolder(WritableProgramFolder(m_scriptFolder, QStringLiteral("archiwizacja"), {}))
{
    setObjectName(QStringLiteral("TfArchiwizacja"));
    setWindowTitle(QStringLiteral("Archiwizacja bazy danych Firebird"));

    // Title band
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("Panel1"));
    // A plain child widget does not paint its own background by default; without this the Window
    // colour set below would not show.
    band->setAutoFillBackground(true);
    QPalette bp = band->palette();
    bp.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x5f));
    band->setPalette(bp);
    auto* icon = new QLabel(band);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    m_labTitle = new QLabel(kTitle, band);
    m_labTitle->setObjectName(QStringLiteral("labTitle"));
    QFont tf = m_labTitle->font();
    tf.setBold(true);
    // Scaled from the system font, not set to a fixed size: 10 pt becomes 14 pt.
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    m_labTitle->setFont(tf);
    QPalette tp = m_labTitle->palette();
    tp.setColor(QPalette::WindowText, Qt::white);
    m_labTitle->setPalette(tp);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->addWidget(icon);
    // The stretch gives the title all the width the icon leaves, which it needs once the product's
    // title is appended.
    bandLayout->addWidget(m_labTitle, 1);

    // Backup group
    auto* g1 = new QGroupBox(QStringLiteral(" Tworzenie kopii bezpieczeńswa: "), this);
    g1->setObjectName(QStringLiteral("GroupBox1"));
    // Fields and groups ending in 1 belong to the backup, those ending in 2 to the restore. The
    // object names match the member names without the "m_" prefix.
    m_editDBUrl1 = makeEdit(
        g1, "editDBUrl1",
        QStringLiteral("Ścieżka i nazwa pliku bazy danych (rozszerzenie .fdb). Format: patrz opis obok"));
    m_editDBUser1 = makeEdit(g1, "editDBUser1", kUserHint);
    m_editDBPwd1 = makeEdit(g1, "editDBPwd1", kPwdHint, true);
    m_editDBBakDir1 =
        makeEdit(g1, "editDBBakDir1",
                 QStringLiteral("Wskaż lokalizację i nazwę pliku, pod którą zostanie umieszczone "
                                "archiwum (rozszerzenie .fbk)"));
    auto* openSlowniki1 =
        makeBrowse(g1, "OpenSlowniki1", QStringLiteral("Wskaż lokalizację pliku bazy danych"));
    auto* speedButton1 = makeBrowse(g1, "SpeedButton1", QStringLiteral("Wskaż lokalizację pliku archiwum"));
    auto* sbArchiwizacja = new QPushButton(QStringLiteral(" Stwórz archiwum         "), g1);
    sbArchiwizacja->setObjectName(QStringLiteral("SBArchiwizacja"));
    sbArchiwizacja->setToolTip(QStringLiteral("Stwórz nowe archiwum bazy danych we wskazanym katalogu"));
    auto* sbHarmonogram = new QPushButton(QStringLiteral(" Harmonogram "), g1);
    sbHarmonogram->setObjectName(QStringLiteral("SBHarmonogram"));
    sbHarmonogram->setToolTip(QStringLiteral("Kopie bazy danych wykonywane codziennie lub co tydzień"));
    auto* gl1 = new QGridLayout(g1);
    addRow(gl1, 0, QStringLiteral("Ścieżka do bazy danych"), m_editDBUrl1, openSlowniki1);
    addRow(gl1, 1, QStringLiteral("Użytkownik"), m_editDBUser1,
           new QLabel(QStringLiteral("domyślnie:  SYSDBA"), g1));
    addRow(gl1, 2, QStringLiteral("Hasło"), m_editDBPwd1,
           new QLabel(QStringLiteral("domyślnie:  quernpike"), g1));
    addRow(gl1, 3, QStringLiteral("Położenie i nazwa archiwum"), m_editDBBakDir1, speedButton1);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(sbHarmonogram);
    row1->addStretch();
    row1->addWidget(sbArchiwizacja);
    // Row 4, column 1 puts the buttons under the edits. The row layout was created without a
    // parent; addLayout hands it to the grid.
    gl1->addLayout(row1, 4, 1);
    // Only the column of edits takes spare width, so long paths get the room while labels and
    // buttons keep their size.
    gl1->setColumnStretch(1, 1);

    // Restore group
    auto* g2 = new QGroupBox(QStringLiteral(" Odtwarzanie bazy danych z archiwum: "), this);
    g2->setObjectName(QStringLiteral("GroupBox2"));
    m_editDBBakDir2 = makeEdit(
        g2, "editDBBakDir2", QStringLiteral("Wskaż lokalizację i nazwę pliku archiwum (rozszerzenie .fbk)"));
    m_editDBUser2 = makeEdit(g2, "editDBUser2", kUserHint);
    m_editDBPwd2 = makeEdit(g2, "editDBPwd2", kPwdHint, true);
    m_editDBUrl2 =
        makeEdit(g2, "editDBUrl2",
                 QStringLiteral("Ścieżka i nazwa pliku bazy danych, pod którą zostanie utworzona nowa "
                                "baza (rozszerzenie .fdb). Format: patrz opis obok"));
    auto* speedButton4 = makeBrowse(g2, "SpeedButton4", QStringLiteral("Wskaż lokalizację pliku archiwum"));
    auto* speedButton7 =
        makeBrowse(g2, "SpeedButton7", QStringLiteral("Wskaż lokalizację pliku bazy danych"));
    auto* speedButton2 = new QPushButton(QStringLiteral(" Przywróć z archiwum  "), g2);
    speedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    speedButton2->setToolTip(
        QStringLiteral("Odtwórz dane ze znalezionego archiwum. Dotychczasowe dane zostaną usunięte"));
    // Kept as a member, unlike the other buttons, because it is disabled while a check runs and
    // enabled again when the check ends.
    m_sbSprawdz = new QPushButton(QStringLiteral(" Sprawdź kopię "), g2);
    m_sbSprawdz->setObjectName(QStringLiteral("SBSprawdzKopie"));
    m_sbSprawdz->setToolTip(QStringLiteral(
        "Odtwórz archiwum do bazy tymczasowej i porównaj liczby wierszy z zapisanymi przy tworzeniu kopii"));
    auto* gl2 = new QGridLayout(g2);
    addRow(gl2, 0, QStringLiteral("Położenie i nazwa archiwum"), m_editDBBakDir2, speedButton4);
    addRow(gl2, 1, QStringLiteral("Użytkownik"), m_editDBUser2,
           new QLabel(QStringLiteral("domyślnie:  SYSDBA"), g2));
    addRow(gl2, 2, QStringLiteral("Hasło"), m_editDBPwd2,
           new QLabel(QStringLiteral("domyślnie:  quernpike"), g2));
    addRow(gl2, 3, QStringLiteral("Ścieżka do bazy danych"), m_editDBUrl2, speedButton7);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(m_sbSprawdz);
    row2->addStretch();
    row2->addWidget(speedButton2);
    gl2->addLayout(row2, 4, 1);
    gl2->setColumnStretch(1, 1);

    // Help panel
    m_help = new QPlainTextEdit(this);
    m_help->setObjectName(QStringLiteral("Memo1"));
    m_help->setReadOnly(true);
    m_help->setPlainText(helpLines().join(u'\n'));
    m_help->setAccessibleName(QStringLiteral("Ważne"));
    QPalette hp = m_help->palette();
    // A text view paints its background with Base, not with Window as the title band does.
    hp.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
    hp.setColor(QPalette::Text, Qt::white);
    m_help->setPalette(hp);
    m_help->setFixedWidth(330);

    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setObjectName(QStringLiteral("BitBtnZamknij"));

    auto* groups = new QVBoxLayout;
    groups->addWidget(g1);
    groups->addWidget(g2);
    auto* middle = new QHBoxLayout;
    middle->addLayout(groups, 1);
    middle->addWidget(m_help);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    auto* main = new QVBoxLayout(this);
    // No side margins here, so that the coloured band reaches the window's edges; the body layout
    // puts the 8 pixels back for everything below it.
    main->setContentsMargins(0, 0, 0, 8);
    main->addWidget(band);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addLayout(middle, 1);
    body->addLayout(bottom);
    main->addLayout(body, 1);

    // By default Tab follows the order of creation, which here would visit a group's edits before
    // its buttons. Each call places its second widget directly after its first, so every pair
    // starts where the previous one ended; a new widget has to be inserted into this chain by
    // splitting a pair.
    setTabOrder(m_editDBUrl1, openSlowniki1);
    setTabOrder(openSlowniki1, m_editDBUser1);
    setTabOrder(m_editDBUser1, m_editDBPwd1);
    setTabOrder(m_editDBPwd1, m_editDBBakDir1);
    setTabOrder(m_editDBBakDir1, speedButton1);
    setTabOrder(speedButton1, sbHarmonogram);
    setTabOrder(sbHarmonogram, sbArchiwizacja);
    setTabOrder(sbArchiwizacja, m_editDBBakDir2);
    setTabOrder(m_editDBBakDir2, speedButton4);
    setTabOrder(speedButton4, m_editDBUser2);
    setTabOrder(m_editDBUser2, m_editDBPwd2);
    setTabOrder(m_editDBPwd2, m_editDBUrl2);
    setTabOrder(m_editDBUrl2, speedButton7);
    setTabOrder(speedButton7, m_sbSprawdz);
    setTabOrder(m_sbSprawdz, speedButton2);
    setTabOrder(speedButton2, close);

    connect(sbArchiwizacja, &QPushButton::clicked, this, &TfArchiwizacja::SBArchiwizacjaClick);
    connect(speedButton2, &QPushButton::clicked, this, &TfArchiwizacja::restoreClick);
    connect(openSlowniki1, &QPushButton::clicked, this, &TfArchiwizacja::chooseBackupDatabaseClick);
    connect(speedButton1, &QPushButton::clicked, this, &TfArchiwizacja::chooseBackupFileClick);
    connect(speedButton4, &QPushButton::clicked, this, &TfArchiwizacja::chooseRestoreFileClick);
    connect(speedButton7, &QPushButton::clicked, this, &TfArchiwizacja::chooseRestoreDatabaseClick);
    connect(sbHarmonogram, &QPushButton::clicked, this, &TfArchiwizacja::HarmonogramClick);
    connect(m_sbSprawdz, &QPushButton::clicked, this, &TfArchiwizacja::SprawdzKopieClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Leaving the archive field has to update the restore target. The filter lets this window see
    // the field's focus events without a subclass of QLineEdit.
    m_editDBBakDir2->installEventFilter(this);
    // the designed size, or more where the captions of this system's fonts need it
    setFixedSize(sizeHint().expandedTo(QSize(873, 469)));

    // The window owns the checker, so both live equally long and one object serves every check.
    m_check = new TBackupCheck(this);
    // Undoes what SprawdzKopieClick set after a successful start. The button and the cursor are
    // restored before the message is shown, and checkFinished comes last, so its receivers find
    // the window ready for another check. Passing this window as context drops the connection when
    // the window is destroyed.
    connect(m_check, &TBackupCheck::finished, this, [this](bool good, const QString& message) {
        m_sbSprawdz->setEnabled(true);
        unsetCursor();
        ShowInfo(good ? QStringLiteral("Informacja") : QStringLiteral("Błąd"), message);
        emit checkFinished(good, message);
    });
}

// Translates the field named in a refusal into its widget. None gives a null pointer, which refuse
// relies on to leave the focus alone. There is no default branch, so a compiler that warns about
// unhandled enumerators can point out a new one.
QLineEdit* TfArchiwizacja::field(TField f) const
{
    switch (f) {
    case TField::DBUrl1:
        return m_editDBUrl1;
    case TField::DBUser1:
        return m_editDBUser1;
    case TField::DBPwd1:
        return m_editDBPwd1;
    case TField::DBBakDir1:
        return m_editDBBakDir1;
    case TField::DBBakDir2:
        return m_editDBBakDir2;
    case TField::DBUser2:
        return m_editDBUser2;
    case TField::DBPwd2:
        return m_editDBPwd2;
    case TField::DBUrl2:
        return m_editDBUrl2;
    case TField::None:
        break;
    }
    return nullptr;
}

void TfArchiwizacja::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events also arrive when a hidden window is shown again, hence the flag. It is cleared
    // in FormShow and not here, so two shows in quick succession may queue two calls; FormShow
    // lets the second one fall through.
    if (m_firstShow)
        // after the window is on the screen, so the selection dialog and the notice
        // have a window to stand over and closing ends the event loop
        QTimer::singleShot(0, this, &TfArchiwizacja::FormShow);
}

void TfArchiwizacja::FormShow()
{
    if (!m_firstShow)
        return;
    // Cleared before any dialog opens: exec() runs its own event loop, in which a second queued
    // call could arrive and would otherwise start the setup again.
    m_firstShow = false;
    m_productCode = m_argument;
    // A code from the command line wins, and the selection dialog appears only without one.
    if (m_productCode.isEmpty()) {
        TfSelectSoft select(this);
        // The result of exec() is deliberately not looked at: closing the dialog counts like OK,
        // and selectedIndex() is -1 when nothing is selected.
        select.exec();
        m_productCode = ProductCodeAt(select.selectedIndex());
    }
    if (m_productCode.isEmpty()) {
        ShowInfo(QStringLiteral("Błąd"),
                 QStringLiteral(
                     "Na wskazano programu dla którego wykonać archiwizację. Program zostanie zamknięty."));
        // Set before close(), so that code running during the close already sees ending() as true.
        // The return below leaves the product title and the connection fields untouched.
        m_ending = true;
        close();
        return;
    }
    const TProduct product = ProductByCode(m_productCode);
    m_productTitle = product.title;
    const TConnectionParams params = ReadProductConnection(product);
    // Empty values never overwrite a field. The location goes to the backup group only, since the
    // restore target is derived from the archive instead; the user goes to both groups. The
    // password fields are not filled.
    if (!params.location.isEmpty())
        m_editDBUrl1->setText(params.location);
    if (!params.user.isEmpty()) {
        m_editDBUser1->setText(params.user);
        m_editDBUser2->setText(params.user);
    }
    // Appends to the current text, which is correct only because this point is reached at most
    // once; a second pass would add the title twice.
    m_labTitle->setText(m_labTitle->text() + m_productTitle);
}

// Common end of every refused command. The focus is set after the message call, so that the user
// can correct the entry directly; a refusal without a field shows the message alone.
void TfArchiwizacja::refuse(const TRefusal& r)
{
    ShowInfo(QStringLiteral("Błąd"), r.message);
    if (QLineEdit* e = field(r.field))
        e->setFocus();
}

void TfArchiwizacja::startedMessage(const QString& text)
{
    // Built by hand so that it carries an object name by which it can be found. exec() holds the
    // caller until the user closes the box.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Informacja"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("startedMessage"));
    box.exec();
}

// The steps run from cheap to binding: check the entries, check the target, start the script. The
// first failure ends the command, and nothing has been started by then.
void TfArchiwizacja::SBArchiwizacjaClick()
{
    // One copy of the fields serves all the steps, so what is started is exactly what was checked.
    // The values are matched by position: location, user, password, archive.
    const TBackupEntries e{m_editDBUrl1->text(), m_editDBUser1->text(), m_editDBPwd1->text(),
                           m_editDBBakDir1->text()};
    const TRefusal r = CheckBackup(e, m_workFolder);
    if (!r.accepted()) {
        refuse(r);
        return;
    }
    // once started, the script reports its own outcome
    QString error;
    // This check reports only a text, so the field to focus is supplied here: the archive's name.
    // It needs entries that CheckBackup has already accepted.
    if (!CheckBackupTarget(e, m_workFolder, &error)) {
        refuse({TField::DBBakDir1, error});
        return;
    }
    if (!StartBackupScript({m_scriptFolder, m_workFolder}, e, &error)) {
        ShowInfo(QStringLiteral("Błąd"), error);
        return;
    }
    // Emitted before the message, because startedMessage does not return until the user closes it;
    // receivers learn of the start at once.
    emit scriptStarted(BackupScriptName());
    startedMessage(BackupStartedText(e.backupFile));
}

// Same sequence as SBArchiwizacjaClick with the roles swapped: the archive is the source and the
// database is the target, so a refused target puts the focus on editDBUrl2.
void TfArchiwizacja::restoreClick()
{
    // Filled by position, and the order differs from the backup entries: the archive comes first
    // and the database location last.
    const TRestoreEntries e{m_editDBBakDir2->text(), m_editDBUser2->text(), m_editDBPwd2->text(),
                            m_editDBUrl2->text()};
    const TRefusal r = CheckRestore(e, m_workFolder);
    if (!r.accepted()) {
        refuse(r);
        return;
    }
    QString error;
    if (!CheckRestoreTarget(e, m_workFolder, &error)) {
        refuse({TField::DBUrl2, error});
        return;
    }
    if (!StartRestoreScript({m_scriptFolder, m_workFolder}, e, &error)) {
        ShowInfo(QStringLiteral("Błąd"), error);
        return;
    }
    emit scriptStarted(RestoreScriptName());
    startedMessage(RestoreStartedText(e.location));
}

// Returns the chosen path, or an empty string on cancel, in which case *lastChosen keeps its
// value. lastChosen must not be null; each caller passes its own member, so the four dialogs
// remember their choices separately.
QString TfArchiwizacja::chooseFile(const QString& title, const QString& filter, bool save,
                                   QString* lastChosen, const QString& proposal)
{
    QFileDialog dialog(this, title);
    dialog.setObjectName(QStringLiteral("fileDialog"));
    dialog.setNameFilter(filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save dialog must accept a name that does not exist yet; an open dialog insists on an
    // existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // An earlier choice takes precedence over the proposal. After /a/x.fbk was chosen, the dialog
    // starts from that name again even if the database field would now suggest another one.
    const QString start = lastChosen->isEmpty() ? proposal : *lastChosen;
    // With a name to start from, the file itself is preselected; otherwise only the starting
    // folder is set.
    if (!start.isEmpty())
        dialog.selectFile(DialogStartPath(start));
    else
        dialog.setDirectory(DialogStartPath());
    // The test for an empty list protects constFirst() below, which requires at least one element.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    *lastChosen = dialog.selectedFiles().constFirst();
    RememberDialogFolder(*lastChosen);
    return *lastChosen;
}

void TfArchiwizacja::chooseBackupDatabaseClick()
{
    const QString f = chooseFile(QStringLiteral("Wskaż lokalizację pliku bazy danych"), kDbFilter, false,
                                 &m_chosenUrl1, QString());
    if (!f.isEmpty())
        m_editDBUrl1->setText(f);
}

// Proposes a name derived from the database currently entered for the backup, so it follows edits
// of that field until a file has been chosen here once.
void TfArchiwizacja::chooseBackupFileClick()
{
    const QString f = chooseFile(QStringLiteral("Wskaż lokalizację pliku archiwum"), kBakFilter, true,
                                 &m_chosenBakDir1, ProposeBackupFileName(m_editDBUrl1->text()));
    if (!f.isEmpty())
        m_editDBBakDir1->setText(f);
}

void TfArchiwizacja::chooseRestoreFileClick()
{
    const QString f = chooseFile(QStringLiteral("Wskaż lokalizację pliku archiwum"), kBakFilter, false,
                                 &m_chosenBakDir2, QString());
    if (f.isEmpty())
        return;
    m_editDBBakDir2->setText(f);
    // Setting the text from code causes no loss of focus, so eventFilter would not react to the
    // new archive; the target is recalculated here explicitly, after the early return has ruled
    // out a cancelled dialog.
    m_editDBUrl2->setText(ProposeRestoreTarget(m_editDBUrl1->text(), f, m_editDBUrl2->text()));
}

// Opens as a save dialog because the restore creates the database file, so its name need not exist
// yet.
void TfArchiwizacja::chooseRestoreDatabaseClick()
{
    const QString f = chooseFile(QStringLiteral("Wskaż lokalizację pliku bazy danych"), kDbFilter, true,
                                 &m_chosenUrl2, ProposeDatabaseFileName(m_editDBBakDir2->text()));
    if (!f.isEmpty())
        m_editDBUrl2->setText(f);
}

// Runs on each loss of focus, even when the text is unchanged or the user merely switched to
// another window. The current target is passed along and the result written back, so keeping a
// name the user typed is up to ProposeRestoreTarget.
void TfArchiwizacja::editDBBakDir2Exit()
{
    m_editDBUrl2->setText(
        ProposeRestoreTarget(m_editDBUrl1->text(), m_editDBBakDir2->text(), m_editDBUrl2->text()));
}

bool TfArchiwizacja::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editDBBakDir2 && event->type() == QEvent::FocusOut)
        editDBBakDir2Exit();
    // The event is passed on, not swallowed: returning true would keep the edit from handling its
    // own loss of focus.
    return QWidget::eventFilter(watched, event);
}

void TfArchiwizacja::HarmonogramClick()
{
    // The dialog starts from the backup fields as they stand now, checked or not. Nothing is read
    // back afterwards, so changes made in it do not reach this window.
    TfHarmonogram dialog(m_productCode, m_editDBUrl1->text(), m_editDBUser1->text(), m_editDBPwd1->text(),
                         m_scriptFolder, m_systemctl, this);
    dialog.exec();
}

void TfArchiwizacja::SprawdzKopieClick()
{
    // The check needs no target from the user, so only the archive and the credentials of the
    // restore group are tested.
    const TRefusal r = TBackupCheck::Check(m_editDBBakDir2->text(), m_editDBUser2->text(),
                                           m_editDBPwd2->text(), m_workFolder);
    if (!r.accepted()) {
        refuse(r);
        return;
    }
    QString error;
    // The button is disabled only after a successful start, so a failed one can be retried at
    // once. This relies on finished arriving after start has returned: emitted from within start,
    // it would enable the button before the line below disables it, and nothing would release it
    // again.
    if (!m_check->start({m_scriptFolder, m_workFolder}, m_editDBUser2->text(), m_editDBPwd2->text(),
                        m_editDBBakDir2->text(), &error)) {
        ShowInfo(QStringLiteral("Błąd"), error);
        return;
    }
    // one check at a time; the verdict comes when the script ends
    m_sbSprawdz->setEnabled(false);
    // The busy cursor signals background work while the rest of the window stays usable; the
    // handler of finished removes it.
    setCursor(Qt::BusyCursor);
}
