#include "feature/printing/data/services/printer/drivers/khmer_raster_font.h"

#include <QFontDatabase>
#include <QStringList>
#include <QtDebug>

namespace zv {

namespace {

QString registerFonts()
{
    QString family;
    for (const QString &path : {QStringLiteral(":/assets/fonts/NotoSansKhmer-Regular.ttf"),
                                QStringLiteral(":/assets/fonts/NotoSansKhmer-Bold.ttf")}) {
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty()) {
            qWarning().noquote() << "[EscPos] Could not load the Khmer font" << path;
            continue;
        }
        if (family.isEmpty())
            family = families.constFirst();
    }
    return family;
}

} // namespace

QString khmerRasterFontFamily()
{
    static const QString family = registerFonts();
    return family;
}

} // namespace zv
