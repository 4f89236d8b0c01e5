#pragma once
// The communication subsystem in the organizer: "Wyślij wiadomość" of the tree menu,
// the message definitions page of "Słowniki", the Help menu (manual, support
// request, tips, update check, news, about box) and the Add-ons menu.
#include "MapiSendMail.h"

#include <QObject>
#include <QString>

#include <functional>

class TfAbout;
class TfBiblioteka;
class TfNews;
class TfPoradaDnia;
class TfSendEmail;
class TMessageDefsPage;
class TProjectsPage;
struct TOrganizerContext;

class TCommModule : public QObject
{
    Q_OBJECT
public:
    TCommModule(TOrganizerContext& ctx, TProjectsPage* projects, TfBiblioteka* biblioteka,
                const QString& programFolder);

    TfSendEmail* sendWindow() const { return m_send; }
    TMessageDefsPage* definitionsPage() const { return m_defs; }
    TfNews* newsWindow() const { return m_news; }
    TfNews* updateWindow() const { return m_update; }
    TfPoradaDnia* tipWindow() const { return m_tips; }
    TfAbout* aboutWindow() const { return m_about; }
    TMapiSendMail& mail() { return m_mail; }
    // The file dialog of the installer (tests answer it themselves).
    void setFileChooser(std::function<QString()> fn) { m_chooseFile = std::move(fn); }
    // The subject of the support request: the version and the workstation.
    QString SupportSubject() const;

public slots:
    void sendEmailClick();
    void SBMessageDefClick();
    void openDictionariesClick();
    void manualClick();
    void technicalSupportClick();
    void tipOfTheDayClick();
    void checkUpdateClick();
    void latestNewsClick();
    void aboutClick();
    void installAddonClick();
    void FillToolsMenu();
    void toolClick(int entry);
    void TipOfTheDay(); // at start, when the option asks for it

private:
    void connectAction(const char* name, void (TCommModule::*slot)());

    TOrganizerContext& m_ctx;
    TProjectsPage* m_projects;
    TfBiblioteka* m_biblioteka;
    QString m_programFolder;
    TMapiSendMail m_mail; // the support request
    TfSendEmail* m_send = nullptr;
    TMessageDefsPage* m_defs = nullptr;
    TfNews* m_news = nullptr;
    TfNews* m_update = nullptr;
    TfPoradaDnia* m_tips = nullptr;
    TfAbout* m_about = nullptr;
    std::function<QString()> m_chooseFile;
};

TCommModule* InstallComm(TOrganizerContext& ctx, TProjectsPage* projects, TfBiblioteka* biblioteka,
                         const QString& programFolder);
