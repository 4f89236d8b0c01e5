/*
 * Builds the settings form for a special paste and moves its contents to and from a ProgramOptions
 * record. The constructor creates a status list for each kind of copied element and the rows that
 * pair a check box with a day count, then fills the lists with built-in names. load writes a
 * record into the controls and store reads them back; neither saves a file nor pastes. List items
 * carry the status number as their data, and both directions go by that number, not by the row in
 * the list.
 */
#include "CopyExtraDialog.h"
#include "Options.h"
#include "ProjectIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfCopyExtra::TfCopyExtra(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fCopyExtra"));
    setWindowTitle(QStringLiteral("Wklej specjalnie - ustawienia"));
    auto* l = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Ustawienia wklejania specjalnego"), this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    l->addWidget(heading);

    // The status list goes in row 0 across columns 1 and 2, because the shift rows below need
    // column 2 for their unit. The grid is returned so that those rows can be added; the task
    // groups have no shifts and ignore it. Adding the list to the grid also moves its ownership
    // from the dialog to the group box.
    auto group = [&](const QString& title, const QString& statusCaption, QComboBox* status) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        auto* label = new QLabel(statusCaption, box);
        label->setBuddy(status);
        grid->addWidget(label, 0, 0);
        grid->addWidget(status, 0, 1, 1, 2);
        l->addWidget(box);
        return grid;
    };
    m_projStatus = statusList("projStatus");
    QGridLayout* g =
        group(QStringLiteral(" Kopiowany projekt "), QStringLiteral("Status projektu"), m_projStatus);
    m_projStart =
        shiftRow(g, 1, QStringLiteral("Zwiększ datę rozpoczęcia o"), "projCbStartDate", "projSpinStartDate");
    m_projEnd =
        shiftRow(g, 2, QStringLiteral("Zwiększ datę zakończenia o"), "projCbEndDate", "projSpinEndDate");
    m_projDeath =
        shiftRow(g, 3, QStringLiteral("Zwiększ termin wykonania o"), "projCbDeathline", "projSpinDeathline");
    m_mtaskStatus = statusList("mtaskStatus");
    group(QStringLiteral(" Kopiowane grupy zadań "), QStringLiteral("Status grup"), m_mtaskStatus);
    m_taskStatus = statusList("taskStatus");
    g = group(QStringLiteral(" Kopiowane zadania "), QStringLiteral("Status zadań"), m_taskStatus);
    m_taskStart = shiftRow(g, 1, QStringLiteral("Zwiększ datę rozpoczęcia o"), "taskCbStartNotify",
                           "taskSpinStartNotify");
    m_taskFinish = shiftRow(g, 2, QStringLiteral("Zwiększ datę zakończenia o"), "taskCbFinishNotify",
                            "taskSpinFinishNotify");
    m_taskDeath =
        shiftRow(g, 3, QStringLiteral("Zwiększ termin wykonania o"), "taskCbDeathline", "taskSpinDeathline");

    auto* paste = new QPushButton(QStringLiteral("&Wklej"), this);
    paste->setObjectName(QStringLiteral("bWklej"));
    paste->setToolTip(QStringLiteral("Zapisz zmiany"));
    paste->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("  &Anuluj   "), this);
    cancel->setObjectName(QStringLiteral("bAnuluj"));
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(paste);
    bl->addWidget(cancel);
    l->addLayout(bl);
    connect(paste, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects as well
    // Has to come after all three lists exist, since setStatuses walks through them. The lists are
    // still empty here, so each one starts on status 1.
    setStatuses({{1, QStringLiteral("W przygotowaniu")},
                 {2, QStringLiteral("Aktywny")},
                 {3, QStringLiteral("Zakończony")},
                 {4, QStringLiteral("Anulowany")}});
}

