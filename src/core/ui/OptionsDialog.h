/*
 * Declares a dialog that edits options it does not own: it works on references to the caller's
 * settings and rights, and keeps its own copy of the values last shown. Showing it triggers
 * FormShow, which fills widgets and copy together; BitBtnZapiszClick reads both. The accessors
 * hand out the live widgets, so changing one through them counts as a user's edit on the next
 * save.
 */
#pragma once
#include <QDialog>

#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;
struct ProgramOptions;
class TUserRightsFactory;
class IniFile;

// "Opcje programu": the workstation options, the program-wide switches (administrator
// and managers), the administration tab (administrator only), deadline checks, reports.
class TfOpcjeProgramu : public QDialog
{
    Q_OBJECT
public:
    TfOpcjeProgramu(ProgramOptions& options, TUserRightsFactory& rights, IniFile* ini,
                    QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* oldPassword() const { return m_oldPw; }
    QLineEdit* newPassword() const { return m_newPw; }
    QLineEdit* repeatedPassword() const { return m_repPw; }
    QCheckBox* localCheck(const QString& key) const; // by option key
    // n must be 0 to 19, as the array is not range-checked; 0 and 1 give null because no box is
    // built for them.
    QCheckBox* globalCheck(int n) const { return m_global[n]; }
    // Null for 0 and 9: the text numbered 9 is edited through a check box, m_emailAuth.
    QLineEdit* stringParamField(int n) const { return m_strings[n]; }
    QLineEdit* daysBefore() const { return m_daysBefore; }
    QLineEdit* daysAfter() const { return m_daysAfter; }
    QComboBox* rcpOnClose() const { return m_rcp; }
    QWidget* globalPanel(int i) const { return m_globalPanels[i]; }
    QWidget* adminPanel() const { return m_adminPanel; }
    QLabel* mailKeyMissingLabel() const { return m_mailKeyMissing; }

public slots:
    void FormShow();
    void BitBtnZapiszClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildLocalTab();
    QWidget* buildGlobalTab(int part);
    QWidget* buildAdminTab();
    QWidget* buildDeadlineTab();
    QWidget* buildReportsTab();
    QCheckBox* optionBox(QWidget* parent, const QString& key, const QString& caption);

    ProgramOptions& m_options;
    TUserRightsFactory& m_rights;
    // Not owned; null means the options are not written to a file.
    IniFile* m_ini;
    QTabWidget* m_tabs;
    // Filled while the tabs are built and unchanged afterwards.
    QList<QPair<QString, QCheckBox*>> m_optionBoxes;
    std::array<QCheckBox*, 20> m_global{};
    std::array<QLineEdit*, 10> m_strings{};
    QCheckBox* m_emailAuth = nullptr;
    QComboBox* m_rcp = nullptr;
    QLineEdit* m_oldPw = nullptr;
    QLineEdit* m_newPw = nullptr;
    QLineEdit* m_repPw = nullptr;
    QLineEdit* m_daysBefore = nullptr;
    QLineEdit* m_daysAfter = nullptr;
    QWidget* m_globalPanels[2] = {nullptr, nullptr};
    QLabel* m_globalDenied[2] = {nullptr, nullptr};
    QWidget* m_adminPanel = nullptr;
    QLabel* m_adminDenied = nullptr;
    QWidget* m_adminTab = nullptr;
    QGroupBox* m_mailGroup = nullptr;
    QLabel* m_mailKeyMissing = nullptr;
    // Set by FormShow when the stored mail password cannot be deciphered here.
    bool m_mailUnreadable = false;
    bool m_mailStoredPlain = false;
    // the values shown at FormShow
    int m_shownRcp = 0;
    // Indexed like m_global, so a box and its shown state share one number.
    std::array<bool, 20> m_shownGlobal{};
    std::array<QString, 10> m_shownStrings{};
    bool m_shownEmailAuth = false;
};
