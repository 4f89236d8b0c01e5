/*
 * Fills the settings from the sections DOWNLOAD, EXCHANGE and XML of waluty.ini and writes back a
 * single value, the name of the table file. Each key is read with the struct's own initial value
 * as its fallback, so the defaults are kept in one place, the header.
 */
#include "WalutySettings.h"
#include "IniFile.h"

void TWalutySettings::Read(const IniFile& ini)
{
    // A fresh struct holds the defaults. Falling back on the members themselves would let a second
    // Read keep an old value for a key that has since gone from the file.
    const TWalutySettings d;
    const QString dl = QStringLiteral("DOWNLOAD");
    NBPUrl = ini.readString(dl, QStringLiteral("NBPUrl"), d.NBPUrl);
    HTMLname = ini.readString(dl, QStringLiteral("HTMLname"), d.HTMLname);
    prefix = ini.readString(dl, QStringLiteral("prefix"), d.prefix);
    sufix = ini.readString(dl, QStringLiteral("sufix"), d.sufix);
    xmlFNameSize = ini.readInteger(dl, QStringLiteral("xmlFNameSize"), d.xmlFNameSize);
    xmlUrl = ini.readString(dl, QStringLiteral("xmlUrl"), d.xmlUrl);
    xmlFileName = ini.readString(QStringLiteral("EXCHANGE"), QStringLiteral("xmlFileName"), d.xmlFileName);
    const QString x = QStringLiteral("XML");
    numer_tabeliTAG = ini.readString(x, QStringLiteral("numer_tabeliTAG"), d.numer_tabeliTAG);
    data_notowaniaTAG = ini.readString(x, QStringLiteral("data_notowaniaTAG"), d.data_notowaniaTAG);
    data_publikacjiTAG = ini.readString(x, QStringLiteral("data_publikacjiTAG"), d.data_publikacjiTAG);
    pozycjaTAG = ini.readString(x, QStringLiteral("pozycjaTAG"), d.pozycjaTAG);
    nazwa_walutyTAG = ini.readString(x, QStringLiteral("nazwa_walutyTAG"), d.nazwa_walutyTAG);
    przelicznikTAG = ini.readString(x, QStringLiteral("przelicznikTAG"), d.przelicznikTAG);
    kod_walutyTAG = ini.readString(x, QStringLiteral("kod_walutyTAG"), d.kod_walutyTAG);
    kurs_kupnaTAG = ini.readString(x, QStringLiteral("kurs_kupnaTAG"), d.kurs_kupnaTAG);
    kurs_sprzedazyTAG = ini.readString(x, QStringLiteral("kurs_sprzedazyTAG"), d.kurs_sprzedazyTAG);
}

bool TWalutySettings::WriteTableFileName(IniFile& ini, const QString& name)
{
    ini.writeString(QStringLiteral("EXCHANGE"), QStringLiteral("xmlFileName"), name);
    // writeString gives no result here, so the flag is asked for right after it.
    return !ini.lastWriteFailed();
}
