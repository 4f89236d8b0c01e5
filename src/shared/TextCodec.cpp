/*
 * Converts between bytes in a named encoding and QString. UTF-8 and an empty name go through Qt,
 * other names through iconv in convert(), with UTF-8 as the middle form when decoding and UTF-32
 * when encoding. A name iconv does not know falls back to UTF-8 both ways, so callers that need to
 * tell must ask IsKnownEncoding() first.
 */
#include "TextCodec.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace
{
bool isUtf8(const QByteArray& e)
{
    const QByteArray u = e.toUpper();
    return u == "UTF-8" || u == "UTF8";
}

// Runs iconv over the whole input; on a byte it cannot convert it writes `bad`
// and skips `skip` input bytes.
QByteArray convert(const QByteArray& from, const QByteArray& to, const QByteArray& input,
                   const QByteArray& bad, size_t skip, bool* known)
{
    // iconv_open() takes the target first, the reverse of this function's order.
    iconv_t cd = iconv_open(to.constData(), from.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (known)
            *known = false;
        return {};
    }
    if (known)
        *known = true;
    QByteArray out;
    out.reserve(input.size() * 2 + 16);
    // iconv() wants a non-const pointer but only reads the input.
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    char buf[4096];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        // Appended before the result is checked, as a call that stops early has still converted
        // what came before.
        out.append(buf, qsizetype(o - buf));
        if (r == size_t(-1)) {
            // The buffer is full; the next round goes on from where `in` now stands.
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: a unit that cannot be converted
            out.append(bad);
            // The last unit may be cut short, so the skip must not pass the end.
            const size_t n = std::min(skip, inLeft);
            in += n;
            inLeft -= n;
            // Returns the converter to its initial shift state after the skip.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // Stateful encodings may need closing bytes to return to the initial state; this call writes
    // them.
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buf, qsizetype(o - buf));
    iconv_close(cd);
    return out;
}
} // namespace

bool IsKnownEncoding(const QByteArray& encoding)
{
    if (isUtf8(encoding))
        return true;
    iconv_t cd = iconv_open("UTF-8", encoding.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

QString DecodeText(const QByteArray& bytes, const QByteArray& encoding)
{
    if (encoding.isEmpty() || isUtf8(encoding))
        return QString::fromUtf8(bytes);
    bool known = true;
    // The mark is U+FFFD in UTF-8. Skipping a single byte lets decoding pick up again at the next
    // one.
    const QByteArray u8 = convert(encoding, "UTF-8", bytes, "\xEF\xBF\xBD", 1, &known);
    return known ? QString::fromUtf8(u8) : QString::fromUtf8(bytes);
}

QByteArray EncodeText(const QString& text, const QByteArray& encoding)
{
    if (encoding.isEmpty() || isUtf8(encoding))
        return text.toUtf8();
    // Work from UTF-32 so a character that cannot be held is skipped as one unit.
    const QList<uint> ucs4 = text.toUcs4();
    // Four bytes a character, matching the skip of 4 below: "ł" in ISO-8859-1 becomes a single
    // "?".
    QByteArray in(reinterpret_cast<const char*>(ucs4.constData()), ucs4.size() * 4);
    bool known = true;
    const QByteArray out = convert("UTF-32LE", encoding, in, "?", 4, &known);
    return known ? out : text.toUtf8();
}
