#pragma once
// The "Filtr" buttons of the five node-level record tabs and their pages of
// "Ustawienia filtra" (notesFilter, termsFilter, meetFilter, problemsFilter,
// progressFilter). A click shows the kind's page with its box ticked while the
// clause is set; however the dialog closes, the box decides the clause, the list is
// refreshed for the selected element and the button's mark follows.
#include "RecordKinds.h"

#include <QObject>

class QCheckBox;
class TfFilters;
class TRecordsModule;
struct TOrganizerContext;

class TRecordFilters : public QObject
{
    Q_OBJECT
public:
    TRecordFilters(TOrganizerContext& ctx, TRecordsModule* records);

    // The dialog other lists add their pages to.
    TfFilters* dialog() const { return m_dialog; }
    QCheckBox* box(TRecordKind kind) const { return m_boxes[static_cast<int>(kind)]; }

    void FilterClick(TRecordKind kind);
    // The mark of the kind's button from its clause.
    void UpdateMark(TRecordKind kind);
    void UpdateMarks();

public slots:
    void filterNotesClick() { FilterClick(TRecordKind::Notes); }
    void filterTermsClick() { FilterClick(TRecordKind::Terms); }
    void filterMeetingsClick() { FilterClick(TRecordKind::Meetings); }
    void filterProblemsClick() { FilterClick(TRecordKind::Problems); }
    void filterProgressClick() { FilterClick(TRecordKind::Progress); }

private:
    TOrganizerContext& m_ctx;
    TRecordsModule* m_records;
    TfFilters* m_dialog;
    QCheckBox* m_boxes[kNodeRecordKindCount] = {};
};

// Adds the five pages and connects the buttons; the marks are recomputed whenever a
// record tab is shown and after every log-in, which starts with no filters.
TRecordFilters* InstallRecordFilters(TOrganizerContext& ctx, TRecordsModule* records);
