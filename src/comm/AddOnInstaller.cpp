/*
 * Installs an add-on package from its manifest in two phases: first the names and source files are
 * checked and a list of copies is built, then the disk and the settings are touched. Files pass
 * through a temporary staging folder on their way to the add-on folder. The tool entry is then
 * written to the INI file, the package's own set-up program is started if there is one, and the
 * options in memory are updated last. A refusal at any step ends the installation with a caption
 * and text for the user.
 */
#include "AddOnInstaller.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "Options.h"
#include "SafePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace
{
struct TPlannedCopy {
    QString source;   // inside the package folder
    QString relative; // below the add-on folder
    QString target;
};

// A manifest count: used modulo 256, as the package format has always had it.
int manifestCount(const IniFile& m, const QString& section)
{
    // The second modulo brings negative counts into 0..255: 300 gives 44, 256 gives 0 and -1 gives
    // 255.
    return ((m.readInteger(section, QStringLiteral("count"), 0) % 256) + 256) % 256;
}
} // namespace

// The options are the caller's own object, changed by a successful Install, so they must outlive
// the installer.
TAddOnInstaller::TAddOnInstaller(const QString& programFolder, IniFile& ini, ProgramOptions& options)
    : m_programFolder(programFolder), m_ini(ini), m_options(options)
{
}

QString TAddOnInstaller::SameVersionText()
{
    return QStringLiteral("Program Plenmark zawiera już instalowany dodatek");
}

// One text for a missing source and for a failed staging folder, copy or rename; the error log
// holds the detail.
QString TAddOnInstaller::CopyFailedText()
{
    return QStringLiteral(
        "Podczas instalacji wystąpił błąd. Dodatek nie został zainstalowany. Spróbuj zamknąć "
        "wszystkie programy, zrestartować komputer i spróbować ponownie");
}

QString TAddOnInstaller::BadPathText(const QString& name)
{
    return QStringLiteral(
               "Plik instalacyjny zawiera niedozwoloną ścieżkę: %1. Dodatek nie został zainstalowany.")
        .arg(name);
}

QString TAddOnInstaller::RunFailedText(const QString& program)
{
    return QStringLiteral("Nie udało się uruchomić programu instalacyjnego dodatku: %1. Dodatek nie został "
                          "zainstalowany.")
        .arg(program);
}

