#include "PolishText.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

const QCollator& PolishCollator()
{
    // QCollator is not safe to share between threads; each keeps its own.
    thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Polish, QLocale::Poland));
        c.setCaseSensitivity(Qt::CaseSensitive); // "żaba" before "Żaba", as the database sorts
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}

bool PolishLess(const QString& a, const QString& b)
{
    return PolishCollator().compare(a, b) < 0;
}

void SortPolish(QStringList& texts)
{
    const QCollator& c = PolishCollator();
    std::stable_sort(texts.begin(), texts.end(),
                     [&c](const QString& a, const QString& b) { return c.compare(a, b) < 0; });
}

QString SearchUpper(const QString& text)
{
    return text.toUpper();
}

bool ContainsFolded(const QString& text, const QString& sought)
{
    return SearchUpper(text).contains(SearchUpper(sought));
}
