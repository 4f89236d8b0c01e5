#pragma once
#include "RateArchive.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPushButton;
class QStyleOptionViewItem;
class QTableView;
class TRateGridModel;
class TWalutyEngine;
class Tdinformacja;

// The one window of waluty: the rate table, the converter, the archive of
// fetched tables, copy and CSV export. It reads its controls, calls the logic
// of TWalutyEngine / TRateArchive / TRateGridModel and shows the results.
class TfWaluty : public QWidget
{
    Q_OBJECT
public:
    // folder: where waluty.ini, archiwum.dat and download/ lie
    explicit TfWaluty(const QString& folder, QWidget* parent = nullptr);
    ~TfWaluty() override;

    TWalutyEngine* engine() const { return m_engine; }
    const TRateArchive& archive() const { return m_archive; }
    TRateGridModel* gridModel() const { return m_model; }
    Tdinformacja* infoDialog() const { return m_info; }
    QTableView* grid() const { return m_waluty; }

    // Where the CSV export goes; the default asks with the save-file dialog.
    // An empty answer cancels.
    void setExportFileChooser(std::function<QString()> chooser) { m_chooseExportFile = std::move(chooser); }

    void ShowInfoLines(const QString& first, const QString& second, const QString& caption);
    void FillRateGrid();
    void RecalculateConversion();
    void walutyDrawCell(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const;

public slots:
    void FormShow();
    void downloadRatesClick();
    void convertClick();
    void kwotaChange();
    void walutaKwotaChange(int index);
    void walutaWynikChange(int index);
    void archiwumListChange(int index);
    void copyRowsClick();
    void selectAllClick();
    void exportCsvClick();
    void walutyEnter();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool kwotaKeyPress(QKeyEvent* event);
    bool walutyGridMouseWheel(QWheelEvent* event);
    void LoadArchive();
    void AddToArchive();
    QString askExportFile();

    TWalutyEngine* m_engine;
    TRateArchive m_archive;
    TRateGridModel* m_model;
    Tdinformacja* m_info;
    std::function<QString()> m_chooseExportFile;
    bool m_shown = false;
    bool m_closing = false;
    bool m_wheelTaken = false;

    QComboBox* m_archiwumList;
    QLabel* m_data_publikacji;
    QLabel* m_numer_tabeli;
    QLabel* m_data_notowania;
    QTableView* m_waluty;
    QMenu* m_gridMenu;
    QLineEdit* m_kwota;
    QComboBox* m_walutaKwota;
    QComboBox* m_walutaWynik;
    QPushButton* m_przelicz;
    QLabel* m_Kupno;
    QLabel* m_Sprzedaz;
    QPushButton* m_pobierz;
    QPushButton* m_eksportuj;
    QPushButton* m_zamknij;
    QLabel* m_uwagi;
};
