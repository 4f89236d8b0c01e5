#include "ElementScanner.h"
#include "TextCodec.h"

#include <QFile>
#include <QRegularExpression>

QList<QByteArray> SplitLines(const QByteArray& data)
{
    QList<QByteArray> lines;
    qsizetype end = data.indexOf(char(26));
    if (end < 0)
        end = data.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const char c = data.at(i);
        if (c == '\r' || c == '\n') {
            lines.append(data.mid(start, i - start));
            if (c == '\r' && i + 1 < end && data.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < end)
        lines.append(data.mid(start, end - start));
    return lines;
}

bool ReadLines(const QString& path, QList<QByteArray>* lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    *lines = SplitLines(data);
    return true;
}

QList<QByteArray> ScanElement(const QList<QByteArray>& lines, const QByteArray& tag, int& index)
{
    const QByteArray open = '<' + tag + '>';
    const QByteArray close = "</" + tag + '>';
    QList<QByteArray> result;
    bool inside = false;
    if (index < 0)
        index = 0;
    while (index < lines.size()) {
        const QByteArray& line = lines.at(index);
        const qsizetype p = line.indexOf(open); // 0-based, -1 when absent
        const qsizetype q = line.indexOf(close);
        if (p >= 0 && q >= 0) {
            const qsizetype from = p + open.size();
            result.append(q > from ? line.mid(from, q - from) : QByteArray());
            return result;
        }
        if (p < 0 && q < 0 && inside)
            result.append(line);
        if (p >= 0 && q < 0) {
            result.append(line.mid(p + open.size()));
            inside = true;
        }
        if (p < 0 && q >= 0) {
            result.append(line.left(q));
            return result;
        }
        ++index;
    }
    return result;
}

QByteArray DeclaredEncoding(const QList<QByteArray>& lines)
{
    static const QRegularExpression re(
        QStringLiteral("<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const int n = int(std::min<qsizetype>(lines.size(), 5));
    for (int i = 0; i < n; ++i) {
        const auto m = re.match(QString::fromLatin1(lines.at(i)));
        if (m.hasMatch())
            return m.captured(1).toLatin1();
    }
    return {};
}

QString DecodeValue(const QByteArray& value, const QByteArray& declaredEncoding)
{
    return DecodeText(value, declaredEncoding);
}
