#pragma once
#include <QChar>
#include <QString>

#include "DecimalSeparator.h"

struct TRateTable;

// Results of the converter as shown: "0.00"-formatted with the decimal separator,
// or "Er" when the amount or a rate is no number or a division fails.
struct TConversion {
    QString kupno;
    QString sprzedaz;
};

// amount: the text of `kwota`; from/to: indexes of `walutaKwota` and `walutaWynik`
// (0 = złoty polski, k = position k, -1 = no selection). An index beyond the
// table's positions gives "Er".
TConversion RecalculateConversion(const TRateTable& table, const QString& amount, int from, int to,
                                  QChar decimalSeparator);

// A decimal number written with `decimalSeparator` (blanks around allowed).
bool ParseDecimal(const QString& text, QChar decimalSeparator, double* value);
// Pattern "0.00": at least one integer digit, two decimals, no thousands separator.
QString FormatAmount(double value, QChar decimalSeparator);
