/*
 * Resolves the media module's entry function on the first call and keeps its answer, nullptr
 * included, so a failed load is not tried again.
 */
#include "shared/widgets/media_module.h"

#include "core/utils/module_loader.h"
#include "shared/widgets/media_backend.h"

namespace zv {

const MediaModuleApi *mediaModule()
{
    static const MediaModuleApi *api = []() -> const MediaModuleApi * {
        preferFfmpegMediaBackend();
        const auto entry = reinterpret_cast<MediaModuleEntry>(resolveModuleSymbol(mediaModuleName, mediaModuleSymbol));
        return entry ? entry() : nullptr;
    }();
    return api;
}

} // namespace zv
