#pragma once
// The system's xdg-email with a recording xdg-email-hook.sh first on PATH: the hook
// gets the finished mailto address, writes it to a file and answers with the exit
// code the test chose. Nothing reaches a real mail client.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

class MailClientStub
{
public:
    explicit MailClientStub(int exitCode = 0) : m_oldPath(qgetenv("PATH"))
    {
        QFile hook(bin() + QStringLiteral("/xdg-email-hook.sh"));
        hook.open(QIODevice::WriteOnly);
        hook.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(record()) + "'\nexit " +
                   QByteArray::number(exitCode) + "\n");
        hook.close();
        hook.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin()) + ':' + m_oldPath);
    }
    ~MailClientStub() { qputenv("PATH", m_oldPath); }

    // A PATH on which no xdg-email can be found.
    void hideMailClient() { qputenv("PATH", QFile::encodeName(bin())); }

    QString bin() const { return m_dir.path(); }
    QString record() const { return m_dir.path() + QStringLiteral("/mailto.txt"); }
    bool called() const { return QFile::exists(record()); }
    QString mailto() const
    {
        QFile f(record());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // The decoded values of one field of the mailto (to, subject, body, attach).
    QStringList field(const QString& name) const
    {
        const QString m = mailto();
        const qsizetype q = m.indexOf(u'?');
        QStringList r;
        if (q < 0)
            return r;
        for (const QString& pair : m.mid(q + 1).split(u'&')) {
            const qsizetype eq = pair.indexOf(u'=');
            if (pair.left(eq) == name)
                r << QUrl::fromPercentEncoding(pair.mid(eq + 1).toLatin1());
        }
        return r;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};
