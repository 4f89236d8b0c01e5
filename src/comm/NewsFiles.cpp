#include "NewsFiles.h"
#include "IniFile.h"
#include "SafePaths.h"
#include "TextCodec.h"

#include <QFile>
#include <QStringDecoder>

namespace
{
using K = ConfigUpdateKey;
const QList<ConfigUpdateKey> kConfigUpdateKeys = {
    {"plenmark.ini", "OPTIONS", "newsFileName", K::FileName},
    {"plenmark.ini", "OPTIONS", "pokazujPoradeDnia", K::Flag},
    {"plenmark.ini", "OPTIONS", "pytajPrzedZamknieciem", K::Flag},
    {"plenmark.ini", "OPTIONS", "pytajPrzedKasowaniem", K::Flag},
    {"plenmark.ini", "OPTIONS", "pytajPrzedKasowaniemWDrzewie", K::Flag},
    {"plenmark.ini", "OPTIONS", "dataWsteczna", K::Number},
    {"plenmark.ini", "OPTIONS", "dataWstecznaMin", K::Number},
    {"plenmark.ini", "OPTIONS", "sprawdzajNotatki", K::Flag},
    {"plenmark.ini", "OPTIONS", "sprawdzajTerminy", K::Flag},
    {"plenmark.ini", "OPTIONS", "pelnaNazwaElementuTerminu", K::Flag},
    {"plenmark.ini", "OPTIONS", "pytajGdyBylaZmiana", K::Flag},
    {"plenmark.ini", "OPTIONS", "zapamietajFilty", K::Flag},
    {"plenmark.ini", "OPTIONS", "cbSendAsSMTP", K::Flag},
    {"plenmark.ini", "OPTIONS", "cbProjects", K::Flag},
    {"plenmark.ini", "OPTIONS", "cbTasks", K::Flag},
    {"plenmark.ini", "OPTIONS", "cbNotes", K::Flag},
    {"plenmark.ini", "OPTIONS", "cbScheduler", K::Flag},
    {"plenmark.ini", "OPTIONS", "cbMeetings", K::Flag},
    {"plenmark.ini", "OPTIONS", "cbProgress", K::Flag},
    {"plenmark.ini", "OPTIONS", "cbTodo", K::Flag},
    {"plenmark.ini", "OPTIONS", "cbRapZaakceptowal", K::Flag},
    {"plenmark.ini", "OPTIONS", "cbRapWystawil", K::Flag},
    {"plenmark.ini", "OPTIONS", "cbRapData", K::Flag},
    {"plenmark.ini", "OPTIONS", "cbRapFirma", K::Flag},
    {"plenmark.ini", "OPTIONS", "cbFirstLog", K::Flag},
    {"plenmark.ini", "OPTIONS", "dodajUseraDoNazwyTask", K::Flag},
    {"plenmark.ini", "OPTIONS", "dodajSlowoKopiuj", K::Flag},
    {"plenmark.ini", "OPTIONS", "potwierdzZmianeStatusu", K::Flag},
    {"plenmark.ini", "CHOICE", "projCbStartDate", K::Flag},
    {"plenmark.ini", "CHOICE", "projCbEndDate", K::Flag},
    {"plenmark.ini", "CHOICE", "projCbDeathline", K::Flag},
    {"plenmark.ini", "CHOICE", "projStatus", K::Number},
    {"plenmark.ini", "CHOICE", "projSpinStartDate", K::Number},
    {"plenmark.ini", "CHOICE", "projSpinEndDate", K::Number},
    {"plenmark.ini", "CHOICE", "projSpinDeathline", K::Number},
    {"plenmark.ini", "CHOICE", "mtaskStatus", K::Number},
    {"plenmark.ini", "CHOICE", "taskCbStartNotify", K::Flag},
    {"plenmark.ini", "CHOICE", "taskCbFinishNotify", K::Flag},
    {"plenmark.ini", "CHOICE", "taskCbDeathline", K::Flag},
    {"plenmark.ini", "CHOICE", "taskStatus", K::Number},
    {"plenmark.ini", "CHOICE", "taskSpinStartNotify", K::Number},
    {"plenmark.ini", "CHOICE", "taskSpinFinishNotify", K::Number},
    {"plenmark.ini", "CHOICE", "taskSpinDeathline", K::Number},
};

QByteArray readFile(const QString& path, bool* ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

// A name from the server in a log line: control characters shown, not written.
QString shown(const QString& s)
{
    QString out;
    for (const QChar c : s)
        out += c.category() == QChar::Other_Control || c.isSurrogate()
                   ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                   : QString(c);
    return u'"' + out + u'"';
}

// The file name as a relative path: "\" read as "/", leading separators dropped.
QString relativeName(const QString& file)
{
    QString name = file.trimmed();
    name.replace(u'\\', u'/');
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    return name;
}

// Version parts compared as digit strings, so no part is too long for a number.
int compareDigits(QStringView a, QStringView b)
{
    while (a.size() > 1 && a.front() == u'0')
        a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::optional<QStringList> versionParts(const QString& v)
{
    const QStringList parts = v.trimmed().split(u'.');
    for (const QString& p : parts) {
        if (p.isEmpty())
            return std::nullopt;
        for (const QChar c : p)
            if (c < u'0' || c > u'9')
                return std::nullopt;
    }
    return parts;
}
} // namespace

QStringList DecodeLines(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = DecodeText(bytes, "WINDOWS-1250");
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line
    return lines;
}

bool PlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

std::optional<int> CompareVersions(const QString& a, const QString& b)
{
    const auto pa = versionParts(a);
    const auto pb = versionParts(b);
    if (!pa || !pb)
        return std::nullopt;
    const QString zero = QStringLiteral("0");
    for (qsizetype i = 0; i < std::max(pa->size(), pb->size()); ++i) {
        const int c = compareDigits(pa->value(i, zero), pb->value(i, zero));
        if (c != 0)
            return c;
    }
    return 0;
}

QList<ConfigChange> ParseConfigUpdate(const QByteArray& bytes)
{
    const QStringList lines = DecodeLines(bytes);
    QList<ConfigChange> changes;
    for (qsizetype g = 0; g + 3 < lines.size(); g += 4)
        changes.append({lines[g], lines[g + 1].trimmed(), lines[g + 2].trimmed(), lines[g + 3]});
    return changes;
}

const QList<ConfigUpdateKey>& ConfigUpdateKeys()
{
    return kConfigUpdateKeys;
}

CheckedConfigChange CheckConfigChange(const ConfigChange& change)
{
    CheckedConfigChange r;
    const QString where =
        QStringLiteral("[%1] %2 w %3").arg(shown(change.section), shown(change.key), shown(change.file));
    // A name the INI file would read as another one (TOOLS]x as TOOLS) names no
    // setting of the list, whatever it looks like.
    if (!IniFile::WritableName(change.section) || !IniFile::WritableName(change.key)) {
        const QString read = IniFile::SectionNameAsRead(change.section);
        r.refusal = where + QStringLiteral(": niedozwolona nazwa") +
                    (read != change.section && !read.isEmpty()
                         ? QStringLiteral(" (odczytana jako [%1])").arg(shown(read))
                         : QString());
        return r;
    }
    const QString file = relativeName(change.file);
    const ConfigUpdateKey* allowed = nullptr;
    for (const ConfigUpdateKey& k : kConfigUpdateKeys)
        if (file.compare(QLatin1String(k.file), Qt::CaseInsensitive) == 0 &&
            change.section.compare(QLatin1String(k.section), Qt::CaseInsensitive) == 0 &&
            change.key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0) {
            allowed = &k;
            break;
        }
    if (!allowed) {
        r.refusal = where + QStringLiteral(": tego ustawienia aktualizacja nie zmienia");
        return r;
    }
    const QString value = change.value.trimmed();
    bool ok = false;
    switch (allowed->kind) {
    case ConfigUpdateKey::Flag:
        ok = value == QLatin1String("0") || value == QLatin1String("1");
        break;
    case ConfigUpdateKey::Number: {
        const int n = value.toInt(&ok);
        ok = ok && n >= 0 && n <= 9999;
        break;
    }
    case ConfigUpdateKey::FileName:
        ok = PlainFileName(value);
        break;
    }
    if (!ok || !IniFile::WritableValue(value)) {
        r.refusal = where + QStringLiteral(": niedozwolona wartość ") + shown(change.value);
        return r;
    }
    r.allowed = true;
    r.file = QLatin1String(allowed->file);
    r.section = QLatin1String(allowed->section);
    r.key = QLatin1String(allowed->key);
    r.value = value;
    return r;
}

QString ConfigTarget(const QString& dataFolder, const QString& name)
{
    if (!name.trimmed().endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        return QString();
    return PathInside(dataFolder, name.trimmed(), true);
}

ConfigUpdateResult ApplyConfigChanges(const QString& dataFolder, const QList<ConfigChange>& changes)
{
    ConfigUpdateResult result;
    for (const ConfigChange& change : changes) {
        const CheckedConfigChange c = CheckConfigChange(change);
        if (!c.allowed) {
            result.refusals << c.refusal;
            continue;
        }
        const QString target = ConfigTarget(dataFolder, c.file);
        if (target.isEmpty()) {
            result.refusals << QStringLiteral("niedozwolona ścieżka ") + shown(change.file);
            continue;
        }
        IniFile ini(target);
        ini.writeString(c.section, c.key, c.value);
        if (ini.lastWriteFailed()) {
            ++result.failed;
            continue;
        }
        ++result.applied;
        if (!result.files.contains(c.file))
            result.files << c.file;
    }
    return result;
}

// --- TTipCollection

void TTipCollection::Load(const QString& path)
{
    m_tips.clear();
    m_last = -1;
    bool ok = false;
    const QByteArray bytes = readFile(path, &ok);
    if (!ok)
        return;
    for (const QString& line : DecodeLines(bytes)) {
        if (m_tips.size() >= kMaxTips)
            break;
        if (!line.trimmed().isEmpty())
            m_tips << line;
    }
}

int TTipCollection::NextIndex(QRandomGenerator& rng)
{
    if (m_tips.size() < 2)
        return -1;
    int i;
    do
        i = int(rng.bounded(quint32(m_tips.size())));
    while (i == m_last);
    m_last = i;
    return i;
}
