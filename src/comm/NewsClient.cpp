/*
 * Fetches files from the news server into the download folder and applies what they announce.
 * TNewsClient makes the request and replaces a local file only after a complete answer.
 * TUpdateCheck::Run first fetches the upgrade index and then compares it with plenmark.ini step by
 * step, each step adding its lines to one shared report. New tips and configuration files are
 * noted in plenmark.ini only after they were stored, so an interrupted update is tried again at
 * the next check. TTipCollection reads the stored tips and draws one at random.
 */
#include "NewsClient.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "Options.h"
#include "SafePaths.h"
#include "TextCodec.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>

namespace
{
const QString kUpgradeInfo = QStringLiteral("upgradeinfo.ini");
const QString kTips = QStringLiteral("porady.dat");

QByteArray readFile(const QString& path, bool* ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}
} // namespace

QStringList DecodeLines(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One invalid UTF-8 sequence is enough to decode the whole input again as Windows-1250; the
    // two encodings are not mixed within a file.
    if (utf8.hasError())
        text = DecodeText(bytes, "WINDOWS-1250");
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(u'\n');
    // Only one empty entry is dropped: "a", "b" with a closing line feed give two lines, while an
    // empty line before the end is kept. Empty input gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line
    return lines;
}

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

bool TNewsClient::PlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // With separators ruled out here, and the two dot names above, downloadPath stays a direct
    // child of the download folder.
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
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
    // Kept in a member because Run appends it at the very end, after the other steps have added
    // their lines.
    m_comment = remote(QStringLiteral("INFORMATION"), QStringLiteral("comment"));
    const QString published = remote(QStringLiteral("VERSION"), QStringLiteral("main"));
    // Any difference counts, an older published version too.
    if (local(QStringLiteral("VERSION"), QStringLiteral("main")) != published) {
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
        // Entries that are empty on both sides compare equal as well, so unused places in the menu
        // add nothing to the report.
        if (installed == published)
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

QString TUpdateCheck::ConfigTarget(const QString& dataFolder, const QString& name)
{
    // An empty result stands for a refusal, both for a name without the .ini ending and for one
    // that PathInside turns down.
    if (!name.trimmed().endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        return QString();
    return PathInside(dataFolder, name.trimmed(), true);
}

void TUpdateCheck::ApplyConfigUpdate()
{
    const QString name = remote(QStringLiteral("INI"), QStringLiteral("file"));
    // The name of the file applied last serves as its version: a file already noted is not applied
    // twice, and a new set of changes needs a new name.
    if (name.isEmpty() || name == local(QStringLiteral("INI"), QStringLiteral("file")) ||
        !m_client.FetchFile(name))
        return;
    bool ok = false;
    const QStringList lines = DecodeLines(readFile(m_client.downloadPath(name), &ok));
    if (!ok)
        return;
    bool failed = false;
    // Each group is file, section, key and value. With 10 lines the groups at 0 and 4 are applied,
    // and g = 8 stops the loop because 11 is not below 10.
    for (qsizetype g = 0; g + 3 < lines.size(); g += 4) { // a last, partial group is ignored
        const QString file = lines[g];
        const QString section = lines[g + 1].trimmed();
        const QString key = lines[g + 2].trimmed();
        // The connection and the commands of the Add-ons menu are no server's to change.
        if (section.compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0 ||
            section.compare(QLatin1String("TOOLS"), Qt::CaseInsensitive) == 0) {
            WriteErrorLog(QStringLiteral("Aktualizacja konfiguracji %1: pominięto [%2] %3 w %4")
                              .arg(name, section, key, file));
            // A skipped group does not count as a failure, so the file can still be noted as
            // applied and the group is not tried again.
            continue;
        }
        const QString target = ConfigTarget(m_dataFolder, file);
        if (target.isEmpty()) {
            WriteErrorLog(
                QStringLiteral("Aktualizacja konfiguracji %1: niedozwolona ścieżka %2").arg(name, file));
            continue;
        }
        IniFile ini(target);
        ini.writeString(section, key, lines[g + 3]);
        // One failed write does not stop the remaining groups. The name then stays unrecorded and
        // the next check applies the whole file again, which writes the same values over those
        // already set.
        failed = failed || ini.lastWriteFailed();
    }
    if (failed)
        return; // tried again at the next check
    m_ini.writeString(QStringLiteral("INI"), QStringLiteral("file"), name);
    m_lines << QStringLiteral("Zaktualizowano pliki konfiguracyjne") << QString();
    // The changed files may hold settings already loaded, so the options in memory are read again;
    // a null pointer skips this.
    if (m_options)
        LoadOptions(m_ini, *m_options, m_programFolder);
}

// --- TTipCollection

void TTipCollection::Load(const QString& path)
{
    // Emptied before reading, so an unreadable file leaves no tips and not those of the previous
    // load.
    m_tips.clear();
    m_last = -1;
    bool ok = false;
    const QByteArray bytes = readFile(path, &ok);
    if (!ok)
        return;
    for (const QString& line : DecodeLines(bytes)) {
        if (m_tips.size() >= kMaxTips)
            break;
        // Blank lines are passed over and do not count towards kMaxTips.
        if (!line.trimmed().isEmpty())
            m_tips << line;
    }
}

int TTipCollection::NextIndex(QRandomGenerator& rng)
{
    // With a single tip the loop below would never end once that tip had been drawn, so fewer than
    // two give -1.
    if (m_tips.size() < 2)
        return -1;
    int i;
    do
        i = int(rng.bounded(quint32(m_tips.size())));
    while (i == m_last);
    // Remembered so that the next draw differs. After Load it is -1, which matches no index, so
    // the first draw is accepted at once.
    m_last = i;
    return i;
}
