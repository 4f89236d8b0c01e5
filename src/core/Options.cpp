/*
 * Moves the workstation options between plenmark.ini and a ProgramOptions value, and builds and
 * starts the command lines of the tool entries. LoadOptions may itself write the version key;
 * SaveOptions writes back switches, numbers and window geometry, but not the tools or the address
 * texts. Both walk the same two key tables. A tool entry passes through ToolEntryCommand to get
 * its command line, which StartTool splits again into program and arguments.
 */
#include "Options.h"

#include "ErrorLog.h"
#include "IniFile.h"
#include "platform/DataFolder.h"
#include <QFileInfo>

#include <QFileInfo>
#include <QProcess>

namespace OptionDefaults
{
const char* const newsURL = "https://www.quillbyte.pl/plenmark/news/";
const char* const URLRaporty = "https://www.quillbyte.pl/plenmark/raporty.html";
const char* const URLMain = "https://www.quillbyte.pl";
const char* const Email = "pomoc@quillbyte.pl";
} // namespace OptionDefaults

namespace
{
// SaveOptions checks this before touching the file; LoadOptions does not, so its version writes
// still happen while it is set.
bool g_noMoreWrites = false;
const QString OPT = QStringLiteral("OPTIONS");
const QString CHO = QStringLiteral("CHOICE");
const QString TOOLS = QStringLiteral("TOOLS");
const QString VER = QStringLiteral("VERSION");

// One table of the boolean and integer keys keeps reading and writing in step.
struct BoolKey {
    const char* section;
    const char* key;
    // A pointer to member lets one loop reach this field in any ProgramOptions object. The table
    // holds no default, as LoadOptions takes it from a freshly constructed object.
    bool ProgramOptions::*field;
    bool saved; // written by SaveOptions(All)
};
struct IntKey {
    const char* section;
    const char* key;
    int ProgramOptions::*field;
    // Used when the key is missing. It repeats the initialiser in ProgramOptions, so change both
    // together: dataWsteczna is 7 in each place.
    int def;
    bool saved;
};

const BoolKey kBools[] = {
    {"OPTIONS", "pokazujPoradeDnia", &ProgramOptions::pokazujPoradeDnia, true},
    {"OPTIONS", "pytajPrzedZamknieciem", &ProgramOptions::pytajPrzedZamknieciem, true},
    {"OPTIONS", "pytajPrzedKasowaniem", &ProgramOptions::pytajPrzedKasowaniem, true},
    {"OPTIONS", "pytajPrzedKasowaniemWDrzewie", &ProgramOptions::pytajPrzedKasowaniemWDrzewie, true},
    {"OPTIONS", "sprawdzajNotatki", &ProgramOptions::sprawdzajNotatki, true},
    {"OPTIONS", "sprawdzajTerminy", &ProgramOptions::sprawdzajTerminy, true},
    {"OPTIONS", "pelnaNazwaElementuTerminu", &ProgramOptions::pelnaNazwaElementuTerminu, true},
    {"OPTIONS", "pytajGdyBylaZmiana", &ProgramOptions::pytajGdyBylaZmiana, true},
    {"OPTIONS", "zapamietajFilty", &ProgramOptions::zapamietajFilty, true},
    {"OPTIONS", "cbSendAsSMTP", &ProgramOptions::cbSendAsSMTP, true},
    {"OPTIONS", "cbProjects", &ProgramOptions::cbProjects, true},
    {"OPTIONS", "cbTasks", &ProgramOptions::cbTasks, true},
    {"OPTIONS", "cbNotes", &ProgramOptions::cbNotes, true},
    {"OPTIONS", "cbScheduler", &ProgramOptions::cbScheduler, true},
    {"OPTIONS", "cbMeetings", &ProgramOptions::cbMeetings, true},
    {"OPTIONS", "cbProgress", &ProgramOptions::cbProgress, true},
    {"OPTIONS", "cbTodo", &ProgramOptions::cbTodo, true},
    {"OPTIONS", "cbRapZaakceptowal", &ProgramOptions::cbRapZaakceptowal, true},
    {"OPTIONS", "cbRapWystawil", &ProgramOptions::cbRapWystawil, true},
    {"OPTIONS", "cbRapData", &ProgramOptions::cbRapData, true},
    {"OPTIONS", "cbRapFirma", &ProgramOptions::cbRapFirma, true},
    {"OPTIONS", "cbFirstLog", &ProgramOptions::cbFirstLog, true},
    {"OPTIONS", "dodajUseraDoNazwyTask", &ProgramOptions::dodajUseraDoNazwyTask, true},
    {"OPTIONS", "dodajSlowoKopiuj", &ProgramOptions::dodajSlowoKopiuj, true},
    {"OPTIONS", "potwierdzZmianeStatusu", &ProgramOptions::potwierdzZmianeStatusu, true},
    {"CHOICE", "projCbStartDate", &ProgramOptions::projCbStartDate, true},
    {"CHOICE", "projCbEndDate", &ProgramOptions::projCbEndDate, true},
    {"CHOICE", "projCbDeathline", &ProgramOptions::projCbDeathline, true},
    {"CHOICE", "taskCbStartNotify", &ProgramOptions::taskCbStartNotify, true},
    {"CHOICE", "taskCbFinishNotify", &ProgramOptions::taskCbFinishNotify, true},
    {"CHOICE", "taskCbDeathline", &ProgramOptions::taskCbDeathline, true},
};

// The three geometry rows have saved = false because SaveOptions writes them by hand in either
// scope, outside the loop for SaveScope::All.
const IntKey kInts[] = {
    {"OPTIONS", "dataWsteczna", &ProgramOptions::dataWsteczna, 7, true},
    {"OPTIONS", "dataWstecznaMin", &ProgramOptions::dataWstecznaMin, 0, true},
    {"OPTIONS", "mainWinWidth", &ProgramOptions::mainWinWidth, -1, false},
    {"OPTIONS", "mainWinHeight", &ProgramOptions::mainWinHeight, -1, false},
    {"OPTIONS", "splitPosition", &ProgramOptions::splitPosition, -1, false},
    {"CHOICE", "projStatus", &ProgramOptions::projStatus, 1, true},
    {"CHOICE", "projSpinStartDate", &ProgramOptions::projSpinStartDate, 0, true},
    {"CHOICE", "projSpinEndDate", &ProgramOptions::projSpinEndDate, 0, true},
    {"CHOICE", "projSpinDeathline", &ProgramOptions::projSpinDeathline, 0, true},
    {"CHOICE", "mtaskStatus", &ProgramOptions::mtaskStatus, 1, true},
    {"CHOICE", "taskStatus", &ProgramOptions::taskStatus, 1, true},
    {"CHOICE", "taskSpinStartNotify", &ProgramOptions::taskSpinStartNotify, 0, true},
    {"CHOICE", "taskSpinFinishNotify", &ProgramOptions::taskSpinFinishNotify, 0, true},
    {"CHOICE", "taskSpinDeathline", &ProgramOptions::taskSpinDeathline, 0, true},
};
} // namespace

