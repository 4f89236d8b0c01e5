#pragma once
// Money as whole hundredths (a 64-bit integer), never binary floating point: the
// order editor's amount fields, the VAT arithmetic and the amounts check.
#include <QChar>
#include <QString>

// The largest amount the NUMERIC(15,2) columns keep to the cent: 13 integer digits.
constexpr int kMaxAmountIntegerDigits = 13;

// Reads an amount written with "." or "," as the decimal separator, an optional sign
// and blanks around it; further decimals are rounded half away from zero. Refuses
// exponents, "nan", "inf", blanks or thousands separators inside and more than 13
// integer digits.
bool ParseAmount(const QString& text, qint64* hundredths);
// The pattern "0.00" with the given decimal separator.
QString FormatAmount(qint64 hundredths, QChar decimalSeparator);
// What the database column receives and returns: a decimal text with "." ("-12.30").
QString AmountToSql(qint64 hundredths);
// A stored amount (the column reads back as a number) in hundredths, half away from zero.
qint64 AmountFromStored(double stored);

// A VAT rate item: a whole number of percent (blanks around allowed); false otherwise.
bool ParseVatRate(const QString& text, int* percent);
// net × rate %, rounded half away from zero to the cent.
qint64 VatOf(qint64 netHundredths, int percent);

// A rate chosen in the editor: VAT and gross from the net amount. False when the net
// text is no amount or the item no whole number (nothing changes then).
bool AmountsForRate(const QString& netText, const QString& rateItem, QChar sep, QString* vatText,
                    QString* grossText);
// gross = net + VAT (a text that does not parse counts as 0).
QString GrossOf(const QString& netText, const QString& vatText, QChar sep);
// net = gross − VAT, or false when that is below zero.
bool NetOf(const QString& grossText, const QString& vatText, QChar sep, QString* netText);
// Leaving an amount field: its amount in "0.00", or "0.00" when it does not parse.
QString NormalizedAmountText(const QString& text, QChar sep);
// The editor's typing rule: "." and "," become the system separator.
QString WithDecimalSeparator(const QString& text, QChar sep);
