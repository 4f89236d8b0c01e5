#pragma once
// "Wklej specjalnie - ustawienia": the statuses of the copies and the day shifts of
// their dates. It only collects the choice; the caller stores it and pastes.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;
struct ProgramOptions;

class TfCopyExtra : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxDays = 9999;

    explicit TfCopyExtra(QWidget* parent = nullptr);
    // The status names, by key.
    void setStatuses(const QList<QPair<int, QString>>& statuses);
    // Presets the controls from [CHOICE]; a status the list cannot show becomes 1 and a
    // day count outside the spin range 0.
    void load(const ProgramOptions& o);
    void store(ProgramOptions& o) const;

private:
    struct Shift {
        QCheckBox* box;
        QSpinBox* days;
    };
    QComboBox* statusList(const char* name);
    Shift shiftRow(class QGridLayout* grid, int row, const QString& caption, const char* box,
                   const char* spin);
    static void setStatus(QComboBox* c, int status);
    static int status(const QComboBox* c);

    QComboBox *m_projStatus, *m_mtaskStatus, *m_taskStatus;
    Shift m_projStart, m_projEnd, m_projDeath, m_taskStart, m_taskFinish, m_taskDeath;
};
