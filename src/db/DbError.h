#pragma once
#include <QString>
#include <exception>

// A database failure as the server reported it. SQLCODE and the GDS code decide
// what a caller does (-803 unique key, -913 deadlock or update conflict, -901 with
// 335544510 lock time-out); the message is what ReportError shows.
class TDbError : public std::exception
{
public:
    TDbError(QString message, int sqlCode = 0, qint64 gdsCode = 0)
        : m_message(std::move(message)), m_sqlCode(sqlCode), m_gdsCode(gdsCode), m_utf8(m_message.toUtf8())
    {
    }
    const QString& message() const { return m_message; }
    int sqlCode() const { return m_sqlCode; }
    qint64 gdsCode() const { return m_gdsCode; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    bool isUniqueViolation() const { return m_sqlCode == -803; }
    bool isLockConflict() const
    {
        return m_sqlCode == -913 || m_gdsCode == 335544510 || m_gdsCode == 335544345;
    }

private:
    QString m_message;
    int m_sqlCode;
    qint64 m_gdsCode;
    QByteArray m_utf8;
};
