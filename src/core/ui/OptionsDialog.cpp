/*
 * Builds the program's options window, fills it when it is shown and writes it back when the save
 * button is pressed. Two kinds of settings meet here: local ones, held in a ProgramOptions object
 * and stored in the ini file, and program-wide switches and texts, read and written through the
 * rights factory. The constructor creates the widgets without values; showing the window loads
 * them, picks the panels the user's role may see and remembers what was displayed. Saving compares
 * the program-wide widgets with that memory, so it relies on a load having run first. Local check
 * boxes are tied to their options by a text key, program-wide widgets by the number of their
 * setting.
 */
#include "OptionsDialog.h"
#include "IniFile.h"
#include "MailPasswordCipher.h"
#include "Messenger.h"
#include "Options.h"
#include "UserRightsFactory.h"

#include <QCheckBox>
#include <QComboBox>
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
// The switch and text widgets are indexed by the number they store, as their object names say.
constexpr int kRightsSwitch = static_cast<int>(TGlobalSwitch::AllowRightsChanges); // administrator only
// Text 8 is kept apart from texts 1..7, which are loaded and saved as they are; this one passes
// through the mail cipher in both directions.
constexpr int kMailPassword = static_cast<int>(TGlobalText::EmailPass);
// Captions of the program-wide switches on the two global tabs (2..19 without 8).
const char* const kGlobalCaptions[20] = {
    nullptr,
    nullptr,
    "Pokazuj w drzewie projekty \"W przygotowaniu\"",
    "Zezwól na zmianę pracownika odpowiedzialnego za zadanie",
    "Zezwól na ręczną zmianę statusu",
    "Zezwól na edycję i usuwanie własnego czasu pracy",
    "Zezwól na edycję kartoteki osobowej i import pracowników",
    "Zezwól na edycję słowników",
    nullptr,
    "Zezwól na korzystanie z raportów",
    "Zezwól na edycję terminarza ogólnego",
    "Zezwól na edycję definicji wiadomości e-mail",
    "Zezwól na wysyłanie wiadomości e-mail",
    "Zezwól na zmianę statusu dla potomnych",
    "Pokazuj w drzewie zadania bez przypisanego pracownika",
    "Przypisuj nowe zadanie do pracownika, który je dodaje",
    "Zezwól na przenoszenie projektów do archiwum",
    "Zezwól na dostęp do archiwum",
    "Zezwól na przywracanie projektów z archiwum",
    "Zezwól na przeglądanie i zmianę spraw innych pracowników",
};

// Word wrap matters here: the notices are whole sentences, and on one line they would force the
// window to their full width.
QLabel* deniedLabel(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

QLineEdit* maskedEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// Finds the option a check box stands for: the key is looked up in a table of member pointers, and
// the match is applied to the given object, so "cbNotes" yields the address of o.cbNotes. The
// pointer is valid only as long as that object lives. An unknown key gives nullptr, which loading
// and saving skip without a message, so a new box needs an entry here as well as its optionBox
// call.
bool* optionField(ProgramOptions& o, const QString& key)
{
    // Built once, on the first call; it holds member pointers and no addresses within an object,
    // so one table serves whichever ProgramOptions is passed in.
    static const QList<QPair<const char*, bool ProgramOptions::*>> fields = {
        {"pokazujPoradeDnia", &ProgramOptions::pokazujPoradeDnia},
        {"pytajPrzedKasowaniem", &ProgramOptions::pytajPrzedKasowaniem},
        {"pytajPrzedZamknieciem", &ProgramOptions::pytajPrzedZamknieciem},
        {"dodajUseraDoNazwyTask", &ProgramOptions::dodajUseraDoNazwyTask},
        {"dodajSlowoKopiuj", &ProgramOptions::dodajSlowoKopiuj},
        {"potwierdzZmianeStatusu", &ProgramOptions::potwierdzZmianeStatusu},
        {"pytajGdyBylaZmiana", &ProgramOptions::pytajGdyBylaZmiana},
        {"pytajPrzedKasowaniemWDrzewie", &ProgramOptions::pytajPrzedKasowaniemWDrzewie},
        {"sprawdzajNotatki", &ProgramOptions::sprawdzajNotatki},
        {"sprawdzajTerminy", &ProgramOptions::sprawdzajTerminy},
        {"cbProgress", &ProgramOptions::cbProgress},
        {"cbMeetings", &ProgramOptions::cbMeetings},
        {"cbScheduler", &ProgramOptions::cbScheduler},
        {"cbNotes", &ProgramOptions::cbNotes},
        {"cbProjects", &ProgramOptions::cbProjects},
        {"cbTasks", &ProgramOptions::cbTasks},
        {"cbTodo", &ProgramOptions::cbTodo},
        {"pelnaNazwaElementuTerminu", &ProgramOptions::pelnaNazwaElementuTerminu},
        {"cbRapData", &ProgramOptions::cbRapData},
        {"cbRapFirma", &ProgramOptions::cbRapFirma},
    };
    for (const auto& [k, f] : fields)
        if (key == QLatin1String(k))
            return &(o.*f);
    return nullptr;
}
} // namespace

