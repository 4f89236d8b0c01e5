#pragma once
#include <QString>
#include <QStringList>
#include <array>

class IniFile;

struct ToolEntry {
    QString name; // menu caption; empty hides the entry
    QString dir;  // command line
    QString rez;
    QString ver;
};

// The workstation options of plenmark.ini ([TOOLS], [VERSION], [OPTIONS], [CHOICE]).
struct ProgramOptions {
    std::array<ToolEntry, 16> tools;
    QString version; // shown in the title

    // [OPTIONS] texts: read only, never written by SaveOptions
    QString newsFileName;
    QString newsURL;
    QString URLRaporty;
    QString URLMain;
    QString Email;

    bool pokazujPoradeDnia = true;
    bool pytajPrzedZamknieciem = true;
    bool pytajPrzedKasowaniem = true;
    bool pytajPrzedKasowaniemWDrzewie = true;
    int dataWsteczna = 7;
    int dataWstecznaMin = 0;
    bool sprawdzajNotatki = true;
    bool sprawdzajTerminy = true;
    bool pelnaNazwaElementuTerminu = true;
    bool pytajGdyBylaZmiana = true;
    bool zapamietajFilty = false;
    bool cbSendAsSMTP = false;
    bool cbProjects = true, cbTasks = true, cbNotes = true, cbScheduler = true, cbMeetings = true,
         cbProgress = true, cbTodo = true;
    bool cbRapZaakceptowal = true, cbRapWystawil = true, cbRapData = true, cbRapFirma = true;
    int mainWinWidth = -1;
    int mainWinHeight = -1;
    int splitPosition = -1;
    bool cbFirstLog = true;
    bool dodajUseraDoNazwyTask = true;
    bool dodajSlowoKopiuj = true;
    bool potwierdzZmianeStatusu = true;

    // [CHOICE]
    bool projCbStartDate = true, projCbEndDate = true, projCbDeathline = true;
    int projStatus = 1;
    int projSpinStartDate = 0, projSpinEndDate = 0, projSpinDeathline = 0;
    int mtaskStatus = 1;
    bool taskCbStartNotify = true, taskCbFinishNotify = true, taskCbDeathline = true;
    int taskStatus = 1;
    int taskSpinStartNotify = 0, taskSpinFinishNotify = 0, taskSpinDeathline = 0;
};

// Default addresses of the maker (settings of the installation).
namespace OptionDefaults
{
extern const char* const newsURL;
extern const char* const URLRaporty;
extern const char* const URLMain;
extern const char* const Email;
} // namespace OptionDefaults

QString ProgramVersion();  // "2.1"
QString PlenmarkIniPath(); // <data folder>/plenmark.ini

// The command line of a tool entry: the program path in double quotes (a quote in
// it written as three, as QProcess::splitCommand reads it back), so a folder name
// with blanks stays one program; each argument after a blank, quoted the same way
// when it holds a blank or a quote.
QString ToolCommandLine(const QString& program, const QStringList& arguments = {});
// The command line entry `index` starts: "#" in entry 0 or 1 stands for the standard
// place of the first two add-ons below the organizer's folder (waluty/waluty,
// tarsilo/tarsilo); any other text is used as it is.
QString ToolEntryCommand(const ProgramOptions& o, int index, const QString& programFolder);
// Starts an entry's command line without waiting. False, with a line in the error
// log, when it names no program or the program cannot be started.
bool StartTool(const QString& commandLine);

// programFolder: the folder of the organizer's executable (entry 15 points below it).
void LoadOptions(IniFile& ini, ProgramOptions& o, const QString& programFolder);
enum class SaveScope { All, GeometryOnly };
void SaveOptions(IniFile& ini, const ProgramOptions& o, SaveScope scope);

// Set while the main window is destroyed: from then on SaveOptions writes nothing.
void SetNoMoreSettingsWrites(bool on);
bool NoMoreSettingsWrites();
