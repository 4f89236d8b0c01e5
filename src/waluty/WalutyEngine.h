#pragma once
#include "RateTable.h"
#include "WalutySettings.h"

#include <QObject>
#include <QString>

#include <functional>

class HttpFetch;

// The download chain and the current rate table of the program, without windows.
// All files lie under one folder (the folder of the executable): waluty.ini,
// archiwum.dat and download/.
class TWalutyEngine : public QObject
{
    Q_OBJECT
public:
    // Status messages of the steps, numbered so users can tell which step failed.
    static QString StatusText(int number);
    static QString ConnectingText(); // "Pobieranie najnowszych kursów. Łączenie z Internetem..."
    static QString SuccessText();    // "Pobieranie zakończyło się sukcesem"

    explicit TWalutyEngine(const QString& folder, QObject* parent = nullptr);
    ~TWalutyEngine() override;

    QString folder() const { return m_folder; }
    QString iniPath() const;
    QString archivePath() const;
    QString downloadFolder() const; // with a trailing "/"
    QString indexPagePath() const;
    QString tablePath() const; // download/ + current table file name

    // Reads waluty.ini; the current table file name becomes xmlFileName.
    void ReadSettings();
    const TWalutySettings& settings() const { return m_settings; }

    QString currentTableFileName() const { return m_tableFileName; }
    void setCurrentTableFileName(const QString& name) { m_tableFileName = name; }

    // The steps; each returns true on success and leaves its numbered message
    // in uwagi() on failure.
    bool DownloadIndexPage();
    bool FindTableFileName();
    bool DownloadRateTable();
    bool ParseRateTable();
    // The four steps in order; the first failure ends the chain. A failed parse
    // leaves the rate table as it was before the refresh.
    bool RunRefreshChain();

    const TRateTable& rateTable() const { return m_table; }
    QString uwagi() const { return m_uwagi; }
    void setUwagi(const QString& text);

    // The longest wait for the server (default 30 s) and the longest a download
    // may take as a whole (default HttpFetch::DefaultTotalTimeoutMs).
    void setTimeout(int ms);
    void setTotalTimeout(int ms);
    // Ends a download that is waiting (the window is closing).
    void abort();
    bool isDownloading() const;

signals:
    void uwagiChanged(const QString& text);

private:
    // With `accept` the body is taken into memory and written only when accept(body)
    // holds; otherwise the step fails with refusedError and the file stays as it was.
    bool fetch(const QString& url, const QString& path, int createError, int getError,
               const std::function<bool(const QByteArray&)>& accept = {}, int refusedError = 0);

    QString m_folder;
    TWalutySettings m_settings;
    QString m_tableFileName;
    TRateTable m_table;
    QString m_uwagi;
    HttpFetch* m_http;
};
