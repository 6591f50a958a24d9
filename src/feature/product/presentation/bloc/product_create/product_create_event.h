/*
 * Defines the messages that drive the creation wizard's state holder, each a small value type,
 * gathered into one variant that ProductCreateBloc::onEvent takes by value. The events carry only
 * their input, such as a step, a picked file or the wizard data, and hold no behavior beyond
 * memberwise equality. A new event has to be added to the variant as well, or it cannot be passed
 * to onEvent.
 */
#pragma once

#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "shared/widgets/image_picker.h"

#include <QString>

#include <optional>
#include <variant>

namespace zv::product_create {

struct StepChanged {
    int step = 0;
    bool operator==(const StepChanged &) const = default;
};
// Equality compares the entire data map, not just the entry that was edited.
struct DataUpdated {
    OrderedVariantMap data{};
    bool operator==(const DataUpdated &) const = default;
};
struct ImagePicked {
    PickSource source = PickSource::gallery;
    bool operator==(const ImagePicked &) const = default;
};
// The index is a plain position with no range check here, and it defaults to the first one.
struct ImageRemoved {
    int index = 0;
    bool operator==(const ImageRemoved &) const = default;
};
struct Submitted {
    bool operator==(const Submitted &) const = default;
};
struct CheckDrafts {
    bool operator==(const CheckDrafts &) const = default;
};
struct AnalyzeImageRequested {
    PickedFile file{};
    bool operator==(const AnalyzeImageRequested &) const = default;
};
struct AnalysisDismissed {
    bool operator==(const AnalysisDismissed &) const = default;
};
struct AnalysisMessageCleared {
    bool operator==(const AnalysisMessageCleared &) const = default;
};
struct MediaImagesPicked {
    PickSource source = PickSource::gallery;
    bool operator==(const MediaImagesPicked &) const = default;
};
// purpose: "cover", "gallery" or "video".
struct MediaChunkedUploadRequested {
    PickedFile file{};
    QString purpose{};
    // Unset differs from false here, and an unset sortOrder differs from position 0.
    std::optional<bool> isCover{};
    std::optional<qint64> sortOrder{};
    bool operator==(const MediaChunkedUploadRequested &) const = default;
};
// The variant is named by localId, a text, rather than by its position in a list.
struct VariantImageUploadRequested {
    QString localId{};
    PickedFile imageFile{};
    bool operator==(const VariantImageUploadRequested &) const = default;
};

} // namespace zv::product_create

namespace zv {

using ProductCreateEvent =
    std::variant<product_create::StepChanged, product_create::DataUpdated, product_create::ImagePicked,
                 product_create::ImageRemoved, product_create::Submitted, product_create::CheckDrafts,
                 product_create::AnalyzeImageRequested, product_create::AnalysisDismissed,
                 product_create::AnalysisMessageCleared, product_create::MediaImagesPicked,
                 product_create::MediaChunkedUploadRequested, product_create::VariantImageUploadRequested>;

} // namespace zv
