#pragma once
// Polish text as a reader expects it: names sorted in the Polish alphabet (a, ą, b,
// c, ć, ..., ł, ..., z, ź, ż; case only breaks ties) and searches that fold case for
// every letter, Polish ones included. The database sorts its lists itself (the
// collations of Collation.h); these serve the lists that are sorted in memory.
#include <QString>
#include <QStringList>

class QCollator;

// The collator of Polish names (QLocale Polish, Poland), one per thread.
const QCollator& PolishCollator();
// a < b in Polish order.
bool PolishLess(const QString& a, const QString& b);
// Sorts the texts in Polish order; equal texts keep their order.
void SortPolish(QStringList& texts);

// The text with every letter in upper case (Unicode, not only a to z), so that two
// texts that differ in case only are equal: "łódź" and "ŁÓDŹ" both give "ŁÓDŹ".
QString SearchUpper(const QString& text);
// Whether the text holds the sought text, case folded as above.
bool ContainsFolded(const QString& text, const QString& sought);
