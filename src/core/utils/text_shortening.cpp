#include "core/utils/text_shortening.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace zv {

namespace {

// The positions where a reader's characters begin, and the text's end.
QList<qsizetype> clusterStarts(const QString &text)
{
    QList<qsizetype> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0 && at < text.size(); at = finder.toNextBoundary()) {
        // A Khmer subscript is the sign U+17D2 and the consonant after it: one character.
        if (at > 0 && text.at(at - 1) == QChar(0x17D2))
            continue;
        starts.append(at);
    }
    starts.append(text.size());
    return starts;
}

constexpr QChar ellipsis(0x2026);

} // namespace

int visibleLength(const QString &text)
{
    return int(clusterStarts(text).size() - 1);
}

QString keepEnds(const QString &text, int whole, int head, int tail)
{
    const QList<qsizetype> starts = clusterStarts(text);
    const qsizetype count = starts.size() - 1;
    if (count <= whole || head < 0 || tail < 0 || head + tail >= count)
        return text;
    return text.left(starts.at(head)) + ellipsis + text.mid(starts.at(count - tail));
}

QString keepStart(const QString &text, int count)
{
    const QList<qsizetype> starts = clusterStarts(text);
    if (count < 0 || starts.size() - 1 <= count)
        return text;
    return text.left(starts.at(count)) + ellipsis;
}

} // namespace zv
