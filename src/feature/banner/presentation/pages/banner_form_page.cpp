/*
 * Builds the form for creating or editing a banner and sends it through the cubit. The sections
 * are made once and moved between a two-column and a one-column arrangement as the width changes,
 * so typed text and picked files survive a resize. Dropdowns, the check box and the pickers write
 * their choices into Parts at once, while texts are read from their fields on submit. Submit
 * validates, awaits the cubit and closes the page on success; failure texts arrive separately
 * through the cubit's state.
 */
#include "feature/banner/presentation/pages/banner_form_page.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/api_date_time.h"
#include "core/utils/job.h"
#include "feature/banner/data/models/banner_requests.h"
#include "feature/banner/presentation/cubit/banner_cubit.h"
#include "shared/widgets/date_picker.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/unsaved_input.h"
#include "shared/widgets/widget_rebuild.h"
#include "core/utils/display_format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

// Needs an http or https scheme and a host: a bare "shop/sale" fails for lack of a scheme, and a
// scheme with nothing after it fails for lack of a host. Strict mode rejects malformed text
// instead of repairing it.
bool bannerIsWebLink(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// The key is put together from the enumerator's name, so a new placement also needs a translation
// under this prefix. The link type and platform labels work the same way.
QString bannerPlacementLabelKey(BannerPlacement placement)
{
    return QStringLiteral("banner.placement.") + identifierOf(placement);
}

QString bannerLinkTypeLabelKey(BannerLinkType linkType)
{
    return QStringLiteral("banner.link_type.") + identifierOf(linkType);
}

QString bannerPlatformLabelKey(BannerPlatform platform)
{
    return QStringLiteral("banner.platform.") + identifierOf(platform);
}

namespace {


// A widget that reports a left click inside it.
class BannerFormTappable : public QFrame {
public:
    explicit BannerFormTappable(QWidget *parent) : QFrame(parent) { setCursor(Qt::PointingHandCursor); }
    // May stay empty; the release handler checks it, and a click then does nothing.
    std::function<void()> onTap;

protected:
    // The press is taken, so that the release comes back here.
    void mousePressEvent(QMouseEvent *event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release counts only inside the widget, so a user can cancel by dragging out before
        // letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
};

// The picture tile of an image card: the picked file, else the stored address, else a
// placeholder; its border is heavier while it is empty.
class BannerFormImageTile final : public BannerFormTappable {
public:
    BannerFormImageTile(const std::optional<QString> &existing, const QString &placeholder, QWidget *parent)
        : BannerFormTappable(parent)
    {
        setObjectName(QStringLiteral("bannerImageTile"));
        const ColorScheme &s = AppTheme::current().scheme();
        // An empty stored address counts as none, so the tile starts with its placeholder.
        if (existing && !existing->isEmpty()) {
            m_network = new AppNetworkImage(*existing, std::nullopt, std::nullopt, ImageFit::cover, nullptr, nullptr, this);
            m_network->setObjectName(QStringLiteral("bannerImageNetwork"));
            // The child covers the tile, so it must let clicks through to reach onTap. The
            // placeholder and the change label are set up likewise.
            m_network->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        m_placeholder = new QWidget(this);
        m_placeholder->setObjectName(QStringLiteral("bannerImagePlaceholder"));
        m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *column = new QVBoxLayout(m_placeholder);
        column->addStretch();
        auto *icon = plainLabel(m_placeholder);
        icon->setPixmap(SvgIcon::pixmap(QStringLiteral("add_photo"), s.onSurfaceVariant, 36));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto *text = plainLabel(placeholder, m_placeholder);
        text->setObjectName(QStringLiteral("bannerImagePlaceholderText"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
        column->addWidget(text);
        column->addStretch();
        m_change = plainLabel(this);
        m_change->setObjectName(QStringLiteral("bannerImageChange"));
        m_change->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_change->setText(t("common.change"));
        m_change->setStyleSheet(QStringLiteral("color: white; background: rgba(0,0,0,170); border-radius: 10px; padding: 4px 10px; font-size: 12px;"));
        // Has to come last: refresh uses the placeholder and the change label without checking
        // them.
        refresh();
    }
    // The flag is kept apart from the image because a picked file may decode to a null image. The
    // tile then still counts as filled, but paints only its background.
    void setPicked(QImage image)
    {
        m_picked = std::move(image);
        m_hasPicked = true;
        refresh();
    }
    // A stored address counts as content as soon as it exists, whether or not its picture has
    // loaded.
    bool hasContent() const { return m_hasPicked || m_network; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal border = hasContent() ? 1.0 : 1.5;
        // A pen is centred on its path, so the box shrinks by half the border on each side to keep
        // the stroke inside the widget: 0.75 for a border of 1.5.
        const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        QPainterPath clip;
        clip.addRoundedRect(box, 14, 14);
        p.fillPath(clip, s.surfaceContainerLow);
        if (m_hasPicked && !m_picked.isNull()) {
            p.save();
            p.setClipPath(clip);
            // Scales the picture to cover the box and centres it, so the overflow is cropped
            // evenly. A 400x200 picture in a 320x100 box becomes 320x160 and loses 30 at the top
            // and 30 at the bottom.
            const QSizeF scaled = QSizeF(m_picked.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(),
                                scaled.height());
            p.drawImage(target, m_picked);
            p.restore();
        }
        // Drawn after the restore, so the clip doesn't cut the stroke, and after the picture, so
        // the border lies on top of it.
        p.setPen(QPen(s.outlineVariant, border));
        p.setBrush(Qt::NoBrush);
        p.drawPath(clip);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        // The children sit in no layout and overlap on purpose, so each resize has to place them
        // by hand.
        BannerFormTappable::resizeEvent(event);
        // One pixel is left free on each side, or the picture would cover the border that the tile
        // paints beneath it.
        if (m_network)
            m_network->setGeometry(rect().adjusted(1, 1, -1, -1));
        m_placeholder->setGeometry(rect());
        // The size must be settled before the move, because the position is counted back from the
        // right and bottom edges using the label's own size.
        m_change->adjustSize();
        m_change->move(width() - m_change->width() - 10, height() - m_change->height() - 10);
    }

private:
    void refresh()
    {
        // The stored picture is a child widget and would cover the picked one, which the tile
        // paints itself; hence it is hidden once a file is picked.
        if (m_network)
            m_network->setVisible(!m_hasPicked);
        m_placeholder->setVisible(!hasContent());
        m_change->setVisible(hasContent());
        m_change->raise();
        update();
    }

    AppNetworkImage *m_network = nullptr;
    QWidget *m_placeholder = nullptr;
    QLabel *m_change = nullptr;
    QImage m_picked;
    bool m_hasPicked = false;
};

// A labelled image tile at a fixed width-to-height ratio, with the picked file's name below.
class BannerFormImageCard final : public QWidget {
public:
    // The required flag steers the star on the label, the note beside it and the placeholder text.
    // It is only a matter of display; nothing is checked here.
    BannerFormImageCard(const QString &label, bool required, const std::optional<QString> &hint,
                        const std::optional<QString> &existing, double ratio, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_ratio(ratio)
    {
        const ColorScheme &s = AppTheme::current().scheme();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto *labelRow = new QHBoxLayout;
        labelRow->setSpacing(6);
        auto *title = plainLabel(required ? label + QStringLiteral(" *") : label, this);
        title->setObjectName(QStringLiteral("bannerImageLabel"));
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        labelRow->addWidget(title);
        if (!required) {
            auto *note = plainLabel(QStringLiteral("(") + t("common.optional") + QStringLiteral(" — ") + t("banner.thumbnail_auto")
                                        + QStringLiteral(")"),
                                    this);
            note->setObjectName(QStringLiteral("bannerImageNote"));
            note->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(withOpacity(s.onSurface, 0.7).name(QColor::HexArgb)));
            labelRow->addWidget(note);
        }
        labelRow->addStretch();
        column->addLayout(labelRow);
        QString placeholder;
        // A required image repeats its label with the star, and the hint is used only for an
        // optional one. Without a hint the label is marked as optional.
        if (required)
            placeholder = label + QStringLiteral(" *");
        else if (hint)
            placeholder = *hint;
        else
            placeholder = label + QStringLiteral(" (") + t("common.optional") + u')';
        m_tile = new BannerFormImageTile(existing, placeholder, this);
        m_tile->onTap = std::move(onTap);
        column->addWidget(m_tile);
        m_fileName = plainLabel(QString(), this);
        m_fileName->setObjectName(QStringLiteral("bannerImageFileName"));
        m_fileName->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(s.onSurfaceVariant.name()));
        m_fileName->hide();
        column->addWidget(m_fileName);
    }
    void setPicked(const QString &path)
    {
        QImageReader reader(path);
        // Applies the orientation stored in the file, so a photo taken sideways is shown upright.
        reader.setAutoTransform(true);
        // A marketing picture may be huge; the tile needs only a screen's worth of it.
        const QSize full = reader.size();
        // The reader scales while decoding, so the full picture needn't be handed out first.
        // 4000x3000 comes out as 1600x1200 and 3000x4000 as 1200x1600. Only the preview shrinks:
        // the form reads the file itself.
        if (full.isValid() && full.width() > 1600)
            reader.setScaledSize(full.scaled(1600, 1600, Qt::KeepAspectRatio));
        m_tile->setPicked(reader.read());
        m_name = bannerFileName(path);
        // Hidden since construction, so a card without a picked file leaves no gap for the name.
        m_fileName->show();
        elideName();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The height follows from the width: the main image at ratio 3.2 is 300 high when 960
        // wide, and the fraction is cut off.
        const int tileHeight = int(event->size().width() / m_ratio);
        // Fixing the height asks the layout for another pass, so an unchanged height is left alone
        // and the resizing settles.
        if (m_tile->height() != tileHeight)
            m_tile->setFixedHeight(tileHeight);
        elideName();
    }

private:
    // Cuts from the stored full name, not from the label's current text, so a card that grows
    // wider shows more of the name again. The limit never drops below 40 pixels.
    void elideName()
    {
        if (!m_name.isEmpty())
            m_fileName->setText(m_fileName->fontMetrics().elidedText(m_name, Qt::ElideRight, std::max(40, width())));
    }

    double m_ratio;
    BannerFormImageTile *m_tile = nullptr;
    QLabel *m_fileName = nullptr;
    QString m_name;
};

// Callers add their fields through the section's own layout(). The style is bound to the object
// name, so the border and background don't spread to the frames and labels inside.
QFrame *bannerFormSection(QWidget *parent)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *section = new QFrame(parent);
    section->setObjectName(QStringLiteral("bannerFormSection"));
    section->setStyleSheet(QStringLiteral("#bannerFormSection { background: %1; border: 1px solid %2; border-radius: 14px; }")
                               .arg(s.surface.name(), s.outlineVariant.name()));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    return section;
}

QComboBox *bannerFormDropdown(const QString &objectName, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setMinimumHeight(44);
    return box;
}

// Moves the field into the returned box, which from then on owns both the caption and the field.
QWidget *bannerFormLabelled(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = plainLabel(label, box);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600;"));
    column->addWidget(caption);
    field->setParent(box);
    column->addWidget(field);
    return box;
}

// The value none is only a starting point: it differs from every real arrangement, so the first
// relayout can't return early.
enum class BannerFormLayout { none, wide, medium, narrow };

} // namespace

// The page's working state. The choices start from the banner being edited and follow the widgets;
// nothing is written back to the banner itself.
struct BannerFormPage::Parts {
    BannerFormPage *page = nullptr;
    // Set only when editing, which makes it the switch between update and create. Submit takes the
    // identifier from here.
    std::optional<BannerModel> banner;
    // A guarded pointer, because the holder belongs to someone else and may close while the form
    // is still open; onState and submit check it first.
    QPointer<BannerCubit> cubit;
    BannerPageServices services;

    BannerLinkType linkType = BannerLinkType::url;
    BannerPlacement placement = BannerPlacement::homepageHero;
    std::optional<BannerPlatform> platform;
    bool isActive = true;
    std::optional<QDateTime> startsAt;
    std::optional<QDateTime> endsAt;
    // A path picked in this session. None while editing means the stored picture stays, as the
    // update then sends no image part.
    std::optional<QString> imageFile;
    std::optional<QString> thumbnailFile;
    // True for the whole of submit. It lasts longer than the loading form status, which ends
    // before the cubit has reloaded its list.
    bool saving = false;
    // The last form status handled, by which onState tells a save's progress from other state
    // changes.
    BannerStatus lastFormStatus = BannerStatus::initial;
    BannerFormLayout layout = BannerFormLayout::none;

    QPushButton *apply = nullptr;
    ArcSpinner *applySpinner = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *inner = nullptr;
    BannerFormImageCard *imageCard = nullptr;
    BannerFormImageCard *thumbnailCard = nullptr;
    QFrame *titleSection = nullptr;
    QFrame *linkSection = nullptr;
    QFrame *placementSection = nullptr;
    QFrame *activeSection = nullptr;
    CustomTextField *title = nullptr;
    CustomTextField *subtitle = nullptr;
    CustomTextField *linkRef = nullptr;
    QLabel *startsText = nullptr;
    QLabel *endsText = nullptr;

    QObject *lifetimeOwner() const { return page; }
    bool editing() const { return banner.has_value(); }
    // The clock can be supplied from outside; the calendar's range and its opening day depend on
    // it.
    QDateTime now() const { return services.now ? services.now() : QDateTime::currentDateTime(); }
    void buildSections();
    void relayout(BannerFormLayout next);
    void pickImage(bool thumbnail);
    void pickDate(bool start);
    void showDates();
    void onState();
    Job<> submit();
};

BannerFormPage::BannerFormPage(std::optional<BannerModel> banner, BannerCubit *cubit, BannerPageServices services,
                               QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("bannerFormPage"));
    m_d->page = this;
    m_d->banner = std::move(banner);
    m_d->cubit = cubit;
    m_d->services = std::move(services);
    // Must run before buildSections, which sets the dropdowns, the check box and the dates from
    // these values.
    if (m_d->banner) {
        m_d->linkType = m_d->banner->linkType;
        m_d->placement = m_d->banner->placement;
        m_d->platform = m_d->banner->platform;
        m_d->isActive = m_d->banner->isActive;
        m_d->startsAt = m_d->banner->startsAt;
        m_d->endsAt = m_d->banner->endsAt;
    }
    // Starts from the cubit's present status, so a failure left by an earlier form isn't reported
    // again in this one.
    if (cubit)
        m_d->lastFormStatus = cubit->state().formStatus;
    const ColorScheme &s = AppTheme::current().scheme();

    auto *bar = new CustomAppBar(t(m_d->editing() ? "banner.edit_title" : "banner.create_title"), this);
    bar->setObjectName(QStringLiteral("bannerFormAppBar"));
    m_d->apply = new QPushButton(t("common.apply"));
    m_d->apply->setObjectName(QStringLiteral("bannerFormApply"));
    m_d->apply->setMinimumSize(96, 36);
    m_d->apply->setCursor(Qt::PointingHandCursor);
    m_d->apply->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 18px; padding: 0 18px; font-weight: 600; }"
                                             "QPushButton:disabled { background: %3; }")
                                  .arg(s.onPrimary.name(), s.primary.name(), withOpacity(s.onPrimary, 0.6).name(QColor::HexArgb)));
    m_d->applySpinner = new ArcSpinner(18, 2, 270, 1000, m_d->apply);
    m_d->applySpinner->setObjectName(QStringLiteral("bannerFormApplySpinner"));
    m_d->applySpinner->setFixedSize(18, 18);
    m_d->applySpinner->setColor(s.primary);
    m_d->applySpinner->hide();
    // Centres the spinner over the button's face; onState empties the button text while the
    // spinner is shown, so the two don't overlap.
    auto *applyRow = new QHBoxLayout(m_d->apply);
    applyRow->setContentsMargins(0, 0, 0, 0);
    applyRow->addWidget(m_d->applySpinner, 0, Qt::AlignCenter);
    connect(m_d->apply, &QPushButton::clicked, this, [this] { (void)m_d->submit(); });
    bar->setActions({m_d->apply});

    m_d->scroll = new QScrollArea(this);
    m_d->scroll->setObjectName(QStringLiteral("bannerFormScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    // Only creates the sections, with the page as their parent. The scroll area gets its content
    // from relayout.
    m_d->buildSections();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(m_d->scroll, 1);

    if (cubit)
        connect(cubit, &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    // Gives the page its content without waiting for the first resize event, which then picks the
    // arrangement that fits.
    m_d->relayout(BannerFormLayout::narrow);
}

// Defined here because destroying the unique_ptr needs the full Parts type, which the header only
// declares.
BannerFormPage::~BannerFormPage() = default;

void BannerFormPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = event->size().width();
    // A width exactly at a limit already gets the larger arrangement. Calling this on each resize
    // is cheap, since relayout returns when nothing changes.
    m_d->relayout(w >= wideFrom ? BannerFormLayout::wide : w >= mediumFrom ? BannerFormLayout::medium : BannerFormLayout::narrow);
}

// Runs once per page. Handlers are connected after the starting values are set, so filling in the
// form doesn't count as a user's choice.
void BannerFormPage::Parts::buildSections()
{
    const std::optional<QString> imageUrl = banner ? std::optional<QString>(banner->imageUrl) : std::nullopt;
    // The image is marked as required for a new banner, and also for a stored one whose address is
    // empty.
    const bool imageRequired = !imageUrl || imageUrl->isEmpty();
    imageCard = new BannerFormImageCard(t("banner.field.image"), imageRequired, std::nullopt, imageUrl, 3.2,
                                        [this] { pickImage(false); }, page);
    imageCard->setObjectName(QStringLiteral("bannerImageCard"));
    thumbnailCard = new BannerFormImageCard(t("banner.field.thumbnail"), false, t("banner.thumbnail_hint"),
                                            banner ? banner->thumbnailUrl : std::nullopt, 2.5, [this] { pickImage(true); }, page);
    thumbnailCard->setObjectName(QStringLiteral("bannerThumbnailCard"));

    titleSection = bannerFormSection(page);
    title = new CustomTextField(t("banner.field.title") + QStringLiteral(" *"), 1, titleSection);
    title->setObjectName(QStringLiteral("bannerFormTitle"));
    title->setValidator([](const QString &text) -> std::optional<QString> {
        // Spaces alone count as empty, in line with submit, which sends the trimmed title.
        if (text.trimmed().isEmpty())
            return t("common.required");
        return std::nullopt;
    });
    subtitle = new CustomTextField(t("banner.field.subtitle"), 1, titleSection);
    subtitle->setObjectName(QStringLiteral("bannerFormSubtitle"));
    titleSection->layout()->addWidget(title);
    titleSection->layout()->addWidget(subtitle);

    linkSection = bannerFormSection(page);
    auto *linkTypeBox = bannerFormDropdown(QStringLiteral("bannerFormLinkType"), linkSection);
    // Each item carries its enum value as data, so the selection is found by value and doesn't
    // depend on the order or the wording of the items.
    for (const auto &n : EnumNames<BannerLinkType>::names)
        linkTypeBox->addItem(t(bannerLinkTypeLabelKey(n.value)), int(n.value));
    linkTypeBox->setCurrentIndex(linkTypeBox->findData(int(linkType)));
    QObject::connect(linkTypeBox, &QComboBox::currentIndexChanged, page,
                     [this, linkTypeBox](int) { linkType = BannerLinkType(linkTypeBox->currentData().toInt()); });
    linkRef = new CustomTextField(t("banner.field.link_ref"), 1, linkSection);
    linkRef->setObjectName(QStringLiteral("bannerFormLinkRef"));
    // A web link must open in the customer apps; other references are the service's to check.
    linkRef->setValidator([this](const QString &text) -> std::optional<QString> {
        // Reads the link type at the time of the check, so the same text can become valid or
        // invalid when the dropdown changes. An empty reference passes.
        if (linkType == BannerLinkType::url && !text.trimmed().isEmpty() && !bannerIsWebLink(text))
            return t("banner.link_ref_invalid");
        return std::nullopt;
    });
    linkSection->layout()->addWidget(bannerFormLabelled(t("banner.field.link_type"), linkTypeBox, linkSection));
    linkSection->layout()->addWidget(linkRef);

    placementSection = bannerFormSection(page);
    auto *placementBox = bannerFormDropdown(QStringLiteral("bannerFormPlacement"), placementSection);
    for (const auto &n : EnumNames<BannerPlacement>::names)
        placementBox->addItem(t(bannerPlacementLabelKey(n.value)), int(n.value));
    placementBox->setCurrentIndex(placementBox->findData(int(placement)));
    QObject::connect(placementBox, &QComboBox::currentIndexChanged, page,
                     [this, placementBox](int) { placement = BannerPlacement(placementBox->currentData().toInt()); });
    auto *platformBox = bannerFormDropdown(QStringLiteral("bannerFormPlatform"), placementSection);
    // The first item stands for no platform at all and carries -1, which the handler below turns
    // back into none. The form then has no platform field.
    platformBox->addItem(t("banner.all_platforms"), -1);
    for (const auto &n : EnumNames<BannerPlatform>::names)
        platformBox->addItem(t(bannerPlatformLabelKey(n.value)), int(n.value));
    // Without a platform the index 0 is the item just added for all platforms, so that item has to
    // stay first.
    platformBox->setCurrentIndex(platform ? platformBox->findData(int(*platform)) : 0);
    QObject::connect(platformBox, &QComboBox::currentIndexChanged, page, [this, platformBox](int) {
        const int value = platformBox->currentData().toInt();
        platform = value < 0 ? std::nullopt : std::optional<BannerPlatform>(BannerPlatform(value));
    });
    placementSection->layout()->addWidget(bannerFormLabelled(t("banner.field.placement"), placementBox, placementSection));
    placementSection->layout()->addWidget(bannerFormLabelled(t("banner.field.platform"), platformBox, placementSection));

    activeSection = bannerFormSection(page);
    auto *active = new QCheckBox(t("banner.field.is_active"), activeSection);
    active->setObjectName(QStringLiteral("bannerFormActive"));
    active->setChecked(isActive);
    QObject::connect(active, &QCheckBox::toggled, page, [this](bool on) { isActive = on; });
    activeSection->layout()->addWidget(active);
    auto *divider = new QFrame(activeSection);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::current().scheme().outlineVariant.name()));
    activeSection->layout()->addWidget(divider);
    // Makes one tappable date row and hands its label back through the last argument; that is how
    // startsText and endsText come to be set for showDates.
    auto dateField = [this](const char *label, const char *name, bool start, QLabel **text) {
        const ColorScheme &s = AppTheme::current().scheme();
        auto *field = new BannerFormTappable(activeSection);
        field->setObjectName(QString::fromLatin1(name));
        field->setMinimumHeight(44);
        field->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                                 .arg(QString::fromLatin1(name), s.surfaceContainerLow.name(), s.outline.name()));
        auto *row = new QHBoxLayout(field);
        row->setContentsMargins(12, 6, 12, 6);
        *text = plainLabel(field);
        (*text)->setObjectName(QStringLiteral("bannerDateText"));
        row->addWidget(*text, 1);
        auto *icon = plainLabel(field);
        icon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_calendar_week"), s.onSurfaceVariant, 20));
        row->addWidget(icon);
        // The flag is captured by value, as each row must remember which end of the period it
        // edits.
        field->onTap = [this, start] { pickDate(start); };
        return bannerFormLabelled(t(label), field, activeSection);
    };
    activeSection->layout()->addWidget(dateField("banner.field.starts_at", "bannerFormStartsAt", true, &startsText));
    activeSection->layout()->addWidget(dateField("banner.field.ends_at", "bannerFormEndsAt", false, &endsText));

    if (banner) {
        title->setText(banner->title);
        subtitle->setText(banner->subtitle.value_or(QString()));
        linkRef->setText(banner->linkRef.value_or(QString()));
    }
    // Needs both date labels, so it can't run before the two rows above have been built.
    showDates();
}

