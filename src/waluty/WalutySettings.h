#pragma once
#include <QString>

class IniFile;

// waluty.ini beside the executable. Read once at start; only
// EXCHANGE/xmlFileName is ever written.
struct TWalutySettings {
    // [DOWNLOAD] (https where the host serves it; an http address in waluty.ini still works)
    QString NBPUrl = QStringLiteral("https://www.nbp.pl/Kursy/");
    QString HTMLname = QStringLiteral("KursyC.html");
    QString prefix = QStringLiteral("Kursy/xml/");
    QString sufix = QStringLiteral("xml\">");
    int xmlFNameSize = 15;
    QString xmlUrl = QStringLiteral("https://www.nbp.pl/Kursy/xml/");
    // [EXCHANGE]
    QString xmlFileName;
    // [XML]
    QString numer_tabeliTAG = QStringLiteral("numer_tabeli");
    QString data_notowaniaTAG = QStringLiteral("data_notowania");
    QString data_publikacjiTAG = QStringLiteral("data_publikacji");
    QString pozycjaTAG = QStringLiteral("pozycja");
    QString nazwa_walutyTAG = QStringLiteral("nazwa_waluty");
    QString przelicznikTAG = QStringLiteral("przelicznik");
    QString kod_walutyTAG = QStringLiteral("kod_waluty");
    QString kurs_kupnaTAG = QStringLiteral("kurs_kupna");
    QString kurs_sprzedazyTAG = QStringLiteral("kurs_sprzedazy");

    // Every key, its default when missing.
    void Read(const IniFile& ini);
    // false when the file could not be written
    static bool WriteTableFileName(IniFile& ini, const QString& name);
};