// LoadOptions stores this text when the file holds another one, so raising it here updates the
// file at the next load.
QString ProgramVersion()
{
    return QStringLiteral("2.1");
}

QString PlenmarkIniPath()
{
    return GetDataFolder() + QStringLiteral("/plenmark.ini");
}

void SetNoMoreSettingsWrites(bool on)
{
    g_noMoreWrites = on;
}

bool NoMoreSettingsWrites()
{
    return g_noMoreWrites;
}

namespace
{
// Inside double quotes QProcess::splitCommand reads three quotes in a row as one literal quote, so
// a"b becomes "a"""b" and comes back unchanged. A lone quote would end the quoted part.
QString quotedForSplit(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\"\""));
    return u'"' + quoted + u'"';
}

bool needsQuotes(const QString& text)
{
    for (const QChar c : text)
        if (c.isSpace() || c == u'"')
            return true;
    return false;
}
} // namespace

QString ToolCommandLine(const QString& program, const QStringList& arguments)
{
    QString line = quotedForSplit(program);
    for (const QString& a : arguments)
        line += u' ' + (needsQuotes(a) ? quotedForSplit(a) : a);
    return line;
}

QString ToolEntryCommand(const ProgramOptions& o, int index, const QString& programFolder)
{
    // The bounds match the 16 elements of tools. An index outside them yields an empty string, for
    // which StartTool returns false.
    if (index < 0 || index > 15)
        return QString();
    // The "#" marker is resolved at each call and not at loading, so the entry follows the folder
    // passed in. From entry 2 on "#" has no special meaning and is returned as text.
    const QString& dir = o.tools[index].dir;
    if (dir == QLatin1String("#") && index == 0)
        return ToolCommandLine(programFolder + QStringLiteral("/waluty/waluty"));
    if (dir == QLatin1String("#") && index == 1)
        return ToolCommandLine(programFolder + QStringLiteral("/tarsilo/tarsilo"));
    return dir;
}

bool StartTool(const QString& commandLine)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return false;
    const QString program = parts.takeFirst();
    // A detached process keeps running after the organizer ends. True means that it was started,
    // not that it did its work.
    if (QProcess::startDetached(program, parts))
        return true;
    WriteErrorLog(QStringLiteral("Nie udało się uruchomić: ") + program);
    return false;
}

