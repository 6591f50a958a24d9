// Other window systems report a covered window as not exposed; nothing to ask for.
#include "core/window/window_occlusion.h"
#include "core/window/window_compositing.h"

namespace zv {

void watchWindowCovering(WindowOcclusion &, QWindow *)
{
}

bool windowSystemComposites()
{
    return true;
}

} // namespace zv