// Puts the existing sections into a fresh content widget and swaps it into the scroll area. The
// fields themselves are moved, never rebuilt, so their text and checks stay intact.
void BannerFormPage::Parts::relayout(BannerFormLayout next)
{
    if (next == layout)
        return;
    layout = next;
    QWidget *sections[] = {imageCard, thumbnailCard, titleSection, linkSection, placementSection, activeSection};
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("bannerFormContent"));
    auto *centre = new QHBoxLayout(content);
    auto *body = new QWidget(content);
    // All six move, including a thumbnail card that won't be shown: one left behind would be
    // destroyed with the old content. Changing the parent also hides a widget, which is why the
    // sections are shown again below.
    for (QWidget *section : sections)
        section->setParent(body);
    if (next == BannerFormLayout::wide) {
        centre->setContentsMargins(24, 24, 24, 40);
        body->setMaximumWidth(960);
        auto *columns = new QHBoxLayout(body);
        columns->setContentsMargins(0, 0, 0, 0);
        columns->setSpacing(16);
        auto *left = new QVBoxLayout;
        left->setSpacing(0);
        left->addWidget(imageCard);
        left->addSpacing(12);
        left->addWidget(thumbnailCard);
        left->addSpacing(16);
        left->addWidget(titleSection);
        left->addStretch();
        auto *right = new QVBoxLayout;
        right->setSpacing(16);
        right->addWidget(linkSection);
        right->addWidget(placementSection);
        right->addWidget(activeSection);
        right->addStretch();
        // The columns share the width 3 to 2. At the full 960, less the gap of 16, that is about
        // 566 and 378.
        columns->addLayout(left, 3);
        columns->addLayout(right, 2);
        thumbnailCard->show();
    } else {
        centre->setContentsMargins(16, 16, 16, 40);
        // Only the medium form is capped; a narrow one takes the whole width between its margins.
        if (next == BannerFormLayout::medium)
            body->setMaximumWidth(720);
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        for (QWidget *section : {static_cast<QWidget *>(imageCard), static_cast<QWidget *>(titleSection),
                                 static_cast<QWidget *>(linkSection), static_cast<QWidget *>(placementSection),
                                 static_cast<QWidget *>(activeSection)})
            column->addWidget(section);
        column->addStretch();
        // Only the two-column form offers a thumbnail; one picked there is still sent.
        thumbnailCard->hide();
    }
    centre->addWidget(body, 1);
    for (QWidget *section : sections)
        if (section != thumbnailCard || next == BannerFormLayout::wide)
            section->show();
    // The old content goes only after the sections have moved out of it.
    replaceScrollContent(scroll, content);
    inner = body;
}

