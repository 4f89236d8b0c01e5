/*
 * Shows which statuses to hide at each tree level and how to sort projects, and converts those
 * controls to and from a TProjectFilterState. The constructor lays out a grid of check boxes by
 * level and status and a group of radio buttons whose ids are the sort values. state and setState
 * are the two directions of the conversion, and applying writes the options and filters before the
 * dialog is accepted. The options are held by reference and must outlive the dialog; the ini file
 * may be null.
 */
#include "ProjectFiltersDialog.h"
#include "IniFile.h"
#include "Options.h"
#include "ProjectIcons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfProjectFilters::TfProjectFilters(ProgramOptions& options, IniFile* ini, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_options(options), m_ini(ini)
{
    setObjectName(QStringLiteral("fProjectFilters"));
    setWindowTitle(QStringLiteral("Ustawienia filtrów i sortowania"));
    auto* l = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Filtry i sortowanie"), this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    l->addWidget(heading);

    auto* hide = new QGroupBox(QStringLiteral(" Ukryj statusy: "), this);
    auto* g = new QGridLayout(hide);
    static const char* const rows[] = {"Projekty:", "Grupy zadań:", "Zadania:"};
    static const char* const states[] = {"W przygotowaniu", "Aktywnych", "Zakończonych", "Anulowanych"};
    for (int level = 0; level < 3; ++level) {
        auto* rowLabel = new QLabel(QString::fromUtf8(rows[level]), hide);
        g->addWidget(rowLabel, level, 0);
        for (int status = 1; status <= 4; ++status) {
            auto* c = new QCheckBox(QString::fromUtf8(states[status - 1]), hide);
            c->setObjectName(FilterKey(level, status));
            c->setIcon(StatusIcon(level, status));
            g->addWidget(c, level, status);
            // Levels run from 0 and statuses from 1, hence the minus one. Level 2 with status 3
            // lands at 2 * 4 + 3 - 1 = 10, and the last box, level 2 with status 4, at 11.
            m_boxes[level * 4 + status - 1] = c;
        }
        rowLabel->setBuddy(m_boxes[level * 4]);
    }
    l->addWidget(hide);

    auto* sort = new QGroupBox(QStringLiteral(" Sortuj projekty według: "), this);
    sort->setObjectName(QStringLiteral("rgSort"));
    auto* sl = new QVBoxLayout(sort);
    m_sort = new QButtonGroup(this);
    static const char* const orders[] = {"brak", "nazwy", "daty rozpoczęcia", "daty zakończenia",
                                         "terminu wykonania"};
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(orders[i]), sort);
        r->setObjectName(QStringLiteral("rbSort%1").arg(i));
        // The id is what state returns as the sort value, so reordering the captions changes what
        // a stored number means.
        m_sort->addButton(r, i);
        sl->addWidget(r);
    }
    m_sort->button(0)->setChecked(true);
    l->addWidget(sort);

    m_remember =
        new QCheckBox(QStringLiteral("Zapamiętaj filtr    (odtwórz podczas uruchamiania programu)"), this);
    m_remember->setObjectName(QStringLiteral("cbZapamietajFiltr"));
    l->addWidget(m_remember);
    auto* apply = new QPushButton(QStringLiteral("&Zastosuj"), this);
    apply->setObjectName(QStringLiteral("bZastosuj"));
    apply->setDefault(true);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(apply);
    l->addLayout(bl);
    connect(apply, &QPushButton::clicked, this, &TfProjectFilters::ZastosujClick);
}

TProjectFilterState TfProjectFilters::state() const
{
    TProjectFilterState s;
    for (int level = 0; level < 3; ++level)
        for (int status = 1; status <= 4; ++status)
            s.filter.set(level, status, box(level, status)->isChecked());
    // checkedId is -1 when no button is checked; that becomes 0, the unsorted order.
    s.sort = std::max(0, m_sort->checkedId());
    return s;
}

void TfProjectFilters::setState(const TProjectFilterState& s)
{
    for (int level = 0; level < 3; ++level)
        for (int status = 1; status <= 4; ++status)
            box(level, status)->setChecked(s.filter.hidden(level, status));
    // An id with no button gives null, and the previous choice then stays. Checking one button
    // unchecks the others, as a button group is exclusive by default.
    if (QAbstractButton* b = m_sort->button(s.sort))
        b->setChecked(true);
}

bool TfProjectFilters::remember() const
{
    return m_remember->isChecked();
}

void TfProjectFilters::setRemember(bool on)
{
    m_remember->setChecked(on);
}

void TfProjectFilters::ZastosujClick()
{
    m_options.zapamietajFilty = m_remember->isChecked();
    // Without an ini file the choice still reaches the caller through m_options and state. With
    // one, the filters are written whether or not the remember box is ticked, and the flag is
    // saved with the options.
    if (m_ini) {
        SaveOptions(*m_ini, m_options, SaveScope::All);
        WriteProjectFilters(*m_ini, state());
    }
    accept();
}
