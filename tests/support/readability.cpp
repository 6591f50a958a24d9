/*
 * Measures whether the texts of a widget tree can be read: their contrast with what is painted
 * behind them, clipping, and overlap. The contrast checks grab the root once into a
 * ReadabilityPicture, take the commonest colour of a rectangle as its background and compare it
 * with the palette's text colour or, failing that, the most contrasting pixel. The clipping and
 * overlap checks use geometry and font metrics and paint nothing. Results describe the moment of
 * the call, so the layout must be finished before it.
 */
#include "support/readability.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace zv::testing {

namespace {

// Turns an sRGB channel of 0 to 255 into linear light from 0 to 1. The curve is a straight line
// near black, up to 10 (10/255 = 0.039), and a power from 11 (0.043) on.
double readabilityChannel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double readabilityLuminance(const QColor &c)
{
    return 0.2126 * readabilityChannel(c.red()) + 0.7152 * readabilityChannel(c.green())
        + 0.0722 * readabilityChannel(c.blue());
}

// Blends by the alpha of `top` and returns an opaque colour. The alpha of `under` is ignored, so
// it must be opaque already. Black at alpha 128 over white gives 127 per channel.
QColor readabilityOver(const QColor &top, const QColor &under)
{
    const double a = top.alphaF();
    const auto mix = [a](int t, int u) { return int(std::lround(t * a + u * (1 - a))); };
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()), mix(top.blue(), under.blue()));
}

// The picture of a page and a way to read the pixels under a rectangle of one of its widgets.
class ReadabilityPicture {
public:
    // One snapshot serves all later reads; a widget changed afterwards needs a new picture. The
    // image is in device pixels, hence m_ratio.
    explicit ReadabilityPicture(QWidget *root) : m_root(root)
    {
        const QPixmap pixmap = root->grab();
        m_ratio = pixmap.devicePixelRatio();
        m_image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // Goes from the root's logical coordinates to device pixels, rounding the corner down and the
    // size up: at ratio 1.5, x 3 and width 5 become 4 and 8. The cut to the image keeps pixel() in
    // range and may leave an empty rectangle.
    QRect pixels(const QRect &inRoot) const
    {
        const QRect scaled(int(std::floor(inRoot.left() * m_ratio)), int(std::floor(inRoot.top() * m_ratio)),
                           int(std::ceil(inRoot.width() * m_ratio)), int(std::ceil(inRoot.height() * m_ratio)));
        return scaled.intersected(m_image.rect());
    }

    QColor pixel(int x, int y) const
    {
        return readabilityOver(QColor::fromRgba(m_image.pixel(x, y)), Qt::white);
    }

    // The most common colour of the rectangle.
    QColor background(const QRect &inRoot) const
    {
        const QRect area = pixels(inRoot);
        QHash<QRgb, int> counts;
        // White stands for an empty rectangle. The method counts on glyphs covering fewer pixels
        // than their ground, and on a gradient it yields just the commonest shade.
        QRgb best = qRgb(255, 255, 255);
        int bestCount = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb value = pixel(x, y).rgb();
                const int count = ++counts[value];
                if (count > bestCount) {
                    bestCount = count;
                    best = value;
                }
            }
        }
        return QColor(best);
    }

    // The pixel of the rectangle that stands out most from `background`.
    QColor ink(const QRect &inRoot, const QColor &background) const
    {
        const QRect area = pixels(inRoot);
        QColor best = background;
        // Ratio 1 is the background itself, so an area of one colour returns the background and
        // later fails any minimum above 1. The extreme pixel is taken because glyph edges are
        // blends that would water down an average.
        double bestRatio = 1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = pixel(x, y);
                const double ratio = contrastRatio(c, background);
                if (ratio > bestRatio) {
                    bestRatio = ratio;
                    best = c;
                }
            }
        }
        return best;
    }

    // Whether some pixel of the rectangle is painted in (nearly) `colour`.
    bool shows(const QRect &inRoot, const QColor &colour) const
    {
        const QRect area = pixels(inRoot);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = pixel(x, y);
                // Each channel may differ by 40, which leaves room for antialiasing: for 51, a
                // pixel of 91 still matches and 92 does not.
                if (std::abs(c.red() - colour.red()) <= 40 && std::abs(c.green() - colour.green()) <= 40
                    && std::abs(c.blue() - colour.blue()) <= 40)
                    return true;
            }
        }
        return false;
    }

    // `local` in the root's coordinates, less what the widget's ancestors clip away (a list
    // scrolled under a bar shows nothing of its rows there).
    QRect rectOf(const QWidget *widget, const QRect &local) const
    {
        QRect r = local;
        const QWidget *w = widget;
        while (w && w != m_root) {
            // Clip first, in the widget's own coordinates, then move into the parent's; the next
            // turn clips against the parent. A 30 px row at y = -10 comes out 20 px high.
            r = r.intersected(w->rect());
            r.translate(w->pos());
            w = w->parentWidget();
        }
        return r.intersected(m_root->rect());
    }

