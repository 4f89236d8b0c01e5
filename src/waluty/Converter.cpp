#include "Converter.h"
#include "DateUtils.h"
#include "RateTable.h"

#include <QLocale>

#include <cmath>

namespace
{
// A rate text from the table: its first "," becomes the system's separator.
bool rateNumber(const QString& text, QChar sep, double* v)
{
    return ParseDecimal(ReplaceFirst(text, QStringLiteral(","), QString(sep)), sep, v);
}
} // namespace

bool ParseDecimal(const QString& text, QChar sep, double* value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // only digits, one separator, a sign and an exponent are numbers here
    for (const QChar c : t) {
        if (!(c.isDigit() && c.unicode() < 128) && c != sep && c != u'+' && c != u'-' && c != u'e' &&
            c != u'E')
            return false;
    }
    if (sep != u'.')
        t.replace(sep, u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QString FormatAmount(double value, QChar sep)
{
    QString s = QString::number(value, 'f', 2);
    if (s == QLatin1String("-0.00"))
        s = QStringLiteral("0.00");
    if (sep != u'.')
        s.replace(u'.', sep);
    return s;
}

TConversion RecalculateConversion(const TRateTable& table, const QString& amount, int from, int to, QChar sep)
{
    const TConversion er{QStringLiteral("Er"), QStringLiteral("Er")};
    double a = 0;
    if (!ParseDecimal(amount, sep, &a))
        return er;
    double buy = 0, sell = 0;
    auto position = [&](int k) -> const TRatePosition* {
        return k >= 1 && k <= table.count() ? &table.positions.at(k - 1) : nullptr;
    };
    // A list naming a currency the table does not hold has no rate to reckon with:
    // that is no result, never a quiet zero.
    if ((from > 0 && !position(from)) || (to > 0 && !position(to)))
        return er;
    if (from == 0 && to == 0) {
        buy = a;
        sell = a;
    } else if ((from == 0 && position(to)) || (to == 0 && position(from))) {
        const TRatePosition& p = from == 0 ? *position(to) : *position(from);
        double m = 0, kupno = 0, sprzedaz = 0;
        if (!rateNumber(p.przelicznik, sep, &m) || !rateNumber(p.kurs_kupna, sep, &kupno) ||
            !rateNumber(p.kurs_sprzedazy, sep, &sprzedaz))
            return er;
        if (from == 0) {
            buy = a / kupno * m;
            sell = a / sprzedaz * m;
        } else {
            buy = kupno * a / m;
            sell = sprzedaz * a / m;
        }
    }
    // a division by zero (or 0/0) is no result
    if (!std::isfinite(buy) || !std::isfinite(sell))
        return er;
    return {FormatAmount(buy, sep), FormatAmount(sell, sep)};
}