// Order matters: the stored tools are read first, so the shipped ones fill only empty places, and
// entry 15 is overwritten afterwards whatever the file holds. The version key is settled before it
// is read into o.version.
void LoadOptions(IniFile& ini, ProgramOptions& o, const QString& programFolder)
{
    for (int i = 0; i < 16; ++i) {
        const QString n = QString::number(i);
        o.tools[i].dir = ini.readString(TOOLS, QStringLiteral("dir") + n);
        o.tools[i].name = ini.readString(TOOLS, QStringLiteral("name") + n);
        o.tools[i].rez = ini.readString(TOOLS, QStringLiteral("rez") + n);
        o.tools[i].ver = ini.readString(TOOLS, QStringLiteral("ver") + n);
    }
    // The two tools shipped with the organizer are listed from the start where they lie
    // beside it (an installed tree cannot take "Zainstaluj dodatek", its folder is
    // read-only); an installed add-on's own entry comes first. Kept in memory only, so a
    // later installation of the package still counts as the first one.
    static const struct {
        // Index and path must agree with ToolEntryCommand, which turns the marker of entries 0 and
        // 1 back into the same two paths.
        int index;
        const char* program;
        const char* name;
    } kShippedTools[] = {{0, "/waluty/waluty", "Kursy walut NBP"}, {1, "/tarsilo/tarsilo", "Lista banków"}};
    for (const auto& t : kShippedTools) {
        ToolEntry& tool = o.tools[t.index];
        const QFileInfo program(programFolder + QLatin1String(t.program));
        // An entry with its own command is left alone, and the marker is set only when there is an
        // executable file to start.
        if (tool.dir.isEmpty() && program.isFile() && program.isExecutable()) {
            tool.dir = QStringLiteral("#");
            tool.name = QString::fromUtf8(t.name);
        }
    }

    // The version steps of the older releases; the net effect is "2.1".
    if (ini.readString(VER, QStringLiteral("main"), QStringLiteral("1.0.9")) != QLatin1String("1.0.9"))
        ini.writeString(VER, QStringLiteral("main"), QStringLiteral("1.0.9"));
    o.tools[15].name = QStringLiteral("Archiwizacja bazy danych");
    // With /opt/plenmark as the folder this gives "/opt/plenmark/archiwizacja/dorvask" PK. It is
    // worked out at each load, so a moved installation needs no change in the file.
    o.tools[15].dir =
        ToolCommandLine(programFolder + QStringLiteral("/archiwizacja/dorvask"), {QStringLiteral("PK")});
    o.tools[15].rez.clear();
    o.tools[15].ver.clear();
    // A missing value counts as different too, or a fresh file would show version "0".
    if (!ini.valueExists(VER, QStringLiteral("main")) ||
        ini.readString(VER, QStringLiteral("main"), ProgramVersion()) != ProgramVersion())
        ini.writeString(VER, QStringLiteral("main"), ProgramVersion());
    // Read back from the file, so the title shows what is stored; "0" appears when the key is
    // still missing after the write above.
    o.version = ini.readString(VER, QStringLiteral("main"), QStringLiteral("0"));

    o.newsFileName = ini.readString(OPT, QStringLiteral("newsFileName"));
    o.newsURL = ini.readString(OPT, QStringLiteral("newsURL"), QString::fromUtf8(OptionDefaults::newsURL));
    o.URLRaporty =
        ini.readString(OPT, QStringLiteral("URLRaporty"), QString::fromUtf8(OptionDefaults::URLRaporty));
    o.URLMain = ini.readString(OPT, QStringLiteral("URLMain"), QString::fromUtf8(OptionDefaults::URLMain));
    o.Email = ini.readString(OPT, QStringLiteral("Email"), QString::fromUtf8(OptionDefaults::Email));

    // Supplies the switch defaults from the member initialisers: a missing zapamietajFilty reads
    // as false, a missing cbTasks as true.
    const ProgramOptions defaults;
    for (const BoolKey& k : kBools)
        o.*(k.field) = ini.readBool(QLatin1String(k.section), QLatin1String(k.key), defaults.*(k.field));
    for (const IntKey& k : kInts)
        o.*(k.field) = ini.readInteger(QLatin1String(k.section), QLatin1String(k.key), k.def);
}

void SaveOptions(IniFile& ini, const ProgramOptions& o, SaveScope scope)
{
    // Stands before beginUpdate, so leaving early cannot keep an update open without its
    // endUpdate.
    if (g_noMoreWrites)
        return;
    ini.beginUpdate();
    if (scope == SaveScope::All) {
        for (const BoolKey& k : kBools)
            if (k.saved)
                ini.writeBool(QLatin1String(k.section), QLatin1String(k.key), o.*(k.field));
        for (const IntKey& k : kInts)
            if (k.saved)
                ini.writeInteger(QLatin1String(k.section), QLatin1String(k.key), o.*(k.field));
    }
    ini.writeInteger(OPT, QStringLiteral("mainWinWidth"), o.mainWinWidth);
    ini.writeInteger(OPT, QStringLiteral("mainWinHeight"), o.mainWinHeight);
    ini.writeInteger(OPT, QStringLiteral("splitPosition"), o.splitPosition);
    ini.endUpdate(); // a failed write is not reported
}
