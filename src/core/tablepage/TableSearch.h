#pragma once
// Search in a table page: the joined display texts of a row's grid columns are
// compared with the search text, both upper-cased letter by letter, Polish letters
// included ("łódź" finds "Łódź"; SearchUpper of PolishText.h).
#include "PolishText.h"

#include <QString>

class QAbstractItemModel;
class TDataSet;

// A list with a current row and an end mark: Next on the last row sets Eof and
// stays there; First clears it (an empty list is always at its end).
class TRowCursor
{
public:
    virtual ~TRowCursor() = default;
    virtual bool IsEmpty() const = 0;
    virtual bool Eof() const = 0;
    virtual int RecNo() const = 0; // -1 on an empty list
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void SetRecNo(int row) = 0;
};

// TRowCursor of a list dataset (not owned).
class TDataSetCursor : public TRowCursor
{
public:
    explicit TDataSetCursor(TDataSet* ds) : m_ds(ds) {}
    void setDataSet(TDataSet* ds) { m_ds = ds; }
    bool IsEmpty() const override;
    bool Eof() const override;
    int RecNo() const override;
    void First() override;
    void Next() override;
    void SetRecNo(int row) override;

private:
    TDataSet* m_ds;
};

// The display texts of every column of one model row, joined without a separator.
QString JoinedRowText(const QAbstractItemModel& model, int row);

class TTableSearch
{
public:
    static QString NotFoundText()
    {
        return QStringLiteral("Podany tekst nie został znaleziony lub dotarto do ostatniej pozycji tabeli. "
                              "Spróbuj przeszukać listę od początku.");
    }

    // Szukaj: the list goes to its first row and the next find starts there.
    void Start(TRowCursor& list);
    // Find-next. True when a row was accepted (it is the current row). At the end
    // of the list it goes back to the first row and shows the not-found message.
    bool FindNext(TRowCursor& list, const QAbstractItemModel& grid, const QString& text);
    bool searchStart() const { return m_searchStart; }

private:
    bool m_searchStart = false;
};
