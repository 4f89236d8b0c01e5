#pragma once
// The employee import window ("Import pracowników"): the loaded sheet with its two
// status columns, the separator, the sixteen mapping lists and the commands. The
// work is TEmployeeImport's; the window shows its state.
#include "EmployeeImport.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableView;

// The sheet as the grid shows it, read straight from the import's table.
class TImportSheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TImportSheetModel(const TImportSheet& sheet, QObject* parent);
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const TImportSheet& m_sheet;
};

class TfImportPracownik : public QDialog
{
    Q_OBJECT
public:
    TfImportPracownik(TmyDataBase& db, const QString& programFolder, QWidget* parent = nullptr);

    TEmployeeImport& logic() { return m_import; }
    // The open and save dialogs: given true for the log's save dialog, returns the chosen
    // file or an empty text when cancelled. Tests answer without a dialog.
    using FileChooser = std::function<QString(bool save)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

public slots:
    void loadSheetClick(); // "Załaduj &arkusz .CSV"
    void zweryfikujClick();
    void rozpocznijClick();
    void zapiszClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing (the button, Escape, the title bar) ends here.
    void done(int result) override;

private:
    QString chooseFile(bool save);
    void showState(); // grid, lists, boxes and buttons from the import's state
    void mappingActivated(int list, int index);
    void takeSkipBox(); // the skip box's state into the import

    TEmployeeImport m_import;
    TImportSheetModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_separator = nullptr;
    QCheckBox* m_skipFirst = nullptr;
    QCheckBox* m_keepMapping = nullptr;
    std::array<QComboBox*, kImportFieldCount> m_lists{};
    QPushButton* m_load = nullptr;
    QPushButton* m_verify = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    FileChooser m_chooseFile;
    bool m_centred = false;
};
