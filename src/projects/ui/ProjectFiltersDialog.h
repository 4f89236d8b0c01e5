#pragma once
// "Ustawienia filtrów i sortowania": the twelve hide boxes, the project order and
// "Zapamiętaj filtr". "&Zastosuj" stores the choice ([FILTERS] and the option);
// closing the window otherwise stores nothing. Either way the caller applies it.
#include "ProjectFilters.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class IniFile;
struct ProgramOptions;

class TfProjectFilters : public QDialog
{
    Q_OBJECT
public:
    TfProjectFilters(ProgramOptions& options, IniFile* ini, QWidget* parent = nullptr);

    TProjectFilterState state() const;
    void setState(const TProjectFilterState& s);
    bool remember() const;
    void setRemember(bool on);
    QCheckBox* box(int level, int status) const { return m_boxes[level * 4 + status - 1]; }
    QCheckBox* rememberBox() const { return m_remember; }

public slots:
    void ZastosujClick();

private:
    ProgramOptions& m_options;
    IniFile* m_ini;
    QCheckBox* m_boxes[12] = {};
    QButtonGroup* m_sort = nullptr;
    QCheckBox* m_remember = nullptr;
};
