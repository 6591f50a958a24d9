/*
 * Builds the sections of the store settings form: the branding header, the banner card, the text
 * fields with the status switch, and the point-of-sale card with its label preview. Each builder
 * writes the widgets it makes into the shared form, so the form must exist before a builder runs,
 * and the page's later updates reach the widgets through those pointers. Taps on images lead to
 * pick, the Return key in a one-line field leads to submit, and the rows open further pages.
 */
#include "feature/store/presentation/pages/store_settings_page.h"
#include "feature/store/presentation/pages/store_settings_form.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "core/utils/job.h"
#include "core/utils/picture_preparation.h"
#include "feature/product/presentation/widgets/label/product_label_widget.h"
#include "core/storage/preferences.h"
#include "feature/store/presentation/cubit/bakong_accounts_cubit.h"
#include "feature/store/presentation/cubit/store_cubit.h"
#include "feature/store/presentation/pages/telegram_store_page.h"
#include "feature/store/presentation/widgets/store_settings_sections.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/collapsing_header.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

namespace zv {

namespace {

// Runs `tap` for a left click on the watched widget itself or on a child that leaves it to
// the widget; the press is kept, so that the release comes back here.
class StoreTapFilter final : public QObject {
public:
    // The watched widget is the parent, so the filter is deleted with it and callers need not keep
    // the pointer from new.
    StoreTapFilter(QWidget *watched, std::function<void()> tap) : QObject(watched), m_tap(std::move(tap))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Everything but presses and releases, such as paint, move and resize events, goes on to
        // the widget untouched.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Other buttons are left to the normal handling, so a right click does not open the
        // picker.
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The tap counts on release and inside the widget, as with a button: pressing, dragging
        // off and letting go does nothing.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint()) && m_tap)
            m_tap();
        // The press and a release outside are consumed as well, so neither travels on to a parent
        // that might treat it as its own tap.
        return true;
    }

private:
    std::function<void()> m_tap;
};

} // namespace

// Stacks the banner image and an overlay in the same grid cell; the overlay holds the edit chip,
// the logo, the name and the status chip. The banner, logo, name and chips are kept in the form,
// because refreshImages and setFormStore change them later without rebuilding the header.
QWidget *StoreSettingsPage::Parts::buildHeaderContent()
{
    Form &f = *form;
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("storeBrandingHeader"));
    auto *stackLayout = new QGridLayout(area);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    f.headerBanner = new StoreImageArea(new StoreBannerGradient, false, area);
    f.headerBanner->setObjectName(QStringLiteral("storeHeaderBanner"));
    f.headerBanner->setOnClick([this] { pick(false); });
    auto *shade = new StoreBannerShade(f.headerBanner);
    f.headerBanner->keepAbove(shade);
    // Row 0, column 0 is used again for the overlay below, which is created later and therefore
    // lies on top of the banner.
    stackLayout->addWidget(f.headerBanner, 0, 0);

    auto *over = new QWidget(area);
    over->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *overColumn = new QVBoxLayout(over);
    overColumn->setContentsMargins(16, 8, 16, 10);
    overColumn->setSpacing(4);
    auto *chipRow = new QHBoxLayout;
    chipRow->addStretch();
    // The chip starts without text; refreshImages sets "change" or "add" according to whether
    // there is a banner.
    f.headerChip = storeImageEditChip(QStringLiteral("camera"), QString(), over);
    f.headerChip->setObjectName(QStringLiteral("storeHeaderChip"));
    chipRow->addWidget(f.headerChip);
    overColumn->addLayout(chipRow);
    overColumn->addStretch();

    auto *ring = new QFrame(over);
    ring->setObjectName(QStringLiteral("storeLogoRing"));
    // The radius of 44 is half of 88, which makes the ring a circle. The icon's radius of 40 fits
    // the 80-pixel logo area in the same way, so these numbers change together.
    ring->setFixedSize(88, 88);
    ring->setStyleSheet(QStringLiteral("#storeLogoRing { background: white; border-radius: 44px; }"));
    auto *storeIcon = plainLabel(QString());
    storeIcon->setAlignment(Qt::AlignCenter);
    storeIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_store"), AppTheme::current().scheme().primary, 36));
    storeIcon->setStyleSheet(QStringLiteral("background: #EEEEEE; border-radius: 40px;"));
    f.logo = new StoreImageArea(storeIcon, true, ring);
    f.logo->setObjectName(QStringLiteral("storeLogo"));
    // An 80-pixel logo at offset 4 leaves a white rim of 4 pixels on each side of the ring: 4 + 80
    // + 4 = 88. The ring has no layout, so the place is set by hand.
    f.logo->setGeometry(4, 4, 80, 80);
    f.logo->setOnClick([this] { pick(true); });
    auto *camera = plainLabel(ring);
    camera->setFixedSize(24, 24);
    // The badge ends at 62 + 24 = 86, two pixels inside the ring's lower right edge.
    camera->move(62, 62);
    camera->setAlignment(Qt::AlignCenter);
    camera->setPixmap(SvgIcon::pixmap(QStringLiteral("camera"), Qt::white, 14));
    camera->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px; border: 2px solid white;")
                              .arg(AppTheme::current().scheme().primary.name()));
    // Clicks pass through the badge to the logo or the ring beneath it, and both of those pick the
    // logo.
    camera->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *logoRow = new QHBoxLayout;
    logoRow->addStretch();
    logoRow->addWidget(ring);
    logoRow->addStretch();
    overColumn->addLayout(logoRow);

    f.nameLabel = plainLabel(f.store.name, over);
    f.nameLabel->setObjectName(QStringLiteral("storeHeaderName"));
    f.nameLabel->setAlignment(Qt::AlignCenter);
    QFont nameFont = AppTheme::current().font(TextRole::titleLarge);
    nameFont.setBold(true);
    f.nameLabel->setFont(nameFont);
    f.nameLabel->setStyleSheet(QStringLiteral("color: white;"));
    overColumn->addWidget(f.nameLabel);
    // The row is kept in the form because setFormStore swaps the status chip inside it; the
    // stretches on both sides keep the chip centred, whatever its width.
    f.chipRow = new QHBoxLayout;
    f.chipRow->addStretch();
    f.statusChip = storeStatusChip(f.store.status, over);
    f.chipRow->addWidget(f.statusChip);
    f.chipRow->addStretch();
    overColumn->addLayout(f.chipRow);
    stackLayout->addWidget(over, 0, 0);
    // Taps on the empty parts of the overlay choose the banner; on the logo's ring and its camera
    // badge, the logo. (An overlay transparent to the mouse would hand the logo's taps to the
    // banner too, its children being as transparent as it.)
    new StoreTapFilter(over, [this] { pick(false); });
    new StoreTapFilter(ring, [this] { pick(true); });
    return area;
}

