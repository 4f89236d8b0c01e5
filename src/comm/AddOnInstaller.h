#pragma once
// Installing an add-on package under the direction of its manifest (.ppi) and the
// sixteen entries of the Add-ons menu ([TOOLS] of plenmark.ini).
#include <QString>

class IniFile;
struct ProgramOptions;

struct TInstallResult {
    enum Kind {
        NothingToDo, // no valid menuid: nothing installed, nothing said
        Refused,     // caption and text say why; nothing was changed
        CopyFailed,  // as Refused, the files of the old version stay
        Installed,   // caption "Instalacja powiodła się", text the manifest's comment
    };
    Kind kind = NothingToDo;
    QString caption;
    QString text;
    int entry = -1;
};

class TAddOnInstaller
{
public:
    TAddOnInstaller(const QString& programFolder, IniFile& ini, ProgramOptions& options);

    // Installs the package whose manifest is given. Every name of the manifest is
    // checked before anything is created; the package's files are copied into a
    // staging folder beside the add-on folder, checked, then renamed into place one
    // by one, so a failure leaves the installed version whole. [TOOLS] and the entry
    // in memory change only after that; then the manifest's `run` program starts.
    TInstallResult Install(const QString& manifestPath);

    static QString SameVersionText();
    static QString CopyFailedText();
    static QString BadPathText(const QString& name);

private:
    QString m_programFolder;
    IniFile& m_ini;
    ProgramOptions& m_options;
};