private:
    QWidget *m_root;
    QImage m_image;
    qreal m_ratio = 1;
};

struct ReadabilityText {
    QRect rect;        // in the widget
    QString text;      // empty for an icon
    QColor foreground; // invalid: judge by the painted pixels
};

// Lists what a widget shows as text, with the colour its palette intends. Kinds not handled here
// give an empty list and so are not judged.
QList<ReadabilityText> readabilityTextsOf(QWidget *w)
{
    QList<ReadabilityText> texts;
    const QPalette &p = w->palette();
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->text().isEmpty())
            return texts;
        // Rich text can set its own colours, so the palette cannot be relied on and the pixels
        // decide.
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        texts.append({label->contentsRect(), label->text(), rich ? QColor() : p.color(label->foregroundRole())});
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        const bool push = qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w);
        if (!button->text().isEmpty())
            texts.append({button->rect(), button->text(), p.color(push ? QPalette::ButtonText : w->foregroundRole())});
        else if (!button->icon().isNull())
            texts.append({button->rect(), QString(), QColor()});
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        if (!edit->text().isEmpty() && edit->echoMode() == QLineEdit::Normal)
            texts.append({edit->rect(), edit->text(), p.color(QPalette::Text)});
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (!combo->currentText().isEmpty())
            texts.append({combo->rect(), combo->currentText(),
                          p.color(combo->isEditable() ? QPalette::Text : QPalette::ButtonText)});
    } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QColor own = tabs->tabTextColor(i);
            texts.append({tabs->tabRect(i), tabs->tabText(i), own.isValid() ? own : p.color(QPalette::WindowText)});
        }
    }
    return texts;
}

bool readabilityShown(const QWidget *w, const QWidget *root)
{
    // The root is exempt, so a page that was never shown can be judged; isVisibleTo() asks whether
    // the widget would appear if the root did.
    if (w != root && !(w->isVisibleTo(root) && w->width() > 0 && w->height() > 0))
        return false;
    // A part fading in or out is judged once it stands.
    for (const QWidget *a = w; a && a != root; a = a->parentWidget()) {
        if (const auto *fade = qobject_cast<const QGraphicsOpacityEffect *>(a->graphicsEffect());
            fade && fade->isEnabled() && fade->opacity() < 0.999)
            return false;
    }
    return true;
}

} // namespace

// Follows the WCAG ratio, from 1 for equal colours to 21 for black and white ((1 + 0.05) / (0 +
// 0.05)). Swapping two opaque colours changes nothing. The background has to be made opaque first,
// because a translucent foreground is blended over it.
double contrastRatio(const QColor &foreground, const QColor &background)
{
    const QColor under = background.alpha() == 255 ? background : readabilityOver(background, Qt::white);
    const QColor top = foreground.alpha() == 255 ? foreground : readabilityOver(foreground, under);
    const double a = readabilityLuminance(top);
    const double b = readabilityLuminance(under);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Gives a name for findings such as QLabel#total "Sum", with at most 60 characters of the text; an
// empty object name or text is left out.
QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += u'#' + widget->objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"") + text.left(60) + u'"';
    return name;
}

QList<ReadabilityFinding> lowContrastTexts(QWidget *root, double minimum)
{
    return lowContrastTexts(root, root, minimum);
}

