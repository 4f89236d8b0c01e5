/*
 * Declares a table page for reservations and the two dialogs it holds: an editor for one record
 * and a checker for a resource and an interval. The checker returns its values as a
 * TReservationRecord, and the caller carries them to the page's AddChecked. Both dialogs keep
 * their date and time fields in a TIntervalFields. The dispatcher drives the page through the
 * TTablePage overrides. The page and the checker each hold a TReservationBook of their own.
 */
#pragma once
// The reservations page "Rezerwacje" (grid reservationGrid over DBFReservations),
// its editor "Rezerwacja" and the checker "Sprawdź rezerwację".
//
//   auto* page = new TReservationsPage(&db, &rights, &dispatcher, &biblioteka, place);
//   page->OpenPage();                       // when the page is shown
//   page->checker()->exec();                // "Narzędzia → Rezerwuj zasób"
#include "GridColumnsModel.h"
#include "Reservations.h"
#include "TablePage.h"
#include "TableSearch.h"

#include <QDialog>
#include <QWidget>

// Forward declarations are enough for types used here only through pointers or references.
// TReservationBook, TDataSetCursor and TReservationRecord are members by value, so their headers
// have to be included.
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TDateField;
class TTimeField;
class TfBiblioteka;
class TListGridLink;
class TTablePageDispatcher;
class TUserRightsFactory;
class TmyDataBase;

// The four masked fields of an interval, read as the checks want them.
struct TIntervalFields {
    // Borrowed pointers: the struct has no destructor and deletes nothing, so a copy of it refers
    // to the same four widgets.
    TDateField* startDate;
    TTimeField* startTime;
    TDateField* endDate;
    TTimeField* endTime;
    void fill(const TReservationRecord& rec);
    // The resource is a parameter because these fields hold only the interval; the dialogs choose
    // the resource in a separate combo box.
    TReservationTexts texts(int resource) const;
    // Returns a plain QWidget because the date and time fields are of different types.
    QWidget* widget(TReservationField field) const;
};

// QDialog must stay the first base, since moc expects the QObject-derived class at the head of the
// list. TReservationDialog is the interface through which Execute can be called without knowing
// this window.
class TfReservations : public QDialog, public TReservationDialog
{
    Q_OBJECT
public:
    TfReservations(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent = nullptr);

    bool Execute(TReservationRecord* rec, const TReservationShowing& showing) override;
    void Fill(const TReservationRecord& rec, const TReservationShowing& showing = {});
    TReservationRecord Record() const; // the fields as typed (codes of valid texts)

    void setDictionaryRight(bool right);
    void applyDictionaryRight();

    QComboBox* fIDDICSTUFF() const { return m_stuff; }
    QComboBox* fWHO() const { return m_who; }
    const TIntervalFields& interval() const { return m_interval; }
    QPlainTextEdit* fDESCRIPTION() const { return m_description; }
    QLineEdit* fOTHER() const { return m_other; }
    QToolButton* dictionaryButton() const { return m_dots; }
    QPushButton* clearWhoButton() const { return m_clearWho; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private slots:
    void SBZapiszClick();

private:
    void fillResources(int key);
    TmyDataBase* m_db;
    TReservationRecord m_record; // what Execute returns
    // Starts as true, so the editor counts as having the right until setDictionaryRight says
    // otherwise. Because the flag is kept, applyDictionaryRight needs no argument and can be
    // repeated.
    bool m_dictionaryRight = true;
    QComboBox* m_stuff;
    QToolButton* m_dots;
    TIntervalFields m_interval;
    QComboBox* m_who;
    QPushButton* m_clearWho;
    QPlainTextEdit* m_description;
    QLineEdit* m_other;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

class TfFindReservation : public QDialog
{
    Q_OBJECT
public:
    TfFindReservation(TmyDataBase* db, TfBiblioteka* dictionaries, QWidget* parent = nullptr);

    // Shows the checker; true when "&Dodaj" closed it with the checked values.
    bool Execute(TReservationRecord* checked);

    QComboBox* fIDDICSTUFF() const { return m_stuff; }
    const TIntervalFields& interval() const { return m_interval; }
    QTableView* grid() const { return m_grid; }
    QPushButton* checkButton() const { return m_check; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* closeButton() const { return m_close; }

private slots:
    void SBSprawdzClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillResources(int key);
    TmyDataBase* m_db;
    TReservationBook m_book;
    TReservationRecord m_checked;
    QComboBox* m_stuff;
    TIntervalFields m_interval;
    QTableView* m_grid;
    TGridColumnsModel* m_model;
    QPushButton* m_check;
    QPushButton* m_add;
    QPushButton* m_close;
};

class TReservationsPage : public QWidget, public TTablePage
{
    Q_OBJECT
public:
    TReservationsPage(TmyDataBase* db, TUserRightsFactory* rights, TTablePageDispatcher* dispatcher,
                      TfBiblioteka* dictionaries, QWidget* parent = nullptr);

    // Static, so the lists can be registered before a page exists; TResourcesModule calls it ahead
    // of the constructor.
    static void RegisterLists(TmyDataBase& db) { TReservationBook::RegisterLists(db); }

    // TResourcesModule calls this whenever the page is shown, after making it the dispatcher's
    // current page, so it has to stand repeated calls.
    void OpenPage();
    void setDictionaryRight(bool right);
    // The checker's "&Dodaj": add with its resource, dates and times.
    void AddChecked(const TReservationRecord& checked);

    QTableView* grid() const { return m_grid; }
    TfReservations* editor() const { return m_editor; }
    TfFindReservation* checker() const { return m_checker; }
    TReservationBook& book() { return m_book; }

    // TTablePage
    QString pageKey() const override { return QStringLiteral("reservations"); }
    QString pageCaption() const override { return QStringLiteral("Rezerwacje"); }
    // The address of a member: it is valid as long as the page lives and must not be deleted by
    // the caller.
    TRowCursor* cursor() override { return &m_cursor; }
    QAbstractItemModel* gridModel() override;
    void showCurrentRow() override;
    void Refresh() override;
    void View() override;
    void Add(bool copy) override;
    void Edit() override;
    void DeleteCurrent() override;
    bool CopyAllowed() override;
    bool DeleteAllowed() override;

public slots:
    void reservationGridTitleClick(int column);

private:
    TReservationUser user() const;
    TmyDataBase* m_db;
    TUserRightsFactory* m_rights;
    TReservationBook m_book;
    // Declared after m_book, so it is constructed later and destroyed earlier than the book.
    TDataSetCursor m_cursor;
    QTableView* m_grid;
    TGridColumnsModel* m_model;
    TListGridLink* m_link;
    TfReservations* m_editor;
    TfFindReservation* m_checker;
};
