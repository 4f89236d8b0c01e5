#pragma once
// The orders page "Zlecenia" (grid ordersGrid over DBFOrders), its editor "Zlecenie"
// and the orders page of the filter dialog.
#include "GridColumnsModel.h"
#include "Orders.h"
#include "TablePage.h"
#include "TableSearch.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TDateField;
class TfBiblioteka;
class TfFilters;
class TListGridLink;
class TTablePageDispatcher;
class TmyDataBase;

// A kind or firm pick list with its "[...]" and clear buttons.
struct TOrderLookup {
    QComboBox* box = nullptr;
    QToolButton* dictionary = nullptr;
    QToolButton* clear = nullptr;
    QString kind; // ORDER or FIRMS
    int key() const;
    void fill(TmyDataBase* db, int key) const;
};

class TfOrder : public QDialog, public TOrderDialog
{
    Q_OBJECT
public:
    TfOrder(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent = nullptr);

    bool Execute(TOrderRecord* rec) override;
    void Fill(const TOrderRecord& rec);
    // The rate items (a blank first); Execute takes them from the register.
    void setVatRates(const QStringList& items);

    void setDictionaryRight(bool right);
    void applyDictionaryRight();

    QLineEdit* fNUMBER() const { return m_number; }
    QLineEdit* fNAME() const { return m_name; }
    TDateField* dateField(TOrderField f) const; // DateSince, DateTo, OrderDate, Deadline
    QLineEdit* amount(TOrderField f) const;     // Netto, Vat, Brutto
    QComboBox* stawkaVAT() const { return m_rate; }
    const TOrderLookup& kindLookup() const { return m_kind; }
    const TOrderLookup& firmLookup() const { return m_firm; }
    QPlainTextEdit* fDESCRIPTION() const { return m_description; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    std::function<QStringList()> vatRatesSource; // re-read at every showing

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void SBZapiszClick();
    void stawkaVATChange();
    void fNETTOChange();
    void fVATChange();
    void fBRUTTOChange();

private:
    TmyDataBase* m_db;
    TOrderRecord m_record;
    bool m_dictionaryRight = true;
    QLineEdit* m_number;
    QLineEdit* m_name;
    TDateField* m_orderDate;
    TDateField* m_dateSince;
    TDateField* m_dateTo;
    TDateField* m_deadline;
    TOrderLookup m_kind;
    TOrderLookup m_firm;
    QComboBox* m_rate;
    QLineEdit* m_netto;
    QLineEdit* m_vat;
    QLineEdit* m_brutto;
    QPlainTextEdit* m_description;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

// The orders page of "Ustawienia filtra".
class TOrdersFilterPage : public QWidget
{
    Q_OBJECT
public:
    explicit TOrdersFilterPage(TmyDataBase* db, QWidget* parent = nullptr);
    void Preset(const TOrderFilter& filter); // lists re-read, controls from the filter
    TOrderFilterInput input() const;
    // "&Zastosuj": false (with the message, focus on the date) when a date is no date.
    bool CanApply(const TOrderFilter& current);

    TDateField* dateFrom() const { return m_from; }
    TDateField* dateTo() const { return m_to; }
    const TOrderLookup& kindLookup() const { return m_kind; }
    const TOrderLookup& firmLookup() const { return m_firm; }

private:
    TmyDataBase* m_db;
    TDateField* m_from;
    TDateField* m_to;
    TOrderLookup m_kind;
    TOrderLookup m_firm;
};

class TOrdersPage : public QWidget, public TTablePage
{
    Q_OBJECT
public:
    // filters: the organizer's shared filter dialog, which takes the orders page by
    // name; without one the page makes its own.
    TOrdersPage(TmyDataBase* db, TTablePageDispatcher* dispatcher, TfBiblioteka* dictionaries,
                QWidget* parent = nullptr, TfFilters* filters = nullptr);

    static void RegisterLists(TmyDataBase& db) { TOrdersRegister::RegisterLists(db); }

    void OpenPage();
    void setDictionaryRight(bool right);

    QTableView* grid() const { return m_grid; }
    TfOrder* editor() const { return m_editor; }
    TfFilters* filters() const { return m_filters; }
    TOrdersFilterPage* filterPage() const { return m_filterPage; }
    TOrdersRegister& orders() { return m_orders; }
    TGridColumnsModel* columnsModel() const { return m_model; }

    // TTablePage
    QString pageKey() const override { return QStringLiteral("orders"); }
    QString pageCaption() const override { return QStringLiteral("Zlecenia"); }
    TRowCursor* cursor() override { return &m_cursor; }
    QAbstractItemModel* gridModel() override;
    void showCurrentRow() override;
    void Refresh() override;
    void View() override;
    void Add(bool copy) override;
    void Edit() override;
    void DeleteCurrent() override;
    void Filter() override;
    bool filterActive() const override;

public slots:
    void ordersGridTitleClick(int column);

private:
    TmyDataBase* m_db;
    TOrdersRegister m_orders;
    TDataSetCursor m_cursor;
    QTableView* m_grid;
    TGridColumnsModel* m_model;
    TListGridLink* m_link;
    TfOrder* m_editor;
    TfFilters* m_filters;
    TOrdersFilterPage* m_filterPage;
};