// Serves both cards; the flag decides which path is stored and which card shows it. Without a
// picker in the services a tap does nothing.
void BannerFormPage::Parts::pickImage(bool thumbnail)
{
    if (!services.imagePicker)
        return;
    QPointer<BannerFormPage> self(page);
    services.imagePicker->pickImage(page, PickSource::gallery, 90, [self, this, thumbnail](std::optional<QString> path) {
        // The answer may come after the page has closed. Parts dies with the page, so the guard
        // must be tested before any member is touched. No path means the user picked nothing, and
        // the former choice stays.
        if (!self || !path)
            return;
        if (thumbnail) {
            thumbnailFile = *path;
            thumbnailCard->setPicked(*path);
        } else {
            imageFile = *path;
            imageCard->setPicked(*path);
        }
    });
}

void BannerFormPage::Parts::pickDate(bool start)
{
    if (!services.datePicker)
        return;
    const QDate today = now().date();
    // The calendar reaches from 365 days before today to 1095 days after it.
    const QDate first = today.addDays(-365);
    const QDate last = today.addDays(1095);
    // The calendar opens on the date already set. An end without one opens a week after the start,
    // so a start on 1 March suggests 8 March; with neither date set it opens on today.
    std::optional<QDate> initial;
    if (start) {
        if (startsAt)
            initial = startsAt->toLocalTime().date();
    } else if (endsAt) {
        initial = endsAt->toLocalTime().date();
    } else if (startsAt) {
        initial = startsAt->toLocalTime().date().addDays(7);
    }
    // A stored day outside the calendar's range opens on the nearest day it offers.
    const QDate opening = std::clamp(initial.value_or(today), first, last);
    QPointer<BannerFormPage> self(page);
    services.datePicker->pick(page, first, opening, last, [self, this, start](QDate day) {
        if (!self || !day.isValid())
            return;
        // A picked day means its first moment in local time. An end on 5 May therefore stops as
        // that day begins, and a start and an end on the same day are equal, which submit refuses.
        const QDateTime midnight(day, QTime(0, 0));
        if (start)
            startsAt = midnight;
        else
            endsAt = midnight;
        showDates();
    });
}