// The whole root is painted even when only `within` is judged, since the background may come from
// its ancestors. `within` must be the root or lie below it, or nothing is judged.
QList<ReadabilityFinding> lowContrastTexts(QWidget *root, const QWidget *within, double minimum)
{
    QList<ReadabilityFinding> findings;
    const ReadabilityPicture picture(root);
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : std::as_const(widgets)) {
        if (!readabilityShown(w, root) || !w->isEnabled() || (w != within && !within->isAncestorOf(w)))
            continue;
        for (const ReadabilityText &text : readabilityTextsOf(w)) {
            // Only what shows whole: a row half scrolled out is judged once it is in view.
            const QRect area = picture.rectOf(w, text.rect);
            if (area.isEmpty() || area.size() != text.rect.size())
                continue;
            const QColor background = picture.background(area);
            QColor foreground = text.foreground.isValid() ? readabilityOver(text.foreground, background) : QColor();
            // A text painted in other colours than its palette's is judged by its pixels.
            if (!foreground.isValid() || !picture.shows(area, foreground))
                foreground = picture.ink(area, background);
            // Example: the palette says black but the darkest pixels are #777777 on white. No
            // pixel is within 40 of black, ink() gives #777777, and the ratio of 4.48 fails a
            // minimum of 4.5.
            const double ratio = contrastRatio(foreground, background);
            if (ratio < minimum) {
                const QString what = describe(w) + (text.text.isEmpty() ? QStringLiteral(" (icon)")
                                                                        : QStringLiteral(" text \"") + text.text + u'"');
                findings.append({what, foreground, background, ratio});
            }
        }
    }
    return findings;
}

// Judges by pixels alone, so it also suits things painted without a text widget; `rect` is in the
// root's coordinates. It returns a finding whatever the ratio, so the caller compares; a blank or
// outside rectangle gives 1.
ReadabilityFinding paintedContrast(QWidget *root, const QRect &rect, const QString &what)
{
    const ReadabilityPicture picture(root);
    const QColor background = picture.background(rect);
    const QColor ink = picture.ink(rect, background);
    return {what, ink, background, contrastRatio(ink, background)};
}

