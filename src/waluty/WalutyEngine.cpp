#include "WalutyEngine.h"
#include "HttpFetch.h"
#include "IniFile.h"

#include "ElementScanner.h"

#include <QBuffer>
#include <QSaveFile>
#include <QUrl>

QString TWalutyEngine::StatusText(int number)
{
    switch (number) {
    case 1:
        return QStringLiteral("Wystąpił błąd podczas otwierania danych NBP do analizy (1)");
    case 2:
        return QStringLiteral("Wystąpił błąd podczas analizy danych NBP (2)");
    case 3:
        return QStringLiteral("Nie znaleziono pliku XML zawierającego kursy walut (3)");
    case 4:
        return QStringLiteral("Nastąpił błąd podczas pobierania pliku z Internetu (4)");
    case 5:
        return QStringLiteral("Nastąpił błąd podczas pobierania tabeli kursów walut z Internetu (5)");
    case 6:
        return QStringLiteral("Nastąpił błąd podczas zapisywania pliku na dysku (6)");
    case 7:
        return QStringLiteral("Nastąpił błąd podczas zapisywania tabeli kursów walut na dysku twardym (7)");
    }
    // A number outside 1 to 7 gives an empty text.
    return {};
}

QString TWalutyEngine::ConnectingText()
{
    return QStringLiteral("Pobieranie najnowszych kursów. Łączenie z Internetem...");
}

QString TWalutyEngine::SuccessText()
{
    return QStringLiteral("Pobieranie zakończyło się sukcesem");
}

TWalutyEngine::TWalutyEngine(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder), m_http(new HttpFetch(this))
{
}

TWalutyEngine::~TWalutyEngine() = default;

QString TWalutyEngine::iniPath() const
{
    return m_folder + QStringLiteral("/waluty.ini");
}
QString TWalutyEngine::archivePath() const
{
    return m_folder + QStringLiteral("/archiwum.dat");
}
QString TWalutyEngine::downloadFolder() const
{
    return m_folder + QStringLiteral("/download/");
}
QString TWalutyEngine::indexPagePath() const
{
    return downloadFolder() + QStringLiteral("nbphtml.dat");
}
QString TWalutyEngine::tablePath() const
{
    return downloadFolder() + m_tableFileName;
}

void TWalutyEngine::ReadSettings()
{
    m_settings.Read(IniFile(iniPath()));
    // From here the two names can part: setCurrentTableFileName moves only m_tableFileName, so an
    // archived table opened by the user does not change the name stored for the next start.
    m_tableFileName = m_settings.xmlFileName;
}

void TWalutyEngine::setUwagi(const QString& text)
{
    // Stored before the signal goes out, so a slot that asks uwagi() already gets the new text.
    m_uwagi = text;
    emit uwagiChanged(text);
}

void TWalutyEngine::setTimeout(int ms)
{
    m_http->setTimeout(ms);
}

void TWalutyEngine::setTotalTimeout(int ms)
{
    m_http->setTotalTimeout(ms);
}

void TWalutyEngine::abort()
{
    m_http->abort();
}

bool TWalutyEngine::isDownloading() const
{
    return m_http->isRunning();
}

// The file is written as the body arrives, but under a temporary name: an
// existing file (a table the archive refers to) is replaced only by a complete one.
bool TWalutyEngine::fetch(const QString& url, const QString& path, int createError, int getError,
                          const std::function<bool(const QByteArray&)>& accept, int refusedError)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setUwagi(StatusText(createError));
        return false;
    }
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    if (!m_http->get(QUrl(url), accept ? static_cast<QIODevice*>(&body) : &file,
                     HttpFetch::MaxRateFileBytes)) {
        file.cancelWriting();
        setUwagi(StatusText(getError));
        return false;
    }
    if (accept) {
        if (!accept(body.data())) {
            file.cancelWriting();
            setUwagi(StatusText(refusedError));
            return false;
        }
        if (file.write(body.data()) != body.data().size()) {
            file.cancelWriting();
            setUwagi(StatusText(createError));
            return false;
        }
    }
    if (!file.commit()) {
        setUwagi(StatusText(createError));
        return false;
    }
    return true;
}

bool TWalutyEngine::DownloadIndexPage()
{
    // The two settings are joined as they stand, so NBPUrl has to end with its slash. 6 reports a
    // disk error, 4 a failed transfer.
    return fetch(m_settings.NBPUrl + m_settings.HTMLname, indexPagePath(), 6, 4);
}

bool TWalutyEngine::FindTableFileName()
{
    QString name;
    switch (ScanIndexPage(indexPagePath(), m_settings, &name)) {
    case IndexScan::Unreadable:
        setUwagi(StatusText(1));
        return false;
    case IndexScan::NoLine:
        // The former name stays and the step still counts as done, so the chain goes on with the
        // table named before.
        setUwagi(StatusText(2));
        return true;
    case IndexScan::Found:
        break;
    }
    if (!IsPlainFileName(name)) {
        // a name reaching out of download/ is not taken
        setUwagi(StatusText(2));
        return true;
    }
    m_tableFileName = name;
    // Both names change before the write, so they hold the new name even when waluty.ini cannot be
    // written and the step fails.
    m_settings.xmlFileName = name;
    IniFile ini(iniPath());
    if (!TWalutySettings::WriteTableFileName(ini, name)) {
        setUwagi(StatusText(1));
        return false;
    }
    return true;
}

bool TWalutyEngine::DownloadRateTable()
{
    if (!IsPlainFileName(m_tableFileName) || m_tableFileName.isEmpty()) {
        setUwagi(StatusText(7));
        return false;
    }
    // Only a table that reads as one replaces the file: the archive may refer to a
    // good copy under the same name.
    const auto isTable = [this](const QByteArray& data) {
        TRateTable probe;
        return ParseRateTableLines(TLines(data), m_settings, &probe);
    };
    return fetch(m_settings.xmlUrl + m_tableFileName, tablePath(), 7, 5, isTable, 3);
}

bool TWalutyEngine::ParseRateTable()
{
    if (!IsPlainFileName(m_tableFileName) || m_tableFileName.isEmpty() ||
        !ParseRateTableFile(tablePath(), m_settings, &m_table)) {
        // Needed for a refused name: the parser, which empties the positions itself on failure, is
        // then not called at all.
        m_table.positions.clear();
        setUwagi(StatusText(3));
        return false;
    }
    return true;
}

bool TWalutyEngine::RunRefreshChain()
{
    if (!DownloadIndexPage())
        return false;
    // The name of the table shown: a refused table leaves it as the one the next start
    // opens, not the name of a file that was never stored.
    const QString shownName = m_tableFileName;
    if (!FindTableFileName())
        return false;
    const auto restoreShownName = [&] {
        if (shownName.isEmpty() || shownName == m_tableFileName)
            return;
        m_tableFileName = shownName;
        m_settings.xmlFileName = shownName;
        IniFile ini(iniPath());
        TWalutySettings::WriteTableFileName(ini, shownName);
    };
    if (!DownloadRateTable()) {
        restoreShownName();
        return false;
    }
    // A fetched table that does not parse leaves the table shown before in place:
    // the grid and the converter's lists go on showing it and reckon with its rates.
    const TRateTable shown = m_table;
    if (ParseRateTable())
        return true;
    m_table = shown;
    restoreShownName();
    return false;
}
