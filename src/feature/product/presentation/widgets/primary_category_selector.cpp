/*
 * Builds the required category field of a product form: a label row with a clear button, a
 * tappable tile, and an error row below. The constructor makes the widgets once and ends in
 * render(), which setValue and setErrorText run again, so the look follows m_value and
 * m_errorText. A tap opens the picker sheet, and a pick or a clear is only reported through
 * m_onChanged. The field does not change its own value then, so the owner has to answer with
 * setValue before the tile shows the new category.
 */
#include "feature/product/presentation/widgets/primary_category_selector.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/category/presentation/widgets/category_selection_sheet.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// A frame that acts as a button: onTap runs on a left release inside the tile, so a press dragged
// off it before the release does nothing.
class PrimaryCategoryTile final : public QFrame {
public:
    explicit PrimaryCategoryTile(QWidget *parent) : QFrame(parent) { setCursor(Qt::PointingHandCursor); }
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        // The widget that took the press gets the release wherever the pointer is by then, so the
        // position has to be tested here.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
};

QLabel *primaryCategoryOutlineIcon(QWidget *parent)
{
    auto *icon = plainLabel(parent);
    icon->setObjectName(QStringLiteral("primaryCategoryOutlineIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(SvgIcon::icon(QStringLiteral("home_category"), QColor(0xFF757575), 24).pixmap(24, 24));
    return icon;
}

// The picture: the icon's image, or the outline icon without one or when it cannot be shown.
QWidget *primaryCategoryLeading(const std::optional<QString> &iconUrl, QWidget *parent)
{
    QWidget *leading = nullptr;
    if (!iconUrl || iconUrl->isEmpty()) {
        leading = primaryCategoryOutlineIcon(parent);
    } else {
        // The fallback icon is made without a parent and handed over to the image widget, which
        // shows it when the picture cannot be shown.
        leading = new AppNetworkImage(*iconUrl, 40, 40, ImageFit::cover, nullptr, primaryCategoryOutlineIcon(nullptr), parent);
        leading->setObjectName(QStringLiteral("primaryCategoryImage"));
    }
    // The same size as the slot that holds it, so the name beside it stays in place whichever
    // picture is shown.
    leading->setFixedSize(40, 40);
    return leading;
}

} // namespace

// tileKey has to work as a style sheet id, since render() builds the tile's rule from the object
// name set here.
PrimaryCategorySelector::PrimaryCategorySelector(std::optional<CategoryModel> value, OnChanged onChanged,
                                                 std::optional<QString> errorText, const QString &tileKey,
                                                 const QString &clearKey, QWidget *parent)
    : QWidget(parent), m_value(std::move(value)), m_errorText(std::move(errorText)), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("primaryCategorySelector"));
    const ColorScheme &scheme = AppTheme::current().scheme();

    auto *label = plainLabel(this);
    label->setObjectName(QStringLiteral("primaryCategoryLabel"));
    // Rich text is needed for the coloured star, so the translated label is escaped: a "<" or "&"
    // in it would otherwise be read as markup.
    label->setTextFormat(Qt::RichText);
    label->setText(t("product.edit.basic.primary_category_field_label").toHtmlEscaped()
                   + QStringLiteral("<span style=\"color:%1\"> *</span>").arg(scheme.error.name()));
    m_clear = new QPushButton(t("common.clear"), this);
    m_clear->setObjectName(clearKey);
    m_clear->setFlat(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 2px 6px; }").arg(scheme.error.name()));
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_onChanged)
            m_onChanged(std::nullopt);
    });
    auto *labelRow = new QHBoxLayout;
    labelRow->addWidget(label, 1);
    labelRow->addWidget(m_clear);

    auto *tile = new PrimaryCategoryTile(this);
    tile->setObjectName(tileKey);
    // m_open stays set while a sheet is up, so a second tap cannot open another one over it. The
    // job is dropped because nothing here waits for its result.
    tile->onTap = [this] {
        if (!m_open)
            (void)openSheet();
    };
    m_tile = tile;
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    // A fixed slot for the picture: render() swaps what is inside it and leaves the tile's row
    // layout alone.
    m_leadingSlot = new QWidget(tile);
    m_leadingSlot->setFixedSize(40, 40);
    auto *slotLayout = new QVBoxLayout(m_leadingSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_leadingSlot);
    // Cut to the width the tile gives it, whenever that changes, not to the width it had when built.
    m_name = new ElidedLabel(tile);
    m_name->setObjectName(QStringLiteral("primaryCategoryName"));
    row->addWidget(m_name, 1);
    auto *chevron = plainLabel(tile);
    chevron->setPixmap(SvgIcon::icon(QStringLiteral("home_chevron_right"), QColor(0xFF757575), 20).pixmap(20, 20));
    row->addWidget(chevron);

    m_errorRow = new QWidget(this);
    m_errorRow->setObjectName(QStringLiteral("primaryCategoryErrorRow"));
    auto *errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(4, 0, 0, 0);
    errorLayout->setSpacing(6);
    auto *errorIcon = plainLabel(m_errorRow);
    errorIcon->setPixmap(SvgIcon::icon(QStringLiteral("error_outline"), scheme.error, 16).pixmap(16, 16));
    m_error = plainLabel(m_errorRow);
    m_error->setObjectName(QStringLiteral("primaryCategoryError"));
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(scheme.error.name()));
    m_error->setWordWrap(true);
    errorLayout->addWidget(errorIcon, 0, Qt::AlignTop);
    errorLayout->addWidget(m_error, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addLayout(labelRow);
    column->addWidget(tile);
    column->addWidget(m_errorRow);
    // Comes last because render() uses the widgets made above without testing them for null.
    render();
}