// Builds a hint and a banner frame of up to 520 pixels. The frame shows a placeholder while there
// is no picture, and its edit chip is placed by refreshImages rather than by a layout.
QWidget *StoreSettingsPage::Parts::buildBannerCard()
{
    Form &f = *form;
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    auto *hint = plainLabel(t("store.banner_hint"), card);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    column->addWidget(hint);

    // Built without a parent, since it is handed to the StoreImageArea below as the content for a
    // store that has no banner.
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("storeBannerEmpty"));
    empty->setStyleSheet(QStringLiteral("#storeBannerEmpty { background: %1; border-radius: 12px; }").arg(scheme.surfaceContainerLow.name()));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch();
    auto *emptyIcon = plainLabel(empty);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("add_photo"), scheme.onSurfaceVariant, 40));
    auto *emptyText = plainLabel(t("store.banner_add"), empty);
    emptyText->setObjectName(QStringLiteral("storeBannerEmptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch();

    // A 16:9 frame whose height follows its width.
    class StoreBannerFrameHost final : public QWidget {
    public:
        using QWidget::QWidget;
        // Goes with the height-for-width flag in the size policy set below: the column then asks
        // heightForWidth for the height instead of using a fixed hint.
        bool hasHeightForWidth() const override { return true; }
        // The layout asks with the whole row's width; the frame is never wider than its maximum.
        int heightForWidth(int w) const override { return std::min(w, maximumWidth()) * 9 / 16; }
        // The same figures as heightForWidth gives at the maximum width: 520 * 9 / 16 is 292 in
        // whole numbers. A row of 800 is cut to 520 and also gives 292, while one of 320 gives
        // 180.
        QSize sizeHint() const override { return {520, 292}; }

    protected:
        // The host has no layout, so it stretches the frame over itself here. The frame is found
        // by its object name, which must stay equal to the one set on bannerFrame below; otherwise
        // the frame would keep its initial size.
        void resizeEvent(QResizeEvent *event) override
        {
            QWidget::resizeEvent(event);
            for (QObject *child : children())
                if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow() && w->objectName() == QLatin1String("storeBannerFrame"))
                    w->setGeometry(rect());
        }
    };
    auto *host = new StoreBannerFrameHost(card);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    host->setSizePolicy(policy);
    // heightForWidth reads this limit through maximumWidth(), so changing it changes the tallest
    // banner too, and sizeHint should follow.
    host->setMaximumWidth(520);
    f.bannerFrame = new StoreImageArea(empty, false, host);
    f.bannerFrame->setObjectName(QStringLiteral("storeBannerFrame"));
    f.bannerFrame->setOnClick([this] { pick(false); });
    // The chip is a child of the frame and not in any layout: refreshImages hides it without a
    // banner and otherwise moves it to the lower right corner.
    f.bannerChip = storeImageEditChip(QStringLiteral("edit"), t("store.banner_change"), f.bannerFrame);
    f.bannerChip->setObjectName(QStringLiteral("storeBannerChip"));
    f.bannerFrame->keepAbove(f.bannerChip);
    // On a row wider than the frame's maximum, the frame stays at the left instead of being
    // centred.
    column->addWidget(host, 0, Qt::AlignLeft);
    return card;
}

