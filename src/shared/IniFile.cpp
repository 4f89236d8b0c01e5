/*
 * Holds an INI file as a list of sections with their entries and writes the whole list back after
 * a change. Outside a batch, each lookup or change first reloads the list through refresh(), and
 * changed() saves it at once. Inside a batch refresh() does nothing and changed() only marks the
 * list dirty, until the outermost endUpdate saves it. What writeString accepts is tied to how
 * load() takes lines apart, so the two must change together.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

IniFile::IniFile(const QString& path) : m_path(path)
{
    load();
}

namespace
{
// Characters that end a line in some reader or editor of INI files.
bool lineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// A lone surrogate is written as U+FFFD and would read back as another text.
bool survivesUtf8(const QString& s)
{
    return QString::fromUtf8(s.toUtf8()) == s;
}
} // namespace

// Each refusal mirrors a step of load(): names are trimmed there, a leading ";" makes a comment,
// and "]" ends a section name. A key "a=b" with value 1 would come back as key "a" with value
// "b=1".
bool IniFile::WritableName(const QString& name)
{
    if (name.isEmpty() || name.trimmed() != name || name.startsWith(u';'))
        return false;
    for (const QChar c : name)
        if (c == u'[' || c == u']' || c == u'=' || c.category() == QChar::Other_Control || lineBreak(c))
            return false;
    return survivesUtf8(name);
}

// "=" and blanks at the ends are allowed, since load() splits at the first "=" and keeps the rest
// untouched.
bool IniFile::WritableValue(const QString& value)
{
    for (const QChar c : value)
        if (lineBreak(c))
            return false;
    return survivesUtf8(value);
}

// Repeats load()'s steps in the same order: cut at the line feed, drop one CR, trim, end the name
// at the first "]". A change to the header parsing there belongs here too.
QString IniFile::SectionNameAsRead(const QString& name)
{
    // the header line as load() takes it apart
    QString line = (u'[' + name + u']').section(u'\n', 0, 0);
    if (line.endsWith(u'\r'))
        line.chop(1);
    line = line.trimmed();
    const qsizetype close = line.indexOf(u']');
    if (!line.startsWith(u'[') || close <= 0)
        return QString();
    return line.mid(1, close - 1).trimmed();
}

void IniFile::load()
{
    // Emptied before the file is opened, so a file that has vanished gives defaults and not its
    // former contents.
    m_sections.clear();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return; // missing or unreadable: every key gives its default
    // At most 64 MiB, asked for by the file's size: a read of the whole limit
    // would reserve all of it on every read of a key.
    const QByteArray data = f.read(std::min<qint64>(f.size(), 64 * 1024 * 1024));
    QString text = QString::fromUtf8(data);
    if (text.startsWith(QChar(0xFEFF))) // a byte-order mark is no part of the first line
        text.remove(0, 1);
    Section* current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            if (close > 0) {
                const QString name = trimmed.mid(1, close - 1).trimmed();
                // A section that appears again, in whatever case, continues the first one, so the
                // list holds each name once.
                current = findSection(name);
                if (!current) {
                    m_sections.append({name, {}});
                    // Appending may move the list's storage, so the pointer is taken afresh
                    // afterwards.
                    current = &m_sections.last();
                }
                continue;
            }
        }
        // The untrimmed line is split, so "k = v " gives key "k" and value " v " with its blanks.
        // Lines before the first section or with nothing before "=" are dropped. A line with "["
        // but no "]" also gets here and is tried as a key.
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq <= 0)
            continue; // garbage lines are skipped
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        const QString value = line.mid(eq + 1);
        bool found = false;
        for (Entry& e : current->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                found = true; // the first occurrence wins, as with the profile API
                break;
            }
        if (!found)
            current->entries.append({key, value});
    }
}

bool IniFile::save()
{
    QString out;
    for (const Section& s : m_sections) {
        out += u'[' + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            out += e.key + u'=' + e.value + u'\n';
        out += u'\n';
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so a failed
    // save leaves the old contents in place.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Set before the content is written, so the new file has its mode by the time it holds data.
    if (m_hasMode && !f.setPermissions(m_mode))
        return false;
    f.write(out.toUtf8());
    // commit() also fails when an earlier write did, which is why the result of write() is not
    // tested.
    return f.commit();
}

// Call it after m_sections has been altered: outside a batch it saves the list as it stands, and
// the outcome replaces the failure flag.
void IniFile::changed()
{
    m_dirty = true;
    if (m_batch == 0) {
        m_writeFailed = !save();
        m_dirty = false;
    }
}

bool IniFile::endUpdate()
{
    // The count drops only while it is above 0, so a surplus call does no harm to later batches.
    // Inner calls just report the state so far, and a batch without changes writes nothing.
    if (m_batch > 0 && --m_batch == 0 && m_dirty) {
        // save() must stand first: with the flag in front, one refused value would skip the saving
        // of all the others.
        m_writeFailed = !save() || m_writeFailed; // a refused write of the batch counts
        m_dirty = false;
    }
    return !m_writeFailed;
}

// Const because the readers are, yet it rebuilds m_sections. Pointers from findSection or
// findEntry do not outlive it, so callers refresh first and look up afterwards.
void IniFile::refresh() const
{
    if (m_batch == 0)
        const_cast<IniFile*>(this)->load();
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    for (const Section& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    for (Section& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Entry* IniFile::findEntry(const Section& s, const QString& key)
{
    for (const Entry& e : s.entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    refresh();
    const Section* s = findSection(section);
    if (!s)
        return def;
    const Entry* e = findEntry(*s, key);
    // A key that is present with an empty value gives the empty text, not the default.
    return e ? e->value : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    // A missing key and a blank value both end up as the default.
    const QString v = readString(section, key).trimmed();
    if (v.isEmpty())
        return def;
    bool ok = false;
    int r = v.toInt(&ok);
    // Decimal is tried first, then hexadecimal with its prefix removed: "0x1F" gives 31. Text that
    // is no number or does not fit an int gives the default.
    if (!ok && (v.startsWith(QStringLiteral("0x")) || v.startsWith(QStringLiteral("0X"))))
        r = v.mid(2).toInt(&ok, 16);
    return ok ? r : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Any non-zero number counts as true; a word such as "true" is no number and gives the
    // default.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    refresh();
    const Section* s = findSection(section);
    return s && findEntry(*s, key);
}

bool IniFile::sectionExists(const QString& section) const
{
    refresh();
    return findSection(section) != nullptr;
}

QStringList IniFile::readSection(const QString& section) const
{
    // An unknown section and one without keys both give an empty list.
    refresh();
    QStringList keys;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            keys << e.key;
    return keys;
}

QStringList IniFile::sections() const
{
    refresh();
    QStringList names;
    for (const Section& s : m_sections)
        names << s.name;
    return names;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // What would read back as another section, key or value is not written at all:
    // "[TOOLS]x]" would be read as [TOOLS], a line break would start a key of its own.
    if (!WritableName(section) || !WritableName(key) || !WritableValue(value)) {
        // Inside a batch the flag stays set, so endUpdate returns false even when the other
        // changes were saved.
        m_writeFailed = true;
        return;
    }
    const QString& v = value;
    // The save rewrites the whole file, so the list must first take in what other objects have
    // written since.
    refresh();
    Section* s = findSection(section);
    if (!s) {
        m_sections.append({section, {}});
        s = &m_sections.last();
    }
    for (Entry& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            // An equal value causes no disk write. The flag is cleared only outside a batch, where
            // no earlier refusal has to be kept for endUpdate.
            if (e.value == v) {
                if (m_batch == 0)
                    m_writeFailed = false; // the file holds it already
                return;
            }
            // The key keeps the spelling it has in the file, even if the caller's differs in case.
            e.value = v;
            changed();
            return;
        }
    s->entries.append({key, v});
    changed();
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    refresh();
    Section* s = findSection(section);
    if (!s)
        return;
    for (qsizetype i = 0; i < s->entries.size(); ++i)
        if (s->entries[i].key.compare(key, Qt::CaseInsensitive) == 0) {
            // One removal is enough because load() keeps a key only once per section. The section
            // stays, even when this was its last key.
            s->entries.removeAt(i);
            changed();
            return;
        }
}

void IniFile::eraseSection(const QString& section)
{
    refresh();
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].name.compare(section, Qt::CaseInsensitive) == 0) {
            // Takes the section's entries with it. An unknown name never gets here, so nothing is
            // written for it.
            m_sections.removeAt(i);
            changed();
            return;
        }
}
