#pragma once
#include <QString>

// Appends "yyyy.mm.dd hh:nn:ss  text" to debug/error.log of the data folder (UTF-8).
// Never fails: a log that cannot be written loses the line silently.
void WriteErrorLog(const QString& text);
// "[" + code padded to ten digits + "]  " + text
QString CodedLogText(qint64 code, const QString& text);
// Shows the database error box and logs the coded line.
void ReportError(const QString& text, qint64 code);
QString ErrorLogPath();
