#pragma once

#include "core/utils/clearable_arg.h"
#include "feature/banner/data/models/banner_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class BannerStatus { initial, loading, success, failure };

QString bannerStatusText(BannerStatus status);

// The banner list with the outcome of its last load or delete, and the outcome of the last
// save, each with its own failure text.
struct BannerState {
    BannerStatus status = BannerStatus::initial;
    QList<BannerModel> banners;
    std::optional<QString> errorMessage;
    BannerStatus formStatus = BannerStatus::initial;
    std::optional<QString> formErrorMessage;

    bool operator==(const BannerState &) const = default;

    BannerState withStatus(BannerStatus next, ClearableArg<QString> error = {}) const
    {
        BannerState s = *this;
        s.status = next;
        error.applyTo(s.errorMessage);
        return s;
    }
    BannerState withBanners(QList<BannerModel> next) const
    {
        BannerState s = *this;
        s.banners = std::move(next);
        return s;
    }
    BannerState withFormStatus(BannerStatus next, ClearableArg<QString> error = {}) const
    {
        BannerState s = *this;
        s.formStatus = next;
        error.applyTo(s.formErrorMessage);
        return s;
    }
    QString toString() const;
};

} // namespace zv