// Shows the stored moments as local days, or a dimmed dash for none. The style is cleared for a
// set date, since the label may still carry the dimmed one.
void BannerFormPage::Parts::showDates()
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto show = [&s](QLabel *label, const std::optional<QDateTime> &value) {
        if (value) {
            label->setText(fmt::shortDate(value->toLocalTime().date()));
            label->setStyleSheet(QString());
        } else {
            label->setText(QStringLiteral("—"));
            label->setStyleSheet(QStringLiteral("color: %1;").arg(s.outline.name()));
        }
    };
    show(startsText, startsAt);
    show(endsText, endsAt);
}

void BannerFormPage::Parts::onState()
{
    if (!cubit)
        return;
    const BannerState &state = cubit->state();
    // The cubit also signals list loads and deletes. Without this test each of them would repeat
    // the last failure message while the form status stands at failure.
    if (state.formStatus == lastFormStatus)
        return;
    lastFormStatus = state.formStatus;
    const bool loading = state.formStatus == BannerStatus::loading;
    // After the status turns to success the cubit still reloads its list, so the button stays
    // disabled until submit has ended; submit enables it itself.
    apply->setEnabled(!loading && !saving);
    apply->setText(loading ? QString() : t("common.apply"));
    applySpinner->setVisible(loading);
    if (state.formStatus == BannerStatus::failure && state.formErrorMessage)
        AppMessage::error(page, *state.formErrorMessage);
}

