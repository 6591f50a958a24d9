// Other window systems report a covered window as not exposed; nothing to ask for.
#include "core/window/window_occlusion.h"

namespace zv {

void watchWindowCovering(WindowOcclusion &, QWindow *)
{
}

} // namespace zv
