/*
 * Gives the node-level record tabs their filter pages and keeps the buttons' marks in step with
 * the filters. The database object holds the filter state; a check box only carries it through the
 * dialog. A click loads the box from the database, shows the page, writes the box back, re-reads
 * the list and redraws the mark.
 */
#include "RecordFilterPages.h"

#include "BottomEditPanel.h"
#include "RecordFilters.h"
#include "RecordTabs.h"
#include "Shell.h"
#include "TfFilters.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

TRecordFilters::TRecordFilters(TOrganizerContext& ctx, TRecordsModule* records)
    : QObject(records), m_ctx(ctx), m_records(records), m_dialog(new TfFilters(ctx.window))
{
    // Indexed by the numeric value of the kind, so the order must be that of TRecordKind: entry 2,
    // for example, is the slot for Meetings.
    void (TRecordFilters::*const clicks[])() = {
        &TRecordFilters::filterNotesClick, &TRecordFilters::filterTermsClick,
        &TRecordFilters::filterMeetingsClick, &TRecordFilters::filterProblemsClick,
        &TRecordFilters::filterProgressClick};
    for (int i = 0; i < kNodeRecordKindCount; ++i) {
        const auto kind = static_cast<TRecordKind>(i);
        const TRecordFilterDef* f = RecordFilterDef(kind);
        auto* page = new QWidget;
        auto* box = new QCheckBox(QString::fromUtf8(f->caption), page);
        box->setObjectName(QLatin1String(f->page) + QStringLiteral("Box"));
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(box);
        layout->addStretch();
        m_dialog->addPage(QLatin1String(f->page), page);
        m_boxes[i] = box;
        connect(m_records->tab(kind)->filterButton(), &QPushButton::clicked, this, clicks[i]);
    }
    connect(m_records, &TRecordsModule::kindShown, this, [this](const QString& code) {
        // An empty code yields no kind, and a kind without a filter definition has no mark to
        // update.
        if (const std::optional<TRecordKind> kind = KindFromCode(code); kind && RecordFilterDef(*kind))
            UpdateMark(*kind);
    });
    // the log-in has just emptied the filter slots
    ctx.shell.addHook(TStartHook::RecordFilterDefaults, [this] { UpdateMarks(); });
    UpdateMarks();
}

void TRecordFilters::FilterClick(TRecordKind kind)
{
    const TRecordFilterDef* f = RecordFilterDef(kind);
    QCheckBox* b = box(kind);
    if (!f || !b)
        return;
    // The box may be out of date, since a log-in empties the filters without touching it.
    b->setChecked(RecordFilterOn(m_ctx.db, kind));
    // no cancel: the box as the dialog leaves it is the filter
    m_dialog->ShowPage(QLatin1String(f->page));
    // The clause must be set before the refresh, or the list would be read with the previous
    // filter.
    SetRecordFilter(m_ctx.db, kind, b->isChecked());
    m_records->tab(kind)->Refresh();
    UpdateMark(kind);
}

void TRecordFilters::UpdateMark(TRecordKind kind)
{
    // The members tab has no filter button, so the pointer can be null.
    if (QPushButton* b = m_records->tab(kind)->filterButton())
        SetFilterMark(b, RecordFilterOn(m_ctx.db, kind));
}

void TRecordFilters::UpdateMarks()
{
    for (int i = 0; i < kNodeRecordKindCount; ++i)
        UpdateMark(static_cast<TRecordKind>(i));
}

TRecordFilters* InstallRecordFilters(TOrganizerContext& ctx, TRecordsModule* records)
{
    return new TRecordFilters(ctx, records);
}
