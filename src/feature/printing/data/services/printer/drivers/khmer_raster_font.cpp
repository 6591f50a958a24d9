/*
 * Passes on the Khmer family name that bundledFonts() holds.
 */
#include "feature/printing/data/services/printer/drivers/khmer_raster_font.h"

#include "core/theme/bundled_fonts.h"

namespace zv {

QString khmerRasterFontFamily()
{
    return bundledFonts().khmer;
}

} // namespace zv