TInstallResult TAddOnInstaller::Install(const QString& manifestPath)
{
    TInstallResult result;
    // Fills in the shared result and returns a copy of it, so an entry number set earlier stays in
    // a refusal.
    auto refuse = [&result](TInstallResult::Kind kind, const QString& text) {
        result.kind = kind;
        result.caption = QStringLiteral("Błąd");
        result.text = text;
        return result;
    };
    {
        QFile f(manifestPath);
        if (!f.open(QIODevice::ReadOnly))
            return refuse(TInstallResult::Refused,
                          QStringLiteral("Nie można odczytać pliku instalacyjnego: %1").arg(manifestPath));
    }
    const IniFile manifest(manifestPath);
    const QString packageFolder = QFileInfo(manifestPath).absolutePath();
    const QString cfg = QStringLiteral("CONFIG");
    const int i = manifest.readInteger(cfg, QStringLiteral("menuid"), -1);
    // There are sixteen tool slots, 0 to 15. A missing menuid reads as -1 and ends here too, with
    // no caption or text set.
    if (i < 0 || i > 15)
        return result;
    result.entry = i;
    const QString n = QString::number(i);
    const QString tools = QStringLiteral("TOOLS");
    const QString ver = manifest.readString(cfg, QStringLiteral("ver"));
    const QString installed = m_ini.readString(tools, QStringLiteral("ver") + n);
    // Only an equal version is refused; a lower one installs over a higher one.
    if (ver == installed)
        return refuse(TInstallResult::Refused, SameVersionText());
    const QString name = manifest.readString(cfg, QStringLiteral("name"));
    const QString dir = manifest.readString(cfg, QStringLiteral("dir"));
    const QString rez = manifest.readString(cfg, QStringLiteral("rez"));
    const QString run = manifest.readString(cfg, QStringLiteral("run"));
    const QString mainfile = manifest.readString(cfg, QStringLiteral("mainfile"));
    const QString comment = manifest.readString(cfg, QStringLiteral("comment"));

    // Every name is checked before anything is created.
    const QString addOnFolder = PathInside(m_programFolder, dir);
    if (addOnFolder.isEmpty())
        return refuse(TInstallResult::Refused, BadPathText(dir));
    const QString program = PathInside(addOnFolder, mainfile);
    if (program.isEmpty())
        return refuse(TInstallResult::Refused, BadPathText(mainfile));
    // `run` names a program of the package, started where it lies
    QString runPath;
    // runPath stays empty when the manifest names no program, and the start near the end tests for
    // that.
    if (!run.isEmpty()) {
        if ((runPath = PathInside(packageFolder, run)).isEmpty())
            return refuse(TInstallResult::Refused, BadPathText(run));
        const QFileInfo runFile(runPath);
        if (!runFile.isFile() || !runFile.isExecutable()) {
            WriteErrorLog(QStringLiteral("Instalacja dodatku: brak programu lub nie jest wykonywalny: ") +
                          runPath);
            return refuse(TInstallResult::RunFailed, RunFailedText(runPath));
        }
    }
    QStringList folders;
    const QString makedir = QStringLiteral("MAKEDIR");
    for (int k = 1; k <= manifestCount(manifest, makedir); ++k) {
        const QString d = manifest.readString(makedir, QStringLiteral("dir") + QString::number(k));
        const QString path = PathInside(addOnFolder, d);
        if (path.isEmpty())
            return refuse(TInstallResult::Refused,
                          BadPathText(d.isEmpty() ? QStringLiteral("dir%1").arg(k) : d));
        folders << path;
    }
    QList<TPlannedCopy> copies;
    QStringList sections{QStringLiteral("FILE")};
    if (installed.isEmpty()) // settings files of the first installation are not overwritten later
        sections << QStringLiteral("SPECFILE");
    for (const QString& section : sections)
        for (int k = 1; k <= manifestCount(manifest, section); ++k) {
            const QString f = manifest.readString(section, QStringLiteral("file") + QString::number(k));
            // an empty name would name the package folder itself
            const QString shown = f.isEmpty() ? QStringLiteral("%1/file%2").arg(section).arg(k) : f;
            // One name serves both ends, so a file keeps its subfolder: dane/tabela.txt in the
            // package goes to dane/tabela.txt in the add-on folder.
            const QString source = PathInside(packageFolder, f);
            const QString target = PathInside(addOnFolder, f);
            if (source.isEmpty() || target.isEmpty())
                return refuse(TInstallResult::Refused, BadPathText(shown));
            QString relative = f;
            relative.replace(u'\\', u'/');
            copies.append({source, QDir::cleanPath(relative), target});
        }
    // With all sources checked here, a package with a missing file is turned down while the
    // program folder is still untouched.
    for (const TPlannedCopy& c : copies)
        if (!QFileInfo(c.source).isFile() || !QFileInfo(c.source).isReadable()) {
            WriteErrorLog(QStringLiteral("Instalacja dodatku: brak pliku ") + c.source);
            return refuse(TInstallResult::CopyFailed, CopyFailedText());
        }

    // Creates the parent as well, which the staging folder needs: for dir=a/b the files wait in
    // a/.b-instalacja- plus six random characters.
    QDir().mkpath(addOnFolder);
    for (const QString& f : folders)
        QDir().mkpath(f);
    // The package's files go into a staging folder beside the add-on folder (same
    // file system), are checked there and only then renamed into place.
    const QFileInfo addOn(addOnFolder);
    // Removed with its contents when this object goes out of scope, on the failure returns too.
    QTemporaryDir staging(addOn.absolutePath() + QStringLiteral("/.") + addOn.fileName() +
                          QStringLiteral("-instalacja-XXXXXX"));
    if (!staging.isValid()) {
        WriteErrorLog(QStringLiteral("Instalacja dodatku: ") + staging.errorString());
        return refuse(TInstallResult::CopyFailed, CopyFailedText());
    }
    for (const TPlannedCopy& c : copies) {
        const QString staged = staging.path() + u'/' + c.relative;
        QDir().mkpath(QFileInfo(staged).absolutePath());
        // QFile::copy does not overwrite, so without this a repeated name would fail.
        QFile::remove(staged); // a name listed twice is copied once more
        if (!QFile::copy(c.source, staged) || QFileInfo(staged).size() != QFileInfo(c.source).size()) {
            WriteErrorLog(QStringLiteral("Instalacja dodatku: nie skopiowano ") + c.source);
            return refuse(TInstallResult::CopyFailed, CopyFailedText());
        }
    }
    // Runs only after every file was staged, so a failed copy replaces none of the add-on's
    // present files.
    for (const TPlannedCopy& c : copies) {
        const QString staged = staging.path() + u'/' + c.relative;
        if (!QFileInfo::exists(staged))
            continue; // moved already (listed twice)
        QDir().mkpath(QFileInfo(c.target).absolutePath());
        // rename() replaces an existing file in one step
        if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(c.target).constData()) !=
            0) {
            WriteErrorLog(QStringLiteral("Instalacja dodatku: nie przeniesiono ") + c.target);
            return refuse(TInstallResult::CopyFailed, CopyFailedText());
        }
    }

    // The command built from mainfile, not the manifest's dir, is what the dir key stores.
    const QString command = ToolCommandLine(program);
    const QStringList keys{QStringLiteral("name"), QStringLiteral("dir"), QStringLiteral("ver"),
                           QStringLiteral("rez")};
    // An absent key is kept apart from an empty one, so that restoring deletes it instead of
    // leaving a blank entry.
    QList<std::optional<QString>> previous;
    for (const QString& k : keys)
        previous << (m_ini.valueExists(tools, k + n) ? std::optional(m_ini.readString(tools, k + n))
                                                     : std::nullopt);
    // Writes one value per key, in the order of keys, as a single update; a key without a value is
    // deleted. False means the file could not be saved.
    auto record = [&](const QList<std::optional<QString>>& values) {
        m_ini.beginUpdate();
        for (int k = 0; k < keys.size(); ++k)
            if (values.at(k))
                m_ini.writeString(tools, keys.at(k) + n, *values.at(k));
            else
                m_ini.deleteKey(tools, keys.at(k) + n);
        return m_ini.endUpdate() && !m_ini.lastWriteFailed();
    };
    // The entry is saved before the set-up program starts, so a failed write starts nothing.
    if (!record({name, command, ver, rez}))
        return refuse(TInstallResult::CopyFailed,
                      QStringLiteral("Nie udało się zapisać ustawień dodatku w pliku %1. Dodatek nie został "
                                     "zainstalowany.")
                          .arg(m_ini.path()));
    // The program runs detached in the package folder: success means only that it started, and its
    // exit code is not awaited.
    if (!runPath.isEmpty() && !QProcess::startDetached(runPath, {}, packageFolder, &result.runPid)) {
        WriteErrorLog(QStringLiteral("Nie udało się uruchomić: ") + runPath);
        // an entry whose set-up never ran is not installed: the same version may be tried again
        record(previous);
        return refuse(TInstallResult::RunFailed, RunFailedText(runPath));
    }
    // Changed last, so the options in memory show the add-on only when both steps before
    // succeeded. Here rez comes before ver, unlike in the record above.
    m_options.tools[i] = {name, command, rez, ver};
    result.kind = TInstallResult::Installed;
    result.caption = QStringLiteral("Instalacja powiodła się");
    result.text = comment;
    return result;
}
