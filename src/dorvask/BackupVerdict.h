#pragma once
#include <QByteArray>
#include <QString>

// What "Sprawdź kopię" makes of the output of doCheck.sh: the verdict is its last
// line that holds more than blanks, as UTF-8 (a broken byte sequence shows as the
// replacement character, a NUL or other control character as a blank), trimmed.
// Empty when there is no such line.
QString CheckVerdict(const QByteArray& output);