// Only creates and connects the widgets; the values arrive with FormShow when the window is shown.
// The ini pointer may be null, in which case a save changes the options in memory but writes no
// ini file.
TfOpcjeProgramu::TfOpcjeProgramu(ProgramOptions& options, TUserRightsFactory& rights, IniFile* ini,
                                 QWidget* parent)
    : QDialog(parent), m_options(options), m_rights(rights), m_ini(ini)
{
    setObjectName(QStringLiteral("fOpcjeProgramu"));
    setWindowTitle(QStringLiteral("Opcje programu"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    // every tab in sight: the dialog is as wide as its row of tabs
    m_tabs->setUsesScrollButtons(false);
    m_tabs->addTab(buildLocalTab(), QStringLiteral("   Opcje lokalne  "));
    m_tabs->addTab(buildGlobalTab(0), QStringLiteral("Opcje globalne 1"));
    m_tabs->addTab(buildGlobalTab(1), QStringLiteral("Opcje globalne 2"));
    // The page is remembered because a refused password change has to bring it to the front.
    m_adminTab = buildAdminTab();
    m_tabs->addTab(m_adminTab, QStringLiteral("   Administracja   "));
    m_tabs->addTab(buildDeadlineTab(), QStringLiteral("Sprawdzanie terminów"));
    m_tabs->addTab(buildReportsTab(), QStringLiteral("Raporty"));

    auto* save = new QPushButton(QStringLiteral("  &Zapisz   "), this);
    save->setObjectName(QStringLiteral("BitBtnZapisz"));
    auto* cancel = new QPushButton(QStringLiteral("  &Anuluj   "), this);
    cancel->setObjectName(QStringLiteral("BitBtnAnuluj"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text field
    // would then press one of them. Switching it off on both means Enter neither saves nor
    // cancels.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &TfOpcjeProgramu::BitBtnZapiszClick);
    // Cancelling needs no undo: the widgets are copied to the settings only on a save, and the
    // next showing loads them afresh.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_tabs);
    l->addLayout(buttons);
}

// Creates a check box for a local option and enters it in m_optionBoxes, the list that loading and
// saving walk through. The key serves as object name and as the lookup key of optionField, so it
// must be spelled the same in both places. Placing the box in a layout is left to the caller.
QCheckBox* TfOpcjeProgramu::optionBox(QWidget* parent, const QString& key, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(key);
    m_optionBoxes.append({key, c});
    return c;
}

// Searches the registered boxes by key and returns nullptr when there is none, so a caller has to
// check the result.
QCheckBox* TfOpcjeProgramu::localCheck(const QString& key) const
{
    for (const auto& [k, c] : m_optionBoxes)
        if (k == key)
            return c;
    return nullptr;
}

// The page is created without a parent; adding it to the tab widget in the constructor gives it
// one, and with it an owner. The same goes for the other build methods.
QWidget* TfOpcjeProgramu::buildLocalTab()
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->addWidget(
        optionBox(w, "pokazujPoradeDnia", QStringLiteral("Pokazuj poradę dnia przy uruchomieniu programu")));
    l->addWidget(
        optionBox(w, "pytajPrzedKasowaniem", QStringLiteral("Pytaj przed usunięciem wiersza tabeli")));
    l->addWidget(optionBox(w, "pytajPrzedZamknieciem", QStringLiteral("Pytaj przed zamknięciem programu")));
    l->addWidget(
        optionBox(w, "dodajUseraDoNazwyTask",
                  QStringLiteral("Pokazuj w drzewie nazwisko pracownika odpowiedzialnego za zadanie")));
    l->addWidget(optionBox(w, "dodajSlowoKopiuj",
                           QStringLiteral("Dodawaj przedrostek \"KOPIA_\" do nazw kopiowanych elementów")));
    l->addWidget(optionBox(w, "potwierdzZmianeStatusu", QStringLiteral("Pytaj przed zmianą statusu")));
    l->addWidget(optionBox(w, "pytajGdyBylaZmiana",
                           QStringLiteral("Pytaj przed opuszczeniem niezapisanych zmian w szczegółach")));
    l->addWidget(optionBox(w, "pytajPrzedKasowaniemWDrzewie",
                           QStringLiteral("Pytaj przed usunięciem projektu, grupy zadań lub zadania")));
    l->addStretch();
    return w;
}

// Builds one of the two program-wide tabs; part is 0 or 1 and also indexes m_globalPanels and
// m_globalDenied. Both the notice and the panel with the switches are created, and FormShow makes
// exactly one of them visible according to the user's role.
QWidget* TfOpcjeProgramu::buildGlobalTab(int part)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    m_globalDenied[part] = deniedLabel(
        w, QStringLiteral(
               "Ta zakładka jest aktywna tylko dla Menedżera i Administratora. Jeśli chcesz ustawić opcje "
               "globalne programu zaloguj się jako Administrator lub Menedżer."));
    l->addWidget(m_globalDenied[part]);
    auto* panel = new QWidget(w);
    panel->setObjectName(QStringLiteral("panelGlobalne%1").arg(part + 1));
    auto* pl = new QVBoxLayout(panel);
    if (part == 0) {
        auto* question = new QLabel(
            QStringLiteral("Co zrobić gdy podczas zamykania programu użytkownik nie zakończy pracy?"), panel);
        m_rcp = new QComboBox(panel);
        m_rcp->setObjectName(QStringLiteral("cbRCPONCLOSE"));
        // The position in this list is the number that is stored, 0 to 2, so the order of the
        // entries must not change. A new entry also needs a wider range in FormShow, which clamps
        // to 2.
        m_rcp->addItems({QStringLiteral("Nie podejmuj żadnych akcji"),
                         QStringLiteral("Spytaj użytkownika co zrobić"),
                         QStringLiteral("Zamknij zadanie pracownika")});
        question->setBuddy(m_rcp);
        pl->addWidget(question);
        pl->addWidget(m_rcp);
    }
    // Part 0 takes switches 2 to 10 and part 1 takes 11 to 19. With 8 left out below, that makes
    // eight boxes on the first tab and nine on the second.
    const int from = part == 0 ? 2 : 11, to = part == 0 ? 10 : 19;
    for (int n = from; n <= to; ++n) {
        // This switch belongs to the administration tab, which creates its box itself; its entry
        // in kGlobalCaptions is null.
        if (n == kRightsSwitch)
            continue;
        auto* c = new QCheckBox(QString::fromUtf8(kGlobalCaptions[n]), panel);
        c->setObjectName(QStringLiteral("cbGLOBALPARAM%1").arg(n));
        m_global[n] = c;
        pl->addWidget(c);
    }
    pl->addStretch();
    l->addWidget(panel);
    m_globalPanels[part] = panel;
    return w;
}

// Builds the tab for the built-in administrator, with the same pair of notice and panel as the
// program-wide tabs. The order of the rows follows the order in which the groups are added to the
// panel's layout.
QWidget* TfOpcjeProgramu::buildAdminTab()
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    m_adminDenied =
        deniedLabel(w, QStringLiteral("Ta zakładka jest aktywna tylko dla Administratora. Jeśli chcesz "
                                      "ustawić opcje administracyjne zaloguj się na kontro 'admin'."));
    l->addWidget(m_adminDenied);
    m_adminPanel = new QWidget(w);
    m_adminPanel->setObjectName(QStringLiteral("panelAdministracja"));
    auto* pl = new QVBoxLayout(m_adminPanel);
    // Stored in the same array as the switches of the other two tabs, so FormShow loads it in the
    // common loop. Saving treats it separately, because managers may write the others but not this
    // one.
    m_global[kRightsSwitch] =
        new QCheckBox(QStringLiteral("Zezwól menedżerowi edytować uprawnienia (lista menedżerów, grupy "
                                     "uprawnień, konta użytkowników)"),
                      m_adminPanel);
    m_global[kRightsSwitch]->setObjectName(QStringLiteral("cbGLOBALPARAM8"));
    pl->addWidget(m_global[kRightsSwitch]);

    auto* pwGroup = new QGroupBox(QStringLiteral("Hasło administratora"), m_adminPanel);
    auto* pf = new QFormLayout(pwGroup);
    m_oldPw = maskedEdit(pwGroup, "eStareHaslo");
    m_newPw = maskedEdit(pwGroup, "eNoweHaslo");
    m_repPw = maskedEdit(pwGroup, "ePowtorzHaslo");
    // a password longer than the login window takes could never be typed there
    for (QLineEdit* e : {m_oldPw, m_newPw, m_repPw})
        e->setMaxLength(TUserRightsFactory::kMaxPasswordLength);
    pf->addRow(QStringLiteral("&Stare hasło"), m_oldPw);
    pf->addRow(QStringLiteral("&Nowe hasło"), m_newPw);
    pf->addRow(QStringLiteral("&Powtórz nowe hasło"), m_repPw);
    pl->addWidget(pwGroup);

    auto* firm = new QGroupBox(QStringLiteral("Dane firmy"), m_adminPanel);
    auto* ff = new QFormLayout(firm);
    // The empty first entry lets the text number serve directly as index: 1 is the firm's name, 2
    // the NIP and 3 the address.
    const char* firmLabels[] = {"", "Nazwa firmy", "NIP", "Adres"};
    for (int n = 1; n <= 3; ++n) {
        m_strings[n] = new QLineEdit(firm);
        m_strings[n]->setObjectName(QStringLiteral("eGLOBALSTRINGPARAM%1").arg(n));
        m_strings[n]->setMaxLength(255);
        ff->addRow(QString::fromUtf8(firmLabels[n]), m_strings[n]);
    }
    pl->addWidget(firm);

    // Mail server settings: kept in the window but not shown.
    m_mailGroup = new QGroupBox(QStringLiteral("Serwer poczty"), m_adminPanel);
    auto* mf = new QFormLayout(m_mailGroup);
    // Padded at the front for the same reason: the loop starts at 4, which gives "Serwer", and
    // ends at 8, which gives "Hasło".
    const char* mailLabels[] = {"", "", "", "", "Serwer", "Port", "Nadawca", "Użytkownik", "Hasło"};
    for (int n = 4; n <= 8; ++n) {
        // Only the password field hides what is typed; the other four are ordinary fields.
        m_strings[n] =
            n == kMailPassword ? maskedEdit(m_mailGroup, "eGLOBALSTRINGPARAM8") : new QLineEdit(m_mailGroup);
        m_strings[n]->setObjectName(QStringLiteral("eGLOBALSTRINGPARAM%1").arg(n));
        mf->addRow(QString::fromUtf8(mailLabels[n]), m_strings[n]);
    }
    m_mailKeyMissing =
        new QLabel(QStringLiteral("Hasło zapisane w bazie nie może zostać odczytane na tym stanowisku "
                                  "(brak klucza biura). Pozostanie bez zmian, chyba że wpiszesz nowe."),
                   m_mailGroup);
    m_mailKeyMissing->setObjectName(QStringLiteral("lBrakKlucza"));
    m_mailKeyMissing->setWordWrap(true);
    // FormShow decides on each load whether this notice applies.
    m_mailKeyMissing->hide();
    mf->addRow(m_mailKeyMissing);
    m_emailAuth = new QCheckBox(QStringLiteral("Wymaga uwierzytelnienia?"), m_mailGroup);
    m_emailAuth->setObjectName(QStringLiteral("cbGLOBALSTRINGPARAM9"));
    mf->addRow(m_emailAuth);
    // Hiding the group hides its children too, even one that is itself set visible. Loading and
    // saving still go through these fields, so they must exist; an administrator's save can
    // therefore encipher the stored mail password although the group is not on screen.
    m_mailGroup->hide();
    pl->addWidget(m_mailGroup);
    pl->addStretch();
    l->addWidget(m_adminPanel);
    return w;
}

QWidget* TfOpcjeProgramu::buildDeadlineTab()
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    auto* f = new QFormLayout;
    // The two fields pair with options whose names do not say so: m_daysBefore is loaded from and
    // saved to dataWsteczna, m_daysAfter dataWstecznaMin. Neither has a validator; the text is
    // checked when saving.
    m_daysBefore = new QLineEdit(w);
    m_daysBefore->setObjectName(QStringLiteral("eDataWsteczna"));
    m_daysAfter = new QLineEdit(w);
    m_daysAfter->setObjectName(QStringLiteral("eDataWstecznaMin"));
    f->addRow(QStringLiteral("Ile dni przed terminem informować "), m_daysBefore);
    f->addRow(QStringLiteral("Ile dni po terminie informować "), m_daysAfter);
    l->addLayout(f);
    l->addWidget(new QLabel(QStringLiteral("Wartość 0 oznacza bezterminowo"), w));
    l->addWidget(
        optionBox(w, "sprawdzajNotatki", QStringLiteral("Sprawdzaj notatki przy uruchomieniu programu")));
    l->addWidget(
        optionBox(w, "sprawdzajTerminy", QStringLiteral("Sprawdzaj terminy przy uruchomieniu programu")));
    l->addWidget(optionBox(w, "cbProgress", QStringLiteral("Postępy")));
    l->addWidget(optionBox(w, "cbMeetings", QStringLiteral("Spotkania")));
    l->addWidget(optionBox(w, "cbScheduler", QStringLiteral("Terminarz")));
    l->addWidget(optionBox(w, "cbNotes", QStringLiteral("Notatki")));
    l->addWidget(optionBox(w, "cbProjects", QStringLiteral("Projekty")));
    l->addWidget(optionBox(w, "cbTasks", QStringLiteral("Zadania")));
    l->addWidget(optionBox(w, "cbTodo", QStringLiteral("Sprawy")));
    l->addWidget(optionBox(w, "pelnaNazwaElementuTerminu",
                           QStringLiteral("Pokazuj pełną nazwę elementu (projekt -> grupa -> zadanie)")));
    l->addStretch();
    return w;
}