// Fills the fields from the form's store. Typed text stays in the widgets until submit reads it,
// whereas the switch writes its choice to the form at once.
QWidget *StoreSettingsPage::Parts::buildInfoFields()
{
    Form &f = *form;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // A value the store lacks is shown as empty text, and storeClearedOrNone later tells the two
    // apart. The lambda holds locals by reference, so it must not outlive this method; the handler
    // inside captures just this.
    auto field = [&](const char *name, const QString &label, int lines, const std::optional<QString> &value) {
        auto *input = new CustomTextField(label, lines, box);
        input->setObjectName(QLatin1String(name));
        input->setText(value.value_or(QString()));
        // Return submits from fields whose editor is a QLineEdit; another kind of editor keeps the
        // key for itself. Using page as the context ends the connection when the page goes.
        if (auto *line = qobject_cast<QLineEdit *>(input->editor()))
            QObject::connect(line, &QLineEdit::returnPressed, page, [this] { submit(); });
        column->addWidget(input);
        return input;
    };
    f.name = field("storeNameField", t("store.name_label"), 1, f.store.name);
    // Blanks alone are refused, because submit trims the name before sending it. The validator
    // runs through validate() in submit.
    f.name->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return t("common.required");
        return std::nullopt;
    });
    // This field and the three after it get no validator: they may be empty, and submit trims
    // them.
    f.description = field("storeDescriptionField", t("store.description_label"), 3, f.store.description);
    f.address = field("storeAddressField", t("store.address_label"), 1, f.store.address);
    f.phone = field("storePhoneField", t("store.phone_label"), 1, f.store.phone);
    f.phone->setKeyboardType(Qt::ImhDialableCharactersOnly);
    f.email = field("storeEmailField", t("store.email_label"), 1, f.store.contactEmail);
    f.email->setKeyboardType(Qt::ImhEmailCharactersOnly);

    auto *statusRow = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = plainLabel(t("common.status.active"), box);
    title->setFont(AppTheme::current().font(TextRole::titleSmall));
    // Left empty here; updateStatusSubtitle writes the text and colour once the whole form has
    // been built.
    f.statusSubtitle = plainLabel(box);
    f.statusSubtitle->setObjectName(QStringLiteral("storeStatusSubtitle"));
    texts->addWidget(title);
    texts->addWidget(f.statusSubtitle);
    f.statusSwitch = new QCheckBox(box);
    f.statusSwitch->setObjectName(QStringLiteral("storeStatusSwitch"));
    // Checked before the signal is connected, so this first setting does not run the handler.
    // buildForm has already copied the store's status into chosenStatus.
    f.statusSwitch->setChecked(f.store.status == Status::active);
    QObject::connect(f.statusSwitch, &QCheckBox::toggled, page, [this](bool on) {
        // render can drop the form while its widgets still exist, as the old page is removed only
        // when the next form is built.
        if (!form)
            return;
        // The choice is just recorded; it reaches the service with the next submit.
        form->chosenStatus = on ? Status::active : Status::inactive;
        updateStatusSubtitle();
    });
    statusRow->addLayout(texts, 1);
    statusRow->addWidget(f.statusSwitch);
    column->addLayout(statusRow);
    return box;
}

