#pragma once

#include "core/enums/banner_enums.h"
#include "feature/banner/data/models/banner_model.h"
#include "feature/banner/presentation/pages/banner_page_services.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace zv {

class BannerCubit;

// A web link the customer apps can open: http or https with a host.
bool bannerIsWebLink(const QString &text);
// The translation key of a placement's label ("banner.placement.homepageHero").
QString bannerPlacementLabelKey(BannerPlacement placement);
QString bannerPlatformLabelKey(BannerPlatform platform);
QString bannerLinkTypeLabelKey(BannerLinkType linkType);

// Creates a banner, or edits the one given, through the banners page's state holder. A save
// answers once the list has reloaded; the page then pops with true.
class BannerFormPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 950;
    static constexpr int mediumFrom = 600;

    BannerFormPage(std::optional<BannerModel> banner, BannerCubit *cubit, BannerPageServices services,
                   QWidget *parent = nullptr);
    ~BannerFormPage() override;

Q_SIGNALS:
    void saved();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