// Checks the input, sends it and closes the page after a success. A failed save isn't reported
// here: the cubit answers false, and onState shows the text from the state.
Job<> BannerFormPage::Parts::submit()
{
    if (saving || !cubit)
        co_return;
    // Both checks run before either result is looked at, so both fields can show their problem at
    // once. Joined with && the second would be skipped after a bad title.
    const bool titleValid = title->validate();
    const bool linkValid = linkRef->validate();
    if (!titleValid || !linkValid)
        co_return;
    // Only a new banner must bring a picture; an update without one leaves the stored picture in
    // place.
    if (!editing() && !imageFile) {
        AppMessage::error(page, t("banner.image_required"));
        co_return;
    }
    // The one cross rule for a period: a banner that ends on or before its start never shows.
    if (startsAt && endsAt && *endsAt <= *startsAt) {
        AppMessage::error(page, endAfterStartProblem());
        co_return;
    }
    // Turns blank text into none, so the form leaves the field out instead of sending it empty.
    auto optionalText = [](const QString &text) -> std::optional<QString> {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    };
    auto timeText = [](const std::optional<QDateTime> &time) -> std::optional<QString> {
        return time ? std::optional<QString>(toApiUtcString(*time)) : std::nullopt;
    };
    // Set before the first wait, so a second click during the save returns at the top of this
    // method.
    saving = true;
    apply->setEnabled(false);
    bool ok = false;
    try {
        if (editing()) {
            // The values are matched to the request by position. Neighbours such as the two file
            // paths or the two times share a type, so a swap would still compile.
            BannerUpdateRequest request{imageFile, thumbnailFile, title->text().trimmed(), optionalText(subtitle->text()),
                                        linkType, optionalText(linkRef->text()), placement, platform, isActive,
                                        timeText(startsAt), timeText(endsAt)};
            ok = co_await cubit->updateBanner(banner->id, std::move(request));
        } else {
            // The path can be dereferenced here because a new banner without one was turned away
            // above.
            BannerCreateRequest request{*imageFile, thumbnailFile, title->text().trimmed(), optionalText(subtitle->text()),
                                        linkType, optionalText(linkRef->text()), placement, platform, isActive,
                                        timeText(startsAt), timeText(endsAt)};
            ok = co_await cubit->createBanner(std::move(request));
        }
    } catch (const JobAbandoned &) {
        // The list's holder closed before the save answered: the form stays, ready again.
    }
    saving = false;
    // The cubit is tested again, as it may have closed during the wait. If it still reports a save
    // under way the button stays disabled, and onState enables it when that status changes.
    apply->setEnabled(!cubit || cubit->state().formStatus != BannerStatus::loading);
    if (!ok)
        co_return;
    // Listeners hear of the save before the page is popped. The pop comes last, with true as its
    // result, and is skipped when no navigator holds the page.
    Q_EMIT page->saved();
    if (Navigator *nav = Navigator::holding(page))
        nav->pop(true);
}

} // namespace zv
