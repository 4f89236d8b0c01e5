#include "TableSearch.h"

#include "DataSet.h"
#include "Messenger.h"

#include <QAbstractItemModel>

bool TDataSetCursor::IsEmpty() const
{
    return !m_ds || m_ds->IsEmpty();
}
bool TDataSetCursor::Eof() const
{
    return !m_ds || m_ds->Eof();
}
int TDataSetCursor::RecNo() const
{
    return m_ds ? m_ds->RecNo() : -1;
}
void TDataSetCursor::First()
{
    if (m_ds)
        m_ds->First();
}
void TDataSetCursor::Next()
{
    if (m_ds)
        m_ds->Next();
}
void TDataSetCursor::SetRecNo(int row)
{
    if (m_ds)
        m_ds->SetRecNo(row);
}

QString JoinedRowText(const QAbstractItemModel& model, int row)
{
    QString joined;
    // With no separator a match can span two cells: "ab" and "cd" contain "bc".
    for (int c = 0; c < model.columnCount(); ++c)
        joined += model.data(model.index(row, c), Qt::DisplayRole).toString();
    return joined;
}

void TTableSearch::Start(TRowCursor& list)
{
    list.First();
    m_searchStart = true;
}

bool TTableSearch::FindNext(TRowCursor& list, const QAbstractItemModel& grid, const QString& text)
{
    // A list already at its end, such as an empty one, returns without a message.
    if (list.Eof())
        return false;
    if (m_searchStart)
        m_searchStart = false;
    else
        list.Next();
    const QString wanted = SearchUpper(text);
    for (;;) {
        if (list.Eof()) {
            list.First();
            ShowInfo(QStringLiteral("Informacja"), NotFoundText());
            return false;
        }
        if (SearchUpper(JoinedRowText(grid, list.RecNo())).contains(wanted))
            return true;
        list.Next();
    }
}