// Renders an unshown label widget to a picture and fits that into the preview box. Without a form
// or a preview label it does nothing, so it may be called after the designer closes, even if the
// form has gone meanwhile.
void StoreSettingsPage::Parts::drawLabelPreview()
{
    if (!form || !form->labelPreview)
        return;
    QLabel *picture = form->labelPreview;
    const qreal ratio = picture->devicePixelRatioF();
    // Drawn at real size, then scaled into the box through a rendered picture.
    ProductLabelWidget label(storeSettingsSampleLabel(form->store.name), storeSettingsPreviewConfig(Preferences::shared()));
    label.setObjectName(QStringLiteral("storeLabelPreview"));
    label.adjustSize();
    // Prefers the label's own hint and falls back to the size adjustSize gave it if the hint is
    // invalid.
    const QSize natural = label.sizeHint().isValid() ? label.sizeHint() : label.size();
    // The pixmap is counted in device pixels: a label of 200 by 100 at ratio 2 needs 400 by 200.
    QPixmap shot(natural * ratio);
    // Set before rendering, so that the label paints in its own units and fills the whole pixmap.
    // Without it, at ratio 2, it would cover just the upper left quarter.
    shot.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, so it is cleared before the label is drawn over it.
    shot.fill(Qt::transparent);
    label.resize(natural);
    label.render(&shot);
    // The box is turned into device pixels too: 132 by 82 at ratio 2 is 264 by 164. The example of
    // 400 by 200 is then limited by its width and becomes 264 by 132.
    picture->setPixmap(shot.scaled(picture->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Builds the rows to the printer and currency pages, the label preview with the button to its
// designer, and a thin progress bar that runs until the terminal settings are read.
QWidget *StoreSettingsPage::Parts::buildPosCard()
{
    Form &f = *form;
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(storeNavRow("storePrinterRow", QStringLiteral("order_print"), AppTheme::current().primaryText(), t("store.printer_title"),
                                  t("store.printer_subtitle"), [this] { openPrinterSettings(); }, card));
    column->addWidget(storeNavRow("storeCurrencyRow", QStringLiteral("home_monetization"), AppTheme::current().primaryText(), t("store.currency_title"),
                                  t("store.currency_subtitle"), [this] { openCurrencySettings(); }, card));

    auto *labelRow = new QHBoxLayout;
    auto *previewBox = new QFrame(card);
    previewBox->setObjectName(QStringLiteral("storeLabelPreviewBox"));
    previewBox->setFixedSize(140, 90);
    previewBox->setStyleSheet(QStringLiteral("#storeLabelPreviewBox { background: %1; border-radius: 8px; }").arg(scheme.surfaceContainerLow.name()));
    f.labelPreview = plainLabel(previewBox);
    f.labelPreview->setObjectName(QStringLiteral("storeLabelPreviewPicture"));
    // Inset by 4 in the box of 140 by 90: 4 + 132 + 4 and 4 + 82 + 4. The size has to be set
    // before drawLabelPreview, which scales to it.
    f.labelPreview->setGeometry(4, 4, 132, 82);
    f.labelPreview->setAlignment(Qt::AlignCenter);
    drawLabelPreview();
    auto *texts = new QVBoxLayout;
    auto *title = plainLabel(t("store.label_preview"), card);
    title->setFont(AppTheme::current().font(TextRole::titleSmall));
    auto *note = plainLabel(t("store.label_preview_note"), card);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    auto *open = new QPushButton(t("store.label_designer"), card);
    open->setObjectName(QStringLiteral("storeLabelDesigner"));
    // The job is not awaited here; openLabelSettings itself redraws the preview after the designer
    // closes.
    QObject::connect(open, &QPushButton::clicked, page, [this] { (void)openLabelSettings(); });
    texts->addWidget(title);
    texts->addWidget(note);
    texts->addWidget(open, 0, Qt::AlignLeft);
    labelRow->addWidget(previewBox);
    labelRow->addLayout(texts, 1);
    column->addLayout(labelRow);

    f.posBusy = new QProgressBar(card);
    f.posBusy->setObjectName(QStringLiteral("storePosBusy"));
    // A range of 0 to 0 makes Qt show a moving busy bar instead of a percentage.
    f.posBusy->setRange(0, 0);
    f.posBusy->setTextVisible(false);
    f.posBusy->setFixedHeight(3);
    // The slot keeps its 3 pixels after the bar is hidden, so the card does not jump when the
    // settings have been read.
    auto *slot = new QWidget(card);
    slot->setFixedHeight(3);
    auto *slotLayout = new QVBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(f.posBusy);
    column->addWidget(slot);
    return card;
}

} // namespace zv
