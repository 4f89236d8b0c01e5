#pragma once
// The message definitions page of "Słowniki": the stored text of each message kind.
#include <QWidget>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TmyDataBase;

// The message kinds (dictionary EMAIL) by description, each with its key; none chosen.
void FillEmailKinds(TmyDataBase& db, QComboBox* kinds);

class TMessageDefsPage : public QWidget
{
    Q_OBJECT
public:
    explicit TMessageDefsPage(TmyDataBase& db, QWidget* parent = nullptr);

    QComboBox* cbEmailType() const { return m_kinds; }
    QPlainTextEdit* messageBody() const { return m_body; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* dictionaryButton() const { return m_dictionary; }
    bool changed() const { return m_changed; }

public slots:
    void Enter(); // what SBMessageDefClick does on the page
    void cbEmailTypeCloseUp();
    void sbSaveMailDefClick();
    void sbCancelMailDefClick();
    void messageBodyExit();

signals:
    // "[...]": the dictionary of message kinds, after the unsaved-edit question.
    void dictionaryWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void setEditable(bool on);
    int chosenKind() const;

    TmyDataBase& m_db;
    QComboBox* m_kinds;
    QPushButton* m_dictionary;
    QPlainTextEdit* m_body;
    QPushButton* m_save;
    QPushButton* m_cancel;
    bool m_changed = false;
    bool m_loading = false;
    bool m_asking = false;
};
