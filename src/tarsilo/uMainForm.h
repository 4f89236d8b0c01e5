#pragma once
#include "BankLists.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QStyleOptionViewItem;
class QTabWidget;
class QTableView;
class HttpFetch;

// The modeless find window of the grids ("Szukaj w tabeli"); searches downwards only.
class TFindText : public QDialog
{
    Q_OBJECT
public:
    explicit TFindText(QWidget* parent = nullptr);
    QString findText() const;
    QLineEdit* edit() const { return m_edit; }
    QPushButton* findButton() const { return m_find; }

signals:
    void find();

private:
    QLineEdit* m_edit;
    QPushButton* m_find;
};

// The bank catalogue's window. The grids' models hold the lists; nothing else does.
class TfListaBankow : public QWidget
{
    Q_OBJECT
public:
    // programFolder: where banki.ini and download/ lie (the program's folder by default).
    explicit TfListaBankow(const QString& programFolder = QString(), QWidget* parent = nullptr);

    bool DownloadBankLists();
    bool LoadBankLists();

    QTableView* banki() const { return m_banki; }
    QTableView* oddzialy() const { return m_oddzialy; }
    TBankGridModel* bankiModel() const { return m_bankiModel; }
    TBankGridModel* oddzialyModel() const { return m_oddzialyModel; }
    QTabWidget* zakladki() const { return m_zakladki; }
    QString uwagi() const;
    QString downloadUrl() const { return m_downloadUrl; }
    TFindText* findDialog() const { return m_findText; }
    // Longest wait for the server, for tests (0: the client's default).
    void setDownloadTimeout(int ms) { m_timeoutMs = ms; }
    // Longest a list's download may take as a whole (0: the client's default).
    void setDownloadTotalTimeout(int ms) { m_totalTimeoutMs = ms; }
    QPushButton* closeButton() const { return m_close; }

    // Cell drawing of the two grids.
    void bankiDrawCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void oddzialyDrawCell(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const;

public slots:
    void FormShow();
    void downloadListClick();
    void searchClick();
    void FindTextFind();
    void copyRowsClick();
    void selectAllClick();
    void exportCsvClick();
    void bankiEnter();
    void oddzialyEnter();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* makeGrid(TBankGridModel* model, const char* name);
    QTableView* currentGrid() const;
    void setStatus(const QString& text);
    void showList(QTableView* grid, const TBankList& list);
    void selectRow(QTableView* grid, int modelRow);

    QString m_folder;
    QString m_downloadUrl;
    int m_timeoutMs = 0;
    int m_totalTimeoutMs = 0;
    bool m_firstShow = true;
    bool m_freshSearch = false;
    bool m_closing = false;
    HttpFetch* m_fetch; // the download's client, so that closing can abort it

    QLabel* m_dataBank;
    QLabel* m_dataOddzial;
    QLabel* m_uwagi;
    QTabWidget* m_zakladki;
    TBankGridModel* m_bankiModel;
    TBankGridModel* m_oddzialyModel;
    QTableView* m_banki;
    QTableView* m_oddzialy;
    QTableView* m_wheelGrid = nullptr;
    QPushButton* m_close;
    TFindText* m_findText;
};