// These boxes are local options like those on the first tab and need no code of their own for
// loading or saving.
QWidget* TfOpcjeProgramu::buildReportsTab()
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->addWidget(optionBox(w, "cbRapData", QStringLiteral("Drukuj datę wydruku")));
    l->addWidget(optionBox(w, "cbRapFirma", QStringLiteral("Drukuj dane firmy")));
    l->addStretch();
    return w;
}

// Reloading on showing lets one window object be reused: edits left over from a cancelled session
// are replaced by the current settings.
void TfOpcjeProgramu::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

// Loads the widgets from the options and the rights factory, then takes the snapshot that
// BitBtnZapiszClick compares with. The snapshot has to come last, since it is read back from the
// widgets and not from the stored values.
void TfOpcjeProgramu::FormShow()
{
    m_tabs->setCurrentIndex(0);
    for (const auto& [key, box] : m_optionBoxes)
        if (bool* f = optionField(m_options, key))
            box->setChecked(*f);
    m_daysBefore->setText(QString::number(m_options.dataWsteczna));
    m_daysAfter->setText(QString::number(m_options.dataWstecznaMin));

    // Two different rights are asked: the program-wide tabs open for managers and administrators,
    // the administration tab for the built-in administrator alone. The values below are loaded in
    // either case; only the visibility differs.
    const bool global = m_rights.IsAdminOrManager();
    for (int i = 0; i < 2; ++i) {
        m_globalPanels[i]->setVisible(global);
        m_globalDenied[i]->setVisible(!global);
    }
    const bool admin = m_rights.IsBuiltInAdmin();
    m_adminPanel->setVisible(admin);
    m_adminDenied->setVisible(!admin);

    // A stored number outside the list is shown as its nearest entry, for example 7 as 2 and -1 as
    // 0. The snapshot takes the clamped index, so such a number is not rewritten unless another
    // entry is chosen.
    m_rcp->setCurrentIndex(std::clamp(m_rights.GetGlobalParam(TGlobalSwitch::RcpOnClose), 0, 2));
    // Only a stored 1 counts as on. Any other number shows an empty box and stays in the database
    // as it is until the box is changed and saved.
    for (int n = 2; n <= 19; ++n)
        if (m_global[n])
            m_global[n]->setChecked(m_rights.GetGlobalParam(TGlobalSwitch(n)) == 1);
    for (int n = 1; n <= 7; ++n)
        m_strings[n]->setText(m_rights.GetGlobalStringParam(TGlobalText(n)));
    const QString storedMail = m_rights.GetGlobalStringParam(TGlobalText::EmailPass);
    TMailPasswordCipher cipher(TMailPasswordCipher::DefaultKeyFiles());
    // A password that cannot be deciphered here leaves the field empty, and the snapshot becomes
    // empty as well. An untouched field then does not count as a change, which keeps the
    // unreadable value from being overwritten with nothing.
    m_mailUnreadable = !cipher.CanDecipher(storedMail);
    // Remembers that the stored password is not enciphered, so that a save by the administrator
    // enciphers it even if the field was not touched. An empty value is excluded, as there is
    // nothing to encipher.
    m_mailStoredPlain = !storedMail.isEmpty() && !TMailPasswordCipher::IsEnciphered(storedMail);
    m_strings[kMailPassword]->setText(m_mailUnreadable ? QString() : cipher.Decipher(storedMail));
    m_mailKeyMissing->setVisible(m_mailUnreadable);
    m_emailAuth->setChecked(m_rights.GetGlobalStringParam(TGlobalText::EmailAuth) == QLatin1String("1"));
    // what the window shows now: a save writes only what differs from it, so a
    // setting another administrator changed meanwhile stays as he left it
    m_shownRcp = m_rcp->currentIndex();
    for (int n = 2; n <= 19; ++n)
        m_shownGlobal[n] = m_global[n] && m_global[n]->isChecked();
    // Runs to 8, one further than the loading loop above, because the mail password is compared in
    // its readable form too.
    for (int n = 1; n <= 8; ++n)
        m_shownStrings[n] = m_strings[n]->text();
    m_shownEmailAuth = m_emailAuth->isChecked();
    // The password fields start empty. An empty old password is also what tells a save that no
    // password change is wanted.
    m_oldPw->clear();
    m_newPw->clear();
    m_repPw->clear();
}