// Checks labels and buttons below the root, first against their own size, then against their
// ancestors up to the root or the nearest scroll viewport. One widget can give several findings.
QList<ClippingFinding> clippedTexts(QWidget *root)
{
    QList<ClippingFinding> findings;
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!readabilityShown(w, root))
            continue;
        const QString name = describe(w);
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty())
                continue;
            const QRect inside = label->contentsRect();
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height())
                    findings.append({name, QStringLiteral("its wrapped lines need %1 px of height, it has %2")
                                               .arg(label->heightForWidth(label->width()))
                                               .arg(label->height())});
            } else {
                const QSize need = label->sizeHint();
                if (need.width() > label->width() || need.height() > label->height())
                    findings.append({name, QStringLiteral("needs %1x%2, has %3x%4")
                                               .arg(need.width())
                                               .arg(need.height())
                                               .arg(label->width())
                                               .arg(label->height())});
            }
            // Glyphs that reach past the label's own edges (a "J" hooking left of its origin).
            const bool plain = label->textFormat() == Qt::PlainText
                || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
            // The arithmetic below places a single plain line; wrapped, multi-line or rich text is
            // laid out otherwise.
            if (plain && !label->wordWrap() && !label->text().contains(u'\n')) {
                const QFontMetricsF metrics(label->font());
                const Qt::LayoutDirection direction = label->layoutDirection();
                // Rebuilds where the label puts its line; visualAlignment() swaps left and right
                // in right-to-left layouts.
                const QRect drawn = QStyle::alignedRect(
                    direction, QStyle::visualAlignment(direction, label->alignment()),
                    QSize(int(std::ceil(metrics.horizontalAdvance(label->text()))), int(std::ceil(metrics.height()))),
                    inside);
                // Moved across only, since only x is compared. A glyph reaching 2 px left of its
                // origin in a left-aligned label without margin gives -2 and is reported; a left
                // margin of 3 gives 1 and passes.
                const QRectF ink = metrics.boundingRect(label->text()).translated(drawn.left(), 0);
                // Half a pixel is antialiasing, not a cut glyph.
                if (ink.left() < -0.5 || ink.right() > label->width() + 0.5)
                    findings.append({name, QStringLiteral("paints from x %1 to %2, outside its %3 px")
                                               .arg(ink.left())
                                               .arg(ink.right())
                                               .arg(label->width())});
            }
            const QString full = label->toolTip();
            const QString shown = label->text();
            // The tooltip is taken for the full text only if it begins with what is shown:
            // "Invoice…" with the tooltip "Invoice list" is reported when the whole would fit the
            // width.
            if (shown.endsWith(QChar(0x2026)) && !full.isEmpty() && full != shown
                && full.startsWith(shown.chopped(1).trimmed())
                && label->fontMetrics().horizontalAdvance(full) <= inside.width() && !label->wordWrap())
                findings.append({name, QStringLiteral("is cut with an ellipsis although \"%1\" fits").arg(full)});
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (button->text().isEmpty())
                continue;
            // Padding may be cut; the text and its icon may not.
            const QFontMetrics metrics(button->font());
            // A 16 px icon beside 60 px of text needs 16 + 4 + 60 = 80 px.
            const int iconWidth = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            const QSize need(metrics.horizontalAdvance(button->text()) + iconWidth, metrics.height());
            if (need.width() > button->width() || need.height() > button->height())
                findings.append({name, QStringLiteral("needs %1x%2, has %3x%4")
                                           .arg(need.width())
                                           .arg(need.height())
                                           .arg(button->width())
                                           .arg(button->height())});
        } else {
            continue;
        }
        // Cut off by an ancestor: across always, downwards only outside a list that scrolls.
        QRect r = w->rect();
        // At the start of each turn r is in the coordinates of `child`; the turn moves it into
        // those of `a`.
        const QWidget *child = w;
        for (const QWidget *a = w->parentWidget(); a; child = a, a = a->parentWidget()) {
            r.translate(child->pos());
            const QRect kept = r.intersected(a->rect());
            const auto *area = a->parentWidget() ? qobject_cast<const QAbstractScrollArea *>(a->parentWidget())
                                                 : nullptr;
            const bool viewport = area && area->viewport() == a;
            // Across, the bar must be on the screen: a cut beside a hidden bar is reported.
            const bool scrollsAcross = viewport && area->horizontalScrollBar()->isVisible();
            const bool scrollsDown = viewport && area->verticalScrollBar()->maximum() > 0;
            // A label of 50 px at x = 80 in a parent 100 px wide keeps 20 px: "20 of 50 px shown".
            // The walk ends at the first cut.
            if (kept.width() < r.width() && !scrollsAcross) {
                findings.append({name, QStringLiteral("is cut off across by %1 (%2 of %3 px shown)")
                                           .arg(describe(a))
                                           .arg(std::max(0, kept.width()))
                                           .arg(r.width())});
                break;
            }
            if (kept.height() < r.height() && !scrollsDown && !viewport) {
                findings.append({name, QStringLiteral("is cut off downwards by %1 (%2 of %3 px shown)")
                                           .arg(describe(a))
                                           .arg(std::max(0, kept.height()))
                                           .arg(r.height())});
                break;
            }
            if (viewport)
                break; // what scrolls may leave the view
            if (a == root)
                break;
            r = kept;
        }
    }
    return findings;
}

// Compares each pair once. Null entries and widgets not shown are skipped; the others must lie
// below the root, as mapTo() requires. A child inside its own parent counts as an overlap, so the
// list should hold siblings or separate branches.
QList<QString> overlaps(QWidget *root, const QList<QWidget *> &widgets)
{
    QList<QString> found;
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        for (qsizetype j = i + 1; j < widgets.size(); ++j) {
            QWidget *a = widgets[i];
            QWidget *b = widgets[j];
            if (!a || !b || !readabilityShown(a, root) || !readabilityShown(b, root))
                continue;
            const QRect ra(a->mapTo(root, QPoint(0, 0)), a->size());
            const QRect rb(b->mapTo(root, QPoint(0, 0)), b->size());
            if (ra.intersects(rb))
                found.append(describe(a) + QStringLiteral(" overlaps ") + describe(b));
        }
    }
    return found;
}

// GoogleTest finds PrintTo() through the argument's namespace, so it has to stay beside the type.
// It prints a line such as QLabel: #000000 on #ffffff = 21:1.
void PrintTo(const ReadabilityFinding &finding, std::ostream *os)
{
    *os << finding.what.toStdString() << ": " << finding.foreground.name().toStdString() << " on "
        << finding.background.name().toStdString() << " = " << finding.ratio << ":1";
}

void PrintTo(const ClippingFinding &finding, std::ostream *os)
{
    *os << finding.what.toStdString() << " " << finding.reason.toStdString();
}

} // namespace zv::testing
