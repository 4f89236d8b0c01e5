#pragma once
// The news window ("Wiadomości") and the update window ("Sprawdzenie aktualizacji"):
// one window, two uses. The download starts after the window's first paint, with
// "OK" disabled; closing the window meanwhile ends the download.
#include "NewsClient.h"

#include <QDialog>

class IniFile;
class QLabel;
class QPlainTextEdit;
class QPushButton;
struct ProgramOptions;

class TfNews : public QDialog
{
    Q_OBJECT
public:
    enum Mode { News, Update };
    TfNews(Mode mode, ProgramOptions& options, IniFile* ini, const QString& dataFolder,
           const QString& programFolder, QWidget* parent = nullptr);

    QPlainTextEdit* news() const { return m_news; }
    QLabel* uwagi() const { return m_uwagi; }
    QPushButton* ok1() const { return m_ok; }
    TNewsClient& client() { return m_client; }
    bool busy() const { return m_busy; }

public slots:
    void FormPaint(); // the download and its display
    void reject() override;

signals:
    void finished(); // the work of the first paint is done

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    Mode m_mode;
    ProgramOptions& m_options;
    IniFile* m_ini;
    QString m_dataFolder;
    QString m_programFolder;
    TNewsClient m_client;
    QPlainTextEdit* m_news;
    QLabel* m_uwagi;
    QPushButton* m_ok;
    bool m_paintPending = false;
    bool m_busy = false;
};