// The steps that can refuse come first: the day counts, then the administrator's password. Each
// refusal returns before any other setting is written and leaves the window open for correction.
// After them follow the local options in memory, the program-wide settings the user's role allows,
// the ini file and the closing of the window.
void TfOpcjeProgramu::BitBtnZapiszClick()
{
    // a negative day count is refused and nothing is saved (a text that is no number
    // keeps the old value, as before)
    for (QLineEdit* days : {m_daysBefore, m_daysAfter}) {
        bool ok = false;
        const int v = days->text().trimmed().toInt(&ok);
        // Only a readable negative number stops the save: "-3" is refused, while "5", "0" and
        // "abc" pass.
        if (!ok || v >= 0)
            continue;
        // Brings the tab holding the field to the front, so that the focus and selection set below
        // land where the user can see them.
        for (int i = 0; i < m_tabs->count(); ++i)
            if (m_tabs->widget(i)->isAncestorOf(days))
                m_tabs->setCurrentIndex(i);
        ShowInfo(QStringLiteral("Informacja"), QStringLiteral("Niepoprawna liczba dni. Popraw pole"));
        days->setFocus();
        days->selectAll();
        return;
    }
    // The role is asked again here instead of being read from the panel's visibility, and the
    // answer covers both the password change and the administrator's settings further down.
    const bool adminVisible = m_rights.IsBuiltInAdmin();
    // Without the old password no change is attempted, even if the new password fields are filled
    // in.
    if (adminVisible && !m_oldPw->text().isEmpty()) {
        // The result is 0 when the password was changed; the other codes choose the message and
        // the fields to clear. This takes effect at once, ahead of the other settings.
        const int r = m_rights.ChangeAdminPassword(m_oldPw->text(), m_newPw->text(), m_repPw->text());
        const QString info = QStringLiteral("Informacja");
        if (r != 0)
            m_tabs->setCurrentWidget(m_adminTab);
        switch (r) {
        // Only the old password was wrong, so the new one and its repetition stay and need not be
        // typed again.
        case 1:
            ShowInfo(info, QStringLiteral("Podane hasło nie jest hasłem administratora. Spróbuj ponownie."));
            m_oldPw->clear();
            m_oldPw->setFocus();
            return;
        // Here the new password was at fault: too short (2), not matching its repetition (3) or
        // too long (5). The old one is kept, and the focus goes to the first field to fill in
        // again.
        case 2:
        case 3:
        case 5:
            ShowInfo(info, r == 2 ? QStringLiteral("Nowe hasło jest zbyt krótkie. Spróbuj ponownie.")
                           : r == 3
                               ? QStringLiteral("Źle wprowadzone powtórne hasło. Spróbuj ponownie.")
                               : QStringLiteral("Nowe hasło jest zbyt długie (najwyżej 20 znaków). Spróbuj "
                                                "ponownie."));
            m_newPw->clear();
            m_repPw->clear();
            m_newPw->setFocus();
            return;
        case 4:
            ShowInfo(info, QStringLiteral("Bład hasła administratora. Spróbuj ponownie."));
            m_oldPw->clear();
            m_newPw->clear();
            m_repPw->clear();
            m_oldPw->setFocus();
            return;
        // Success arrives here and goes on to save the remaining settings.
        default:
            break;
        }
    }
    for (const auto& [key, box] : m_optionBoxes)
        if (bool* f = optionField(m_options, key))
            *f = box->isChecked();
    bool ok = false;
    int v = m_daysBefore->text().trimmed().toInt(&ok);
    // toInt returns 0 for a text that is no number, and 0 means no limit for these fields. Without
    // this check "abc" would switch the limit off instead of keeping the old value.
    if (ok)
        m_options.dataWsteczna = v;
    v = m_daysAfter->text().trimmed().toInt(&ok);
    if (ok)
        m_options.dataWstecznaMin = v;

    // The role is checked before writing because the widgets hold values even when their panel is
    // hidden.
    if (m_rights.IsAdminOrManager()) {
        if (m_rcp->currentIndex() != m_shownRcp)
            m_rights.SetGlobalParam(TGlobalSwitch::RcpOnClose, m_rcp->currentIndex());
        // No null check is needed: the two program-wide tabs fill slots 2 to 19 except 8, and 8 is
        // skipped here.
        for (int n = 2; n <= 19; ++n)
            if (n != kRightsSwitch && m_global[n]->isChecked() != m_shownGlobal[n])
                m_rights.SetGlobalParam(TGlobalSwitch(n), m_global[n]->isChecked() ? 1 : 0);
    }
    if (adminVisible) {
        if (m_global[kRightsSwitch]->isChecked() != m_shownGlobal[kRightsSwitch])
            m_rights.SetGlobalParam(TGlobalSwitch::AllowRightsChanges,
                                    m_global[kRightsSwitch]->isChecked() ? 1 : 0);
        // Stops at 7, because text 8 must not be stored as typed.
        for (int n = 1; n <= 7; ++n)
            if (m_strings[n]->text() != m_shownStrings[n])
                m_rights.SetGlobalStringParam(TGlobalText(n), m_strings[n]->text());
        // the mail password: written when it was changed here, or to encipher a
        // value an older version stored in the clear
        const QString mail = m_strings[kMailPassword]->text();
        // Suppose "abc" is stored in the clear and the field is left alone: text and snapshot
        // agree, but m_mailStoredPlain is set, so "abc" is enciphered and written back. Once
        // enciphered, an untouched password is skipped.
        if (mail != m_shownStrings[kMailPassword] || m_mailStoredPlain) {
            TMailPasswordCipher cipher(TMailPasswordCipher::DefaultKeyFiles());
            const QString stored = cipher.Encipher(mail);
            // An empty result for a password that is not empty means enciphering failed; the
            // stored value is then left alone and the user is told, while the rest of the save
            // continues. An emptied field is a valid wish and is written.
            if (mail.isEmpty() || !stored.isEmpty())
                m_rights.SetGlobalStringParam(TGlobalText::EmailPass, stored);
            else
                ShowInfo(
                    QStringLiteral("Informacja"),
                    QStringLiteral("Nie udało się zaszyfrować hasła serwera poczty (brak dostępu do klucza). "
                                   "Zapisane hasło pozostaje bez zmian."));
        }
        // Stored as the text "1" or "0"; FormShow ticks the box only for "1", so a missing value
        // reads as off.
        if (m_emailAuth->isChecked() != m_shownEmailAuth)
            m_rights.SetGlobalStringParam(
                TGlobalText::EmailAuth, m_emailAuth->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Comes after the options in memory were updated, since it is that object that gets written.
    if (m_ini)
        SaveOptions(*m_ini, m_options, SaveScope::All);
    accept();
}
