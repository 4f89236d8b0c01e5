/*
 * Trims a plain text editor back to its limit after each change, through a textChanged handler
 * that lives as long as the editor.
 */
#include "TextLimits.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

void LimitPlainTextLength(QPlainTextEdit* edit, int maxChars)
{
    edit->setProperty("maxLength", maxChars);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxChars] {
        const QString text = edit->toPlainText();
        if (text.size() <= maxChars)
            return;
        qsizetype cut = maxChars;
        // With a limit of 5 and a pair at positions 4 and 5, the cut moves to 4 and drops both
        // halves.
        if (cut > 0 && text.at(cut - 1).isHighSurrogate())
            --cut;
        const int position = edit->textCursor().position();
        edit->setPlainText(text.left(cut)); // emits textChanged once more, now within the limit
        QTextCursor c = edit->textCursor();
        c.setPosition(std::min<int>(position, int(cut)));
        edit->setTextCursor(c);
    });
}
