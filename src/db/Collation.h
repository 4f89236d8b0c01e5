#pragma once
// Names sort in the Polish alphabet in every list. The database (level 6 on) holds two
// collations of UTF8 made from ICU's pl_PL: PL_PL for names, and PL_PL_NUM, which also
// compares runs of digits by value, for entries that are numbers (the VAT rates:
// 0, 5, 8, 23). The columns keep their binary collation, so nothing stored changes;
// each ORDER BY of a text names the collation.
#include <QString>

#include <functional>

// "<expression> COLLATE PL_PL"
QString Collated(const QString& expression);

// The ORDER BY list of dictionary entries of any kind: the VAT rates by value, every
// other kind in Polish order. The alias qualifies the columns ("D" gives D.IDTYPE ...).
QString DictionaryOrder(const QString& alias = QString());

// The sort columns of a list ("NAME_O", "PNAME ASC,MNAME ASC,TNAME") with the Polish
// collation after every column that isText says holds text; a column that names its
// collation already, and every other one, stays as it is.
QString CollateTextColumns(const QString& columns, const std::function<bool(const QString&)>& isText);
