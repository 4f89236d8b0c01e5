/*
 * Turns typed amounts into whole hundredths and back, and does the net, VAT and gross arithmetic
 * on these integers. The functions for the editor's texts parse, compute and format again with the
 * separator they are given. Bad text is treated in two ways: AmountsForRate refuses it, while
 * GrossOf, NetOf and NormalizedAmountText count it as 0 through amountOrZero. No state is kept
 * between calls, and a function that returns false leaves its outputs untouched.
 */
#include "Amounts.h"

#include <algorithm>
#include <cmath>

// Collects the digits as one integer and applies the sign last. "12,345" gives 1234 after two
// decimals, the third decimal 5 rounds it up, and the result is 1235.
bool ParseAmount(const QString& text, qint64* hundredths)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    qint64 units = 0; // whole hundredths read so far
    int integerDigits = 0, decimals = 0;
    bool separator = false, any = false, roundUp = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' || c == u',') {
            if (separator)
                return false;
            separator = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
        any = true;
        const int digit = c.unicode() - u'0';
        if (!separator) {
            // leading zeros do not count against the limit
            if (integerDigits > 0 || digit != 0)
                ++integerDigits;
            // With 13 integer digits and two decimals the value stays below 10^15, so units cannot
            // overflow.
            if (integerDigits > kMaxAmountIntegerDigits)
                return false;
            units = units * 10 + digit;
        } else if (decimals < 2) {
            units = units * 10 + digit;
            ++decimals;
        } else {
            // The third decimal alone decides the rounding, so "0.1249" gives 12 whatever follows
            // the 4.
            if (decimals == 2)
                roundUp = digit >= 5;
            ++decimals;
        }
    }
    // At least one digit is needed, so "", "-" and "," are refused, while ",5" gives 50 and "5,"
    // gives 500.
    if (!any)
        return false;
    // Pads missing decimals: "7" becomes 700 and "7,5" becomes 750.
    for (int d = std::min(decimals, 2); d < 2; ++d)
        units *= 10;
    // Done on the unsigned value, so "-0.005" becomes -1, away from zero.
    if (roundUp)
        ++units;
    *hundredths = negative ? -units : units;
    return true;
}

QString FormatAmount(qint64 hundredths, QChar decimalSeparator)
{
    const bool negative = hundredths < 0;
    // Adding 1 before the negation keeps the smallest qint64 from overflowing; -1230 goes through
    // 1229 to 1230. The sign is written separately, as -5 has no whole part to carry it and must
    // read "-0.05".
    const quint64 v = negative ? quint64(-(hundredths + 1)) + 1 : quint64(hundredths);
    const QString cents = QString::number(v % 100).rightJustified(2, u'0');
    return (negative ? QStringLiteral("-") : QString()) + QString::number(v / 100) + decimalSeparator + cents;
}

QString AmountToSql(qint64 hundredths)
{
    return FormatAmount(hundredths, u'.');
}

qint64 AmountFromStored(double stored)
{
    // the nearest text with two decimals is the amount that was stored
    qint64 h = 0;
    // The fallback serves values whose text ParseAmount refuses, for example one with 14 integer
    // digits.
    return ParseAmount(QString::number(stored, 'f', 2), &h) ? h : qint64(std::llround(stored * 100.0));
}

bool ParseVatRate(const QString& text, int* percent)
{
    const QString t = text.trimmed();
    // Six digits at most, so toInt() cannot leave the range of int.
    if (t.isEmpty() || t.size() > 6)
        return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    *percent = t.toInt();
    return true;
}

qint64 VatOf(qint64 netHundredths, int percent)
{
    const qint64 product = netHundredths * percent; // hundredths × percent
    const qint64 whole = product / 100;
    // Division truncates toward zero, so both signs need their own correction. 1234 at 23% is
    // 28382, whole 283 and rest 82, which gives 284; -1234 gives -284.
    const qint64 rest = product % 100; // same sign as the product
    if (rest >= 50)
        return whole + 1;
    if (rest <= -50)
        return whole - 1;
    return whole;
}

namespace
{
qint64 amountOrZero(const QString& text)
{
    qint64 h = 0;
    return ParseAmount(text, &h) ? h : 0;
}
} // namespace

bool AmountsForRate(const QString& netText, const QString& rateItem, QChar sep, QString* vatText,
                    QString* grossText)
{
    qint64 net = 0;
    int rate = 0;
    if (!ParseAmount(netText, &net) || !ParseVatRate(rateItem, &rate))
        return false;
    // A net of 10000 at 23% gives VAT 2300 and gross 12300, shown as "123,00" with a comma
    // separator.
    const qint64 vat = VatOf(net, rate);
    *vatText = FormatAmount(vat, sep);
    *grossText = FormatAmount(net + vat, sep);
    return true;
}

QString GrossOf(const QString& netText, const QString& vatText, QChar sep)
{
    return FormatAmount(amountOrZero(netText) + amountOrZero(vatText), sep);
}

bool NetOf(const QString& grossText, const QString& vatText, QChar sep, QString* netText)
{
    const qint64 net = amountOrZero(grossText) - amountOrZero(vatText);
    // A net of exactly zero is accepted.
    if (net < 0)
        return false;
    *netText = FormatAmount(net, sep);
    return true;
}

QString NormalizedAmountText(const QString& text, QChar sep)
{
    return FormatAmount(amountOrZero(text), sep);
}

QString WithDecimalSeparator(const QString& text, QChar sep)
{
    QString t = text;
    // Replaces characters without checking the amount, so "1.2,3" keeps two separators and
    // ParseAmount still refuses it.
    for (QChar& c : t)
        if (c == u'.' || c == u',')
            c = sep;
    return t;
}
