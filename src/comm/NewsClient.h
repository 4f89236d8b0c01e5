#pragma once
// The maker's web folder of news files (option newsURL): downloads into download/ of
// the data folder, the news, the update check, the tips and configuration updates.
#include "HttpFetch.h"
#include "NewsFiles.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

class IniFile;
struct ProgramOptions;

namespace NewsSites
{
constexpr qint64 Download = 59; // the GET failed
constexpr qint64 Disk = 60;     // the file could not be written (or its name is not a plain file name)
} // namespace NewsSites

class TNewsClient
{
public:
    TNewsClient(const QString& newsURL, const QString& dataFolder);
    void setNewsURL(const QString& url) { m_newsURL = url; }

    // Fetches newsURL + name into download/<name>; on failure status() holds the
    // numbered message and the log a coded line. Only a plain file name is taken
    // (a name from a server may not leave the folder); only a complete 2xx body is
    // kept, written beside the target first and renamed over it.
    bool FetchFile(const QString& name);
    QString status() const { return m_status; }
    QString downloadPath(const QString& name) const;
    // Ends a running FetchFile (its window is closing); it and every later one fail
    // until reset().
    void abort()
    {
        m_aborted = true;
        m_fetch.abort();
    }
    void reset() { m_aborted = false; }
    bool running() const { return m_fetch.isRunning(); }
    HttpFetch& fetch() { return m_fetch; }

    static bool PlainFileName(const QString& name) { return ::PlainFileName(name); }
    static QString DownloadError(); // "... (0)"
    static QString DiskError();     // "... (1)"

private:
    bool fail(const QString& message, qint64 code, const QString& detail);
    QString m_newsURL;
    QString m_dataFolder;
    QString m_status;
    HttpFetch m_fetch;
    bool m_aborted = false;
};

// The lines of the downloaded news file (read errors give no lines).
QStringList ShowNewsFile(TNewsClient& client, const QString& name);

// The update check: compares plenmark.ini with the published upgradeinfo.ini,
// installs new tips and applies a configuration update.
class TUpdateCheck
{
public:
    // options and programFolder: reloaded from plenmark.ini after a configuration
    // update, so the next save of the options does not write the old values back.
    TUpdateCheck(TNewsClient& client, IniFile& plenmarkIni, const QString& dataFolder,
                 ProgramOptions* options = nullptr, const QString& programFolder = QString());

    // The whole check; false (and no lines) when upgradeinfo.ini cannot be fetched.
    bool Run();
    QStringList lines() const { return m_lines; }
    bool found() const { return m_found; }

    void CheckProgramVersion();
    void UpdateTips();
    void CheckAddOnVersions();
    void ApplyConfigUpdate();

private:
    QString remote(const QString& section, const QString& key) const;
    QString local(const QString& section, const QString& key) const;
    TNewsClient& m_client;
    IniFile& m_ini;
    QString m_dataFolder;
    ProgramOptions* m_options;
    QString m_programFolder;
    QString m_info; // the downloaded upgradeinfo.ini
    QString m_comment;
    QStringList m_lines;
    bool m_found = false;
};
