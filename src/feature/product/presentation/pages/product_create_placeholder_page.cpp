/*
 * Fills the page with an app bar and an empty view saying that creation is coming soon; the view
 * takes all the stretch, so the bar stays at the top.
 */
#include "feature/product/presentation/pages/product_create_placeholder_page.h"

#include "core/services/translator.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/loading_error.h"

#include <QVBoxLayout>

namespace zv {

ProductCreatePlaceholderPage::ProductCreatePlaceholderPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productCreatePlaceholderPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CustomAppBar(t("product.create.title"), this));
    layout->addWidget(new EmptyView(t("product.create.coming_soon"), this), 1);
}

} // namespace zv
