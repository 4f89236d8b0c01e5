#include "BackupVerdict.h"

QString CheckVerdict(const QByteArray& output)
{
    // from the end: the output of a long check is not split into lines for one of them
    qsizetype end = output.size();
    while (end > 0) {
        const qsizetype newline = output.lastIndexOf('\n', end - 1);
        const qsizetype start = newline + 1;
        QString line = QString::fromUtf8(output.constData() + start, end - start);
        // the notice shows one line of text: no control characters in it
        for (QChar& c : line)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                c = u' ';
        line = line.trimmed();
        if (!line.isEmpty())
            return line;
        end = newline < 0 ? 0 : newline;
    }
    return {};
}
