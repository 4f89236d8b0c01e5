#include "NewsClient.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "Options.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

namespace
{
const QString kUpgradeInfo = QStringLiteral("upgradeinfo.ini");
const QString kTips = QStringLiteral("porady.dat");
const QString kVersion = QStringLiteral("VERSION");

QByteArray readFile(const QString& path, bool* ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}
} // namespace

// --- TNewsClient

TNewsClient::TNewsClient(const QString& newsURL, const QString& dataFolder)
    : m_newsURL(newsURL), m_dataFolder(dataFolder)
{
}

QString TNewsClient::DownloadError()
{
    return QStringLiteral("Nastąpił błąd podczas pobierania pliku z Internetu (0)");
}

QString TNewsClient::DiskError()
{
    return QStringLiteral("Nastąpił błąd podczas zapisywania pliku na dysku (1)");
}

QString TNewsClient::downloadPath(const QString& name) const
{
    return m_dataFolder + QStringLiteral("/download/") + name;
}

bool TNewsClient::fail(const QString& message, qint64 code, const QString& detail)
{
    // The status gets the general message only, while the detail goes to the log. The result is
    // always false, so that callers can return the call itself.
    m_status = message;
    WriteErrorLog(CodedLogText(code, message + QStringLiteral(": ") + detail));
    return false;
}

bool TNewsClient::FetchFile(const QString& name)
{
    m_status.clear();
    if (m_aborted)
        return fail(DownloadError(), NewsSites::Download, QStringLiteral("przerwano"));
    if (!PlainFileName(name))
        return fail(DiskError(), NewsSites::Disk,
                    QStringLiteral("niedozwolona nazwa pliku \"%1\"").arg(name));
    const QUrl base(m_newsURL);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return fail(DownloadError(), NewsSites::Download, QStringLiteral("adres \"%1\"").arg(m_newsURL));
    // The encoded name is put straight behind the base, which therefore has to end with its own
    // slash. Encoding keeps a character such as ? or # part of the name: "a b.ini" is requested as
    // a%20b.ini.
    const QUrl url(m_newsURL + QString::fromLatin1(QUrl::toPercentEncoding(name)), QUrl::StrictMode);
    const QString folder = m_dataFolder + QStringLiteral("/download");
    if (!QDir().mkpath(folder))
        return fail(DiskError(), NewsSites::Disk, folder);
    // QSaveFile writes to a temporary file beside the target, so an earlier download survives
    // until commit succeeds.
    QSaveFile out(downloadPath(name));
    if (!out.open(QIODevice::WriteOnly))
        return fail(DiskError(), NewsSites::Disk, out.fileName() + QStringLiteral(": ") + out.errorString());
    const bool got = m_fetch.get(url, &out, HttpFetch::MaxSmallFileBytes);
    // An error page (401, 407 complete with their body) is no file of the server's.
    if (!got || m_fetch.status() < 200 || m_fetch.status() > 299) {
        out.cancelWriting();
        const QString why = got ? QStringLiteral("HTTP %1").arg(m_fetch.status()) : m_fetch.errorString();
        return fail(DownloadError(), NewsSites::Download, url.toString() + QStringLiteral(": ") + why);
    }
    if (!out.commit())
        return fail(DiskError(), NewsSites::Disk, out.fileName() + QStringLiteral(": ") + out.errorString());
    return true;
}

QStringList ShowNewsFile(TNewsClient& client, const QString& name)
{
    bool ok = false;
    const QByteArray bytes = readFile(client.downloadPath(name), &ok);
    // A file that cannot be read gives an empty list, the same as an empty file.
    return ok ? DecodeLines(bytes) : QStringList();
}

// --- TUpdateCheck

TUpdateCheck::TUpdateCheck(TNewsClient& client, IniFile& plenmarkIni, const QString& dataFolder,
                           ProgramOptions* options, const QString& programFolder)
    : m_client(client), m_ini(plenmarkIni), m_dataFolder(dataFolder), m_options(options),
      m_programFolder(programFolder), m_info(client.downloadPath(kUpgradeInfo))
{
}

QString TUpdateCheck::remote(const QString& section, const QString& key) const
{
    // The index is opened anew at each call, so the values come from the file just downloaded and
    // not from one read when the object was built. Trimming keeps stray blanks from passing for a
    // new version.
    return IniFile(m_info).readString(section, key).trimmed();
}

QString TUpdateCheck::local(const QString& section, const QString& key) const
{
    return m_ini.readString(section, key).trimmed();
}

bool TUpdateCheck::Run()
{
    m_lines.clear();
    m_found = false;
    // Without the index there is nothing to compare; the report stays empty and the caller gets
    // false.
    if (!m_client.FetchFile(kUpgradeInfo))
        return false;
    CheckProgramVersion();
    UpdateTips();
    CheckAddOnVersions();
    ApplyConfigUpdate();
    // Only a program or add-on difference sets m_found. Fresh tips or configuration alone add
    // their own lines and are still followed by the closing sentence about no newer version.
    if (!m_lines.isEmpty() && m_found)
        m_lines << QString() << m_comment;
    else
        m_lines << QStringLiteral("Brak aktualizacji. Posiadasz najnowszą wersję programu");
    return true;
}

