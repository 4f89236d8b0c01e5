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
        RunFailed,   // the `run` program is missing or did not start: the entry is not recorded
        Installed,   // caption "Instalacja powiodła się", text the manifest's comment
    };
    Kind kind = NothingToDo;
    QString caption;
    QString text;
    int entry = -1;
    qint64 runPid = 0; // the `run` program started, when there is one
};

class TAddOnInstaller
{
public:
    TAddOnInstaller(const QString& programFolder, IniFile& ini, ProgramOptions& options);

    // Installs the package whose manifest is given. Every name of the manifest is
    // checked before anything is created; the package's files are copied into a
    // staging folder beside the add-on folder, checked, then renamed into place one
    // by one, so a failure leaves the installed version whole. [TOOLS] changes only
    // after that; then the manifest's `run` program, a program of the package, starts
    // in the package folder. One that is not there or cannot be started fails the
    // installation: before anything is created when it is missing or not executable,
    // else with [TOOLS] put back as it was.
    TInstallResult Install(const QString& manifestPath);

    static QString SameVersionText();
    static QString CopyFailedText();
    static QString BadPathText(const QString& name);
    static QString RunFailedText(const QString& program);

private:
    QString m_programFolder;
    IniFile& m_ini;
    ProgramOptions& m_options;
};
