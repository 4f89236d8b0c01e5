#pragma once
#include <QChar>

// The workstation's decimal separator, taken from the system locale; settable for tests.
QChar SystemDecimalSeparator();
void SetSystemDecimalSeparator(QChar sep); // QChar() returns to the locale's
