#pragma once
#include <QString>

// Appends "yyyy.mm.dd hh:nn:ss  text" to debug/error.log of the data folder (UTF-8).
// Never fails: a log that cannot be written loses the line silently. The text is
// written as ErrorLogLineText gives it: always one line.
void WriteErrorLog(const QString& text);
// The text as one log line: its line breaks (CR, LF, CRLF) become " | ", those at
// the end are dropped.
QString ErrorLogLineText(const QString& text);
// "[" + code padded to ten digits + "]  " + text
QString CodedLogText(qint64 code, const QString& text);
// The database error box's text for a server's message.
QString UnexpectedErrorText(const QString& serverText);
// Shows the database error box and logs the coded line.
void ReportError(const QString& text, qint64 code);
// What the user is told when a change lost to another workstation's change of the
// same data: nothing was saved, and trying again may succeed.
QString ConflictMessage();
// Shows ConflictMessage() and logs the server's own text as the coded line.
void ReportConflict(const QString& serverText, qint64 code);
QString ErrorLogPath();