void TUpdateCheck::CheckProgramVersion()
{
    m_comment = remote(QStringLiteral("INFORMATION"), QStringLiteral("comment"));
    const QString published = remote(kVersion, QStringLiteral("main"));
    QString installed = local(kVersion, QStringLiteral("main"));
    if (!CompareVersions(installed, installed))
        installed = ProgramVersion(); // the stored text is no version: this program's
    // Only a newer version is offered; one that is no version number is not.
    const std::optional<int> c = CompareVersions(published, installed);
    if (!c) {
        if (!published.isEmpty())
            WriteErrorLog(QStringLiteral("Sprawdzenie aktualizacji: wersja \"%1\" nie jest numerem wersji")
                              .arg(published));
        return;
    }
    if (*c > 0) {
        m_lines << QStringLiteral("Jest już nowsza wersja programu o numerze ") + published << QString();
        m_found = true;
    }
}

void TUpdateCheck::UpdateTips()
{
    const QString published = remote(QStringLiteral("VERSION"), QStringLiteral("tips"));
    // The order matters: the tips are fetched only when the version differs, so an unchanged
    // collection costs no request.
    if (local(QStringLiteral("VERSION"), QStringLiteral("tips")) == published || !m_client.FetchFile(kTips))
        return;
    bool ok = false;
    const QByteArray bytes = readFile(m_client.downloadPath(kTips), &ok);
    if (!ok)
        return;
    // The old collection stays whole until the new one is complete on disk.
    QSaveFile tips(m_dataFolder + u'/' + kTips);
    if (!tips.open(QIODevice::WriteOnly) || tips.write(bytes) != bytes.size() || !tips.commit())
        return;
    // The version is noted after the file is committed. Were it written first, a failed save would
    // leave the old tips marked as new and they would not be fetched again.
    m_ini.writeString(QStringLiteral("VERSION"), QStringLiteral("tips"), published);
    if (m_ini.lastWriteFailed())
        return;
    m_lines << QStringLiteral("Pobrano nowy komplet porad dnia") << QString();
}

void TUpdateCheck::CheckAddOnVersions()
{
    const QString tools = QStringLiteral("TOOLS");
    for (int i = 0; i < 16; ++i) {
        const QString n = QString::number(i);
        const QString installed = local(tools, QStringLiteral("ver") + n);
        const QString published = remote(tools, QStringLiteral("ver") + n);
        if (installed == published || published.isEmpty())
            continue;
        // Two version numbers: only a newer published one counts.
        const std::optional<int> c = CompareVersions(published, installed);
        if (c && *c <= 0)
            continue;
        m_lines << (installed.isEmpty() ? QStringLiteral("Ukazał się nowy dodatek ")
                                        : QStringLiteral("Jest już nowsza wersja dodatku ")) +
                       remote(tools, QStringLiteral("name") + n) + QStringLiteral(" o numerze ") + published;
        const QString comment = remote(tools, QStringLiteral("comment") + n);
        if (!comment.isEmpty())
            m_lines << comment;
        m_lines << QString();
        m_found = true;
    }
}

void TUpdateCheck::ApplyConfigUpdate()
{
    const QString name = remote(QStringLiteral("INI"), QStringLiteral("file"));
    if (name.isEmpty() || name == local(QStringLiteral("INI"), QStringLiteral("file")) ||
        !m_client.FetchFile(name))
        return;
    bool ok = false;
    const QByteArray bytes = readFile(m_client.downloadPath(name), &ok);
    if (!ok)
        return;
    const ConfigUpdateResult r = ApplyConfigChanges(m_dataFolder, ParseConfigUpdate(bytes));
    for (const QString& refusal : r.refusals)
        WriteErrorLog(QStringLiteral("Aktualizacja konfiguracji %1: odrzucono %2").arg(name, refusal));
    if (r.failed > 0)
        return; // tried again at the next check
    // A refused group stays refused: the update is not fetched again for it.
    m_ini.writeString(QStringLiteral("INI"), QStringLiteral("file"), name);
    if (r.applied > 0)
        m_lines << QStringLiteral("Zaktualizowano pliki konfiguracyjne") << QString();
    if (!r.refusals.isEmpty())
        m_lines << QStringLiteral(
                       "Odrzucono niedozwolone zmiany konfiguracji: %1 (szczegóły w dzienniku błędów)")
                       .arg(r.refusals.size())
                << QString();
    if (m_options && r.applied > 0)
        LoadOptions(m_ini, *m_options, m_programFolder);
}
