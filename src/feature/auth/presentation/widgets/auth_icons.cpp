/*
 * Draws the sign-in icons from SVG fragments held in a table. A name selects a fragment, which is
 * wrapped in an svg element with a 24 by 24 view box, recoloured by text replacement and rendered
 * into a transparent pixmap. Only the table is kept between calls; the pixmap is parsed and
 * rendered anew each time.
 */
#include "feature/auth/presentation/widgets/auth_icons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace zv {

namespace {

// Returns the fragment for a name, or null for an unknown one. A colour that should follow the
// caller is written as the quoted letter C, which authIcon() replaces; a fixed colour, such as the
// white tick of "check_circle", stays as it is. New fragments must be drawn for the 24 by 24 view
// box.
const char *iconBody(const QString &name)
{
    // Built on the first call and then reused. The values point to string literals, so a returned
    // pointer stays valid after the call.
    static const QHash<QString, const char *> bodies = {
        {QStringLiteral("person"),
         R"(<circle cx="12" cy="8" r="4" fill="none" stroke="C" stroke-width="2"/>)"
         R"(<path d="M4 20c0-4 3.6-6 8-6s8 2 8 6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)"},
        {QStringLiteral("lock"),
         R"(<rect x="5" y="10" width="14" height="10" rx="2.5" fill="none" stroke="C" stroke-width="2"/>)"
         R"(<path d="M8 10V7.5a4 4 0 0 1 8 0V10" fill="none" stroke="C" stroke-width="2"/>)"
         R"(<circle cx="12" cy="15" r="1.5" fill="C"/>)"},
        {QStringLiteral("eye"),
         R"(<path d="M2 12s3.6-6.5 10-6.5S22 12 22 12s-3.6 6.5-10 6.5S2 12 2 12z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
         R"(<circle cx="12" cy="12" r="3" fill="none" stroke="C" stroke-width="2"/>)"},
        {QStringLiteral("eye_off"),
         R"(<path d="M2 12s3.6-6.5 10-6.5S22 12 22 12s-3.6 6.5-10 6.5S2 12 2 12z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
         R"(<circle cx="12" cy="12" r="3" fill="none" stroke="C" stroke-width="2"/>)"
         R"(<path d="M4 4l16 16" stroke="C" stroke-width="2" stroke-linecap="round"/>)"},
        {QStringLiteral("store"),
         R"(<path d="M4 9l1.5-5h13L20 9" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
         R"(<path d="M4 9h16v1.5a2.7 2.7 0 0 1-5.3 0 2.7 2.7 0 0 1-5.4 0 2.7 2.7 0 0 1-5.3 0z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
         R"(<path d="M5.5 13v7h13v-7M10 20v-4h4v4" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"},
        {QStringLiteral("mail"),
         R"(<rect x="3" y="5" width="18" height="14" rx="2.5" fill="none" stroke="C" stroke-width="2"/>)"
         R"(<path d="M4 7l8 6 8-6" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"},
        {QStringLiteral("at"),
         R"(<circle cx="12" cy="12" r="3.5" fill="none" stroke="C" stroke-width="2"/>)"
         R"(<path d="M15.5 12v1.5a2.5 2.5 0 0 0 5 0V12a8.5 8.5 0 1 0-3.3 6.7" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)"},
        {QStringLiteral("shield"),
         R"(<path d="M12 3l7 3v5.5c0 4.5-3 8-7 9.5-4-1.5-7-5-7-9.5V6z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
         R"(<path d="M9 12l2.2 2.2L15.5 10" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)"},
        {QStringLiteral("lock_reset"),
         R"(<path d="M4 12a8 8 0 1 1 2.4 5.7" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)"
         R"(<path d="M2 10l2 3 3-2" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)"
         R"(<rect x="9" y="11" width="6" height="5" rx="1" fill="C"/>)"
         R"(<path d="M10.2 11V9.8a1.8 1.8 0 0 1 3.6 0V11" fill="none" stroke="C" stroke-width="1.5"/>)"},
        {QStringLiteral("camera"),
         R"(<path d="M4 8h3l2-2.5h6L17 8h3v11H4z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
         R"(<circle cx="12" cy="13" r="3.5" fill="none" stroke="C" stroke-width="2"/>)"},
        {QStringLiteral("expand"),
         R"(<path d="M7 10l5 5 5-5" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)"},
        {QStringLiteral("check"),
         R"(<path d="M5 12.5l4.5 4.5L19 7.5" fill="none" stroke="C" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>)"},
        {QStringLiteral("back"),
         R"(<path d="M20 12H5M11 5l-7 7 7 7" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)"},
        {QStringLiteral("phone"),
         R"(<path d="M6.5 3.5l3 .5 1.2 4-2 1.5a11 11 0 0 0 5.8 5.8l1.5-2 4 1.2.5 3c-.2 1.2-1.3 2-2.5 2A16 16 0 0 1 4.5 6c0-1.2.8-2.3 2-2.5z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"},
        {QStringLiteral("circle"), R"(<circle cx="12" cy="12" r="8.5" fill="none" stroke="C" stroke-width="2"/>)"},
        {QStringLiteral("check_circle"),
         R"(<circle cx="12" cy="12" r="9.5" fill="C"/>)"
         R"(<path d="M7.5 12.4l3.1 3 6-6.4" fill="none" stroke="#FFFFFF" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)"},
    };
    return bodies.value(name, nullptr);
}

} // namespace

// An unknown name or a size of zero or less gives a null pixmap. The size is in logical units: 20
// at a ratio of 2.0 makes 40 by 40 pixels that are laid out as 20 by 20.
QPixmap authIcon(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    const char *body = iconBody(name);
    if (!body || size <= 0)
        return {};
    QByteArray svg = QByteArrayLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)") + body
                     + QByteArrayLiteral("</svg>");
    // The quotes belong to both the searched text and the replacement, so only a whole attribute
    // value matches and the letters inside path data stay untouched. Pure red turns "C" into
    // "#ff0000". HexRgb leaves the alpha out; the painter's opacity brings it back below.
    const QByteArray quoted = QByteArray("\"") + color.name(QColor::HexRgb).toLatin1() + QByteArray("\"");
    svg.replace(QByteArray("\"C\""), quoted);
    QSvgRenderer renderer(svg);
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is changed further and returned.
        QPainter painter(&pm);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(color.alphaF());
        renderer.render(&painter);
    }
    // Set only after painting, so the drawing above works in plain device pixels and fills the
    // whole pixmap.
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

} // namespace zv
