#pragma once
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

// INI file with Windows semantics: section and key names compared without regard
// to case, a missing key gives the default, booleans written as 1/0, values kept
// verbatim. Like the profile API, every read and write goes to the file itself, so
// several objects on one file never undo each other's writes; a write that fails is
// silently lost. Between beginUpdate and endUpdate changes are kept in memory.
// A write is refused (lastWriteFailed) when the file could not give it back as it
// was asked for: a section or key name the reader would read as another one, or a
// value with a line break.
class IniFile
{
public:
    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }

    // Whether a section or key name is written so that it reads back unchanged:
    // not empty, no blank at either end, no "[", "]", "=", no ";" first, no control
    // character or line break, no half of a UTF-16 surrogate pair.
    static bool WritableName(const QString& name);
    // Whether a value is kept on its line and reads back unchanged.
    static bool WritableValue(const QString& value);
    // The section name the reader takes from the header written for `name`
    // ("TOOLS]x" is read as "TOOLS"); empty when that line is no header.
    static QString SectionNameAsRead(const QString& name);

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;
    QStringList readSection(const QString& section) const; // key names in file order
    QStringList sections() const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Batch writes: no disk write until the outermost endUpdate.
    void beginUpdate()
    {
        refresh();
        if (m_batch++ == 0)
            m_writeFailed = false;
    }
    bool endUpdate();
    bool lastWriteFailed() const { return m_writeFailed; }
    // The mode every write gives the file (by default a new file gets the umask's
    // and a rewritten one keeps its own).
    void setFileMode(QFileDevice::Permissions mode)
    {
        m_mode = mode;
        m_hasMode = true;
    }

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    void load();
    void refresh() const; // re-reads the file unless a batch is open
    bool save();
    void changed();
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static const Entry* findEntry(const Section& s, const QString& key);

    QString m_path;
    QList<Section> m_sections;
    int m_batch = 0;
    QFileDevice::Permissions m_mode;
    bool m_hasMode = false;
    bool m_dirty = false;
    bool m_writeFailed = false;
};
