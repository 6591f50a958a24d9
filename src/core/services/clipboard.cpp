/*
 * Reads and writes the system clipboard's text through Qt; without a clipboard, a write is dropped
 * and a read is empty.
 */
#include "core/services/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zv {

void SystemClipboard::setText(const QString &text)
{
    if (QClipboard *board = QGuiApplication::clipboard())
        board->setText(text);
}

QString SystemClipboard::text() const
{
    const QClipboard *board = QGuiApplication::clipboard();
    return board ? board->text() : QString();
}

} // namespace zv
