#pragma once
// The files of the maker's news folder as they are read: news and tips text, version
// numbers, the groups of a configuration update and what of them may be applied.
// QtCore and the shared library only, so the fuzz targets can link it alone.
#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <optional>

// Lines of a downloaded text: UTF-8 when it is valid UTF-8, else Windows-1250; a
// byte-order mark and CR line ends dropped.
QStringList DecodeLines(const QByteArray& bytes);

// A name of a file in one folder: no separator, no control character, not "." or "..".
bool PlainFileName(const QString& name);

// Dotted version numbers compared part by part as numbers: "2.10" after "2.9", "2.1"
// equal to "2.1.0". Negative, zero or positive as for a comparison of a with b; none
// when either is not such a number (empty, letters, "2..1").
std::optional<int> CompareVersions(const QString& a, const QString& b);

// --- Configuration updates

// One group of four lines of a configuration update file.
struct ConfigChange {
    QString file;    // relative to the data folder, usually with a leading "\"
    QString section; // blanks at the ends dropped, as the INI reader drops them
    QString key;
    QString value; // verbatim
};
// The groups of the file in order; a last, partial group is dropped.
QList<ConfigChange> ParseConfigUpdate(const QByteArray& bytes);

// The only settings a configuration update may change. No connection settings, no
// Add-ons menu entry, no address the program fetches from or opens, nothing that
// names a program: whoever controls the news server controls these.
struct ConfigUpdateKey {
    enum Kind { Flag, Number, FileName };
    const char* file; // relative to the data folder
    const char* section;
    const char* key;
    Kind kind;
};
const QList<ConfigUpdateKey>& ConfigUpdateKeys();

// What may be written of one group: the names as the list spells them and the value
// as it is written, or the reason of the refusal.
struct CheckedConfigChange {
    bool allowed = false;
    QString file; // relative, from the list
    QString section;
    QString key;
    QString value;
    QString refusal; // for the log
};
CheckedConfigChange CheckConfigChange(const ConfigChange& change);

// The outcome of applying an update to the files of a data folder.
struct ConfigUpdateResult {
    int applied = 0;      // groups written (or already so)
    int failed = 0;       // allowed groups whose file could not be written
    QStringList refusals; // one log text per refused group
    QStringList files;    // the relative names of the files written
};
ConfigUpdateResult ApplyConfigChanges(const QString& dataFolder, const QList<ConfigChange>& changes);

// Where a configuration update may write: an .ini file inside the data folder,
// given as a relative name ("\" read as "/") without "..", symlinks resolved.
// Empty when refused.
QString ConfigTarget(const QString& dataFolder, const QString& name);

// --- Tips

// The tips of porady.dat (at most 300) and the draw of the next one.
class TTipCollection
{
public:
    static constexpr int kMaxTips = 300;
    void Load(const QString& path);
    int count() const { return int(m_tips.size()); }
    QString tip(int i) const { return m_tips.value(i); }
    // The index of the tip to show next, differing from the last one; -1 (nothing
    // changes) with fewer than two tips.
    int NextIndex(QRandomGenerator& rng);
    int last() const { return m_last; }

private:
    QStringList m_tips;
    int m_last = -1;
};