// Shows the given category, or the hint for none, without calling m_onChanged, so an owner may
// call it from inside that callback without starting a loop.
void PrimaryCategorySelector::setValue(std::optional<CategoryModel> value)
{
    m_value = std::move(value);
    render();
}

void PrimaryCategorySelector::setErrorText(std::optional<QString> errorText)
{
    m_errorText = std::move(errorText);
    render();
}

void PrimaryCategorySelector::render()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    // An empty message counts as no error, just as a missing one does.
    const bool failed = m_errorText && !m_errorText->isEmpty();
    m_clear->setVisible(m_value.has_value());

    // The old picture is deleted from the event loop rather than on the spot. m_leading takes the
    // new one right below, so the next render() does not delete the same widget twice.
    if (m_leading)
        m_leading->deleteLater();
    m_leading = primaryCategoryLeading(m_value ? m_value->iconUrl : std::nullopt, m_leadingSlot);
    m_leadingSlot->layout()->addWidget(m_leading);

    QFont font = m_name->font();
    font.setWeight(m_value ? QFont::DemiBold : QFont::Normal);
    m_name->setFont(font);
    const QString text = m_value ? m_value->name : t("product.edit.basic.primary_category_tap_hint");
    m_name->setFullText(text);
    // Grey is for the hint only; an empty style sheet gives a chosen name the normal text colour
    // back.
    m_name->setStyleSheet(m_value ? QString() : QStringLiteral("color: #757575;"));

    // The rule is tied to the tile by its id. Labels are frames too, and without a selector the
    // ones inside the tile would take the border and background as well.
    const QString name = m_tile->objectName();
    m_tile->setProperty("errorLook", failed);
    m_tile->setStyleSheet(
        failed ? QStringLiteral("#%1 { background: rgba(%2,%3,%4,0.06); border: 2px solid %5; border-radius: 12px; }")
                     .arg(name)
                     .arg(scheme.error.red())
                     .arg(scheme.error.green())
                     .arg(scheme.error.blue())
                     .arg(scheme.error.name())
               : QStringLiteral("#%1 { background: white; border: 1px solid #BDBDBD; border-radius: 12px; }").arg(name));
    m_errorRow->setVisible(failed);
    m_error->setText(failed ? *m_errorText : QString());
}

// Runs up to the sheet and goes on once it has closed. Closing it without a pick gives no value
// and is not reported, so it cannot be taken for a clear, which does report an empty value.
Job<> PrimaryCategorySelector::openSheet()
{
    m_open = true;
    std::optional<CategoryModel> picked =
        co_await CategorySelectionSheet::show(this, CategorySelectionOptions{std::nullopt, true, Status::active});
    // Reset before the callback, so the tile can be tapped again whatever the callback goes on to
    // do.
    m_open = false;
    if (picked && m_onChanged)
        m_onChanged(std::move(picked));
}

} // namespace zv