QComboBox* TfCopyExtra::statusList(const char* name)
{
    auto* c = new QComboBox(this);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Both widgets start as children of the dialog and pass to the group box when the grid takes them.
// The returned Shift only points at them; Qt's parent chain deletes them.
TfCopyExtra::Shift TfCopyExtra::shiftRow(QGridLayout* grid, int row, const QString& caption, const char* box,
                                         const char* spin)
{
    Shift s{new QCheckBox(caption, this), new QSpinBox(this)};
    s.box->setObjectName(QLatin1String(box));
    s.days->setObjectName(QLatin1String(spin));
    s.days->setRange(0, kMaxDays);
    s.days->setAccessibleName(caption);
    grid->addWidget(s.box, row, 0);
    grid->addWidget(s.days, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("dni"), this), row, 2);
    // a count typed in means the shift is wanted
    QCheckBox* b = s.box;
    // Fires on changes made by code as well as by typing, and only ever ticks the box: going back
    // to 0 leaves it ticked. The lambda copies the box pointer because s is gone once this method
    // returns.
    connect(s.days, &QSpinBox::valueChanged, b, [b] { b->setChecked(true); });
    return s;
}

void TfCopyExtra::setStatuses(const QList<QPair<int, QString>>& statuses)
{
    for (QComboBox* c : {m_projStatus, m_mtaskStatus, m_taskStatus}) {
        // Read before clear, which drops the selection and would make this return 1 for every
        // list.
        const int previous = status(c);
        c->clear();
        for (const auto& [id, name] : statuses)
            c->addItem(name, id);
        SetStatusListIcons(c);
        setStatus(c, previous);
    }
}

// Falls back from the wanted status to 1, then to the first row. With items 1 to 3, a request for
// 4 finds nothing and selects 1. On an empty list, index 0 selects nothing.
void TfCopyExtra::setStatus(QComboBox* c, int status)
{
    int i = c->findData(status);
    if (i < 0)
        i = c->findData(1);
    c->setCurrentIndex(i >= 0 ? i : 0);
}

// A list with no selection counts as status 1.
int TfCopyExtra::status(const QComboBox* c)
{
    return c->currentIndex() < 0 ? 1 : c->currentData().toInt();
}

void TfCopyExtra::load(const ProgramOptions& o)
{
    setStatus(m_projStatus, o.projStatus);
    setStatus(m_mtaskStatus, o.mtaskStatus);
    setStatus(m_taskStatus, o.taskStatus);
    const auto preset = [](const Shift& s, bool on, int days) {
        // The spin box alone would clamp 12000 to 9999; the test makes it 0, so a bad count does
        // not turn into the longest shift.
        s.days->setValue(days >= 0 && days <= kMaxDays ? days : 0);
        s.box->setChecked(on); // after the count, which ticks the box when it changes
    };
    preset(m_projStart, o.projCbStartDate, o.projSpinStartDate);
    preset(m_projEnd, o.projCbEndDate, o.projSpinEndDate);
    preset(m_projDeath, o.projCbDeathline, o.projSpinDeathline);
    preset(m_taskStart, o.taskCbStartNotify, o.taskSpinStartNotify);
    preset(m_taskFinish, o.taskCbFinishNotify, o.taskSpinFinishNotify);
    preset(m_taskDeath, o.taskCbDeathline, o.taskSpinDeathline);
}

// Mirrors load pair by pair, so a new row must be added to both. The day count is written even
// when its box is unticked; whoever applies the shifts has to look at the flag first.
void TfCopyExtra::store(ProgramOptions& o) const
{
    o.projStatus = status(m_projStatus);
    o.mtaskStatus = status(m_mtaskStatus);
    o.taskStatus = status(m_taskStatus);
    const auto take = [](const Shift& s, bool& on, int& days) {
        on = s.box->isChecked();
        days = s.days->value();
    };
    take(m_projStart, o.projCbStartDate, o.projSpinStartDate);
    take(m_projEnd, o.projCbEndDate, o.projSpinEndDate);
    take(m_projDeath, o.projCbDeathline, o.projSpinDeathline);
    take(m_taskStart, o.taskCbStartNotify, o.taskSpinStartNotify);
    take(m_taskFinish, o.taskCbFinishNotify, o.taskSpinFinishNotify);
    take(m_taskDeath, o.taskCbDeathline, o.taskSpinDeathline);
}
