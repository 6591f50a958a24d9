/*
 * Builds the wizard's basic information page as a column of cards and keeps them in step with the
 * owner's data. The cards are created once in the constructor, and setInputs() then pushes a full
 * snapshot into them. Edits travel the other way: update() hands a key and a value to the owner's
 * callback and changes nothing here, so the page follows the owner's data only once setInputs()
 * brings it back. Much of the code avoids needless redraws by comparing with what was last shown.
 * Units and the brand choice arrive through coroutines, and a scroll correction keeps the view
 * steady when the photo card changes height.
 */
#include "feature/product/presentation/pages/create/create_basic_info_step.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/category/data/models/category_model.h"
#include "feature/product/presentation/bloc/product_create/product_create_state.h"
#include "feature/product/presentation/pages/create/create_analysis_views.h"
#include "feature/product/presentation/pages/create/create_fields.h"
#include "feature/product/presentation/widgets/primary_category_selector.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalBlocker>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zv::create_page {

namespace {

QString basicStepRgb(const QColor &c)
{
    // Writes #AARRGGBB, which Qt style sheets accept, so a theme colour's alpha survives in the
    // style text.
    return c.name(QColor::HexArgb);
}

// A picture from disk, cropped to fill its box with rounded corners; read once at the size
// first shown.
class BasicStepLocalPhoto final : public QWidget {
public:
    BasicStepLocalPhoto(QString path, qreal radius, QWidget *parent)
        : QWidget(parent), m_path(std::move(path)), m_radius(radius)
    {
        // The photo lets clicks through to whatever lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QSize want = size() * devicePixelRatioF();
        // The image is decoded for the box in device pixels and read again only when the box
        // outgrows it about twofold. Loaded for a width of 200, it is kept at 400 (200 < 200 is
        // false) and reloaded at 402 (200 < 201).
        if (m_image.isNull() || m_loadedFor.width() < want.width() / 2) {
            QImageReader reader(m_path);
            // Applies the orientation stored in the file, so a photo taken with a turned camera is
            // not drawn on its side.
            reader.setAutoTransform(true);
            // Asks for the size before decoding, so the reader can scale while it reads and a
            // large photo is not held in memory at full size. A 4000 x 3000 photo for a 200 x 200
            // box is read at 266 x 200. When the format gives no size, it is read unscaled.
            const QSize full = reader.size();
            if (full.isValid())
                reader.setScaledSize(full.scaled(want, Qt::KeepAspectRatioByExpanding));
            m_image = reader.read();
            m_loadedFor = want;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.setClipPath(clip);
        // The fill is drawn before the null check, so an image that could not be read still leaves
        // a rounded tile in the theme's colour.
        p.fillRect(rect(), AppTheme::current().scheme().surfaceContainerHigh);
        if (m_image.isNull())
            return;
        // The picture covers the box and its overhang is split evenly. An image of 266 x 200 in a
        // box of 100 x 100 scales to 133 x 100 and starts at x = -16.5; the clip path cuts off
        // both sides.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        const QRectF target(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        p.drawImage(target, m_image);
    }

private:
    QString m_path;
    qreal m_radius;
    QImage m_image;
    QSize m_loadedFor;
};

// A box whose height follows its width: square tiles, and the 1.6 photo frame.
class BasicStepAspect final : public QWidget {
public:
    BasicStepAspect(qreal ratio, QWidget *parent) : QWidget(parent), m_ratio(ratio)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(60);
        // A starting height for an assumed width of 240, used until the first resize: 240 for a
        // square tile, and 150 for the ratio 1.6.
        setFixedHeight(int(240 / m_ratio));
    }
    QSize sizeHint() const override { return {240, int(240 / m_ratio)}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The layout decides the width and the height is derived from it: 320 wide at ratio 1.6
        // gives 200. Setting the height causes another resize event, and the comparison ends that
        // chain, because the second time the height already fits.
        const int h = int(width() / m_ratio);
        if (h != height())
            setFixedHeight(h);
    }

private:
    qreal m_ratio;
};

QLabel *basicStepUploadedBadge(const QString &text, QWidget *parent)
{
    auto *badge = plainLabel(QStringLiteral("\u2713 ") + text, parent);
    badge->setObjectName(QStringLiteral("createUploadedBadge"));
    badge->setStyleSheet(QStringLiteral("QLabel { background: rgba(46,125,50,0.9); color: white; border-radius: 8px; "
                                        "padding: 2px 6px; font-size: 10px; font-weight: 600; }"));
    return badge;
}

QWidget *basicStepPhotoView(const QVariant &entry, qreal radius, QWidget *parent)
{
    // Entries come in two kinds: a file picked on this device, drawn from disk, and a string,
    // loaded as a network address. Anything else gets an empty widget, so callers can add the
    // result to a layout without a null check.
    if (const auto file = pickedFileFrom(entry))
        return new BasicStepLocalPhoto(file->path, radius, parent);
    if (entry.metaType().id() == QMetaType::QString) {
        auto *image = new AppNetworkImage(entry.toString(), std::nullopt, std::nullopt, ImageFit::cover, nullptr, nullptr,
                                          parent);
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        return image;
    }
    return new QWidget(parent);
}

QPushButton *basicStepTapArea(int height, const QString &name, QWidget *parent)
{
    // Builds only the skeleton: the three labels stay empty until basicStepStyleTapArea() fills
    // them, and it finds them by the object names given here. The button's own name also matters,
    // as that function puts it into the style sheet's selector.
    auto *area = new QPushButton(parent);
    area->setObjectName(name);
    area->setFixedHeight(height);
    area->setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(area);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(4);
    auto *badge = plainLabel(area);
    badge->setObjectName(QStringLiteral("tapAreaBadge"));
    badge->setAlignment(Qt::AlignCenter);
    auto *line = plainLabel(area);
    line->setObjectName(QStringLiteral("tapAreaLine"));
    line->setAlignment(Qt::AlignCenter);
    auto *hint = plainLabel(area);
    hint->setObjectName(QStringLiteral("tapAreaHint"));
    hint->setAlignment(Qt::AlignCenter);
    for (QLabel *l : {badge, line, hint}) {
        // Mouse events pass through the labels, so the whole area acts as one button.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(l, 0, Qt::AlignCenter);
    }
    return area;
}

void basicStepStyleTapArea(QPushButton *area, const QString &line, const QString &hint, bool error)
{
    // The look is reduced to one string, for example "A|B|1" for line A, hint B and an error, and
    // kept as a property on the button. The same look again returns early, which spares a new
    // style sheet and pixmap at each setInputs().
    const QString look = line + QLatin1Char('|') + hint + QLatin1Char('|') + (error ? u'1' : u'0');
    if (area->property("tapLook").toString() == look)
        return;
    area->setProperty("tapLook", look);
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &s = theme.scheme();
    const QColor tone = error ? s.error : theme.primaryText();
    const QColor fill = error ? s.errorContainer : s.surfaceContainerLow;
    area->setStyleSheet(QStringLiteral("QPushButton#%1 { background: %2; border: 1.5px dashed %3; border-radius: 12px; }")
                            .arg(area->objectName(), basicStepRgb(fill), basicStepRgb(tone)));
    // The labels are used without a null check, so the area must be one made by
    // basicStepTapArea().
    auto *badge = area->findChild<QLabel *>(QStringLiteral("tapAreaBadge"));
    badge->setPixmap(SvgIcon::pixmap(QStringLiteral("add_photo"), tone, 26, area->devicePixelRatioF()));
    area->findChild<QLabel *>(QStringLiteral("tapAreaLine"))->setText(line);
    auto *hintLabel = area->findChild<QLabel *>(QStringLiteral("tapAreaHint"));
    hintLabel->setText(hint);
    hintLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(basicStepRgb(error ? s.error : s.onSurfaceVariant)));
}

QPushButton *basicStepButton(const QString &text, const QString &icon, bool danger, QWidget *parent)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *button = new QPushButton(text, parent);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setIcon(createIcon(icon, danger ? s.error : AppTheme::current().primaryText(), 18));
    if (danger)
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(basicStepRgb(s.error)));
    return button;
}

QString basicStepText(const OrderedVariantMap &data, const char *key)
{
    // An absent value reads as empty text, since an invalid QVariant converts to an empty string.
    // The fields can therefore be filled without asking first whether the key exists.
    return data.value(QString::fromLatin1(key)).toString();
}

std::optional<QVariant> basicStepAnalysisImage(const BasicInfoInputs &in)
{
    // A photo picked for the analysis goes first. Without one, the first product image stands in,
    // so the card at the top can show a photo that was added further down the page.
    const QVariant analysis = in.data.value(QStringLiteral("analysis_image_file"));
    if (pickedFileFrom(analysis))
        return analysis;
    if (!in.images.isEmpty())
        return in.images.first();
    return std::nullopt;
}

QString basicStepEntryKey(const QVariant &entry)
{
    // The prefix keeps a local path and an address with the same text apart, for example
    // "file:/tmp/a.jpg" and "url:/tmp/a.jpg".
    if (const auto file = pickedFileFrom(entry))
        return QStringLiteral("file:") + file->path;
    return QStringLiteral("url:") + entry.toString();
}

} // namespace

// Sets up the parts that last: the header, the empty tap area, the grid and the count. Styles and
// tiles come from rebuild(), which first runs when set() is called.
BasicInfoImagesCard::BasicInfoImagesCard(std::function<void()> onAdd, std::function<void(int)> onRemove,
                                         std::function<void(int)> onRetry, QWidget *parent)
    : QFrame(parent), m_onAdd(std::move(onAdd)), m_onRemove(std::move(onRemove)), m_onRetry(std::move(onRetry))
{
    setObjectName(QStringLiteral("createImagesCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    m_icon = plainLabel(this);
    m_title = plainLabel(t("product.create.media.images_title"), this);
    m_title->setObjectName(QStringLiteral("createImagesTitle"));
    m_title->setFont(AppTheme::current().text(TextRole::titleSmall).withWeight(600).font());
    m_errorIcon = plainLabel(this);
    m_errorIcon->setObjectName(QStringLiteral("createImagesErrorIcon"));
    header->addWidget(m_icon);
    header->addWidget(m_title);
    header->addWidget(m_errorIcon);
    header->addStretch(1);
    column->addLayout(header);
    m_subtitle = plainLabel(t("product.create.media.images_subtitle"), this);
    m_subtitle->setObjectName(QStringLiteral("createImagesSubtitle"));
    m_subtitle->setWordWrap(true);
    column->addWidget(m_subtitle);
    m_addArea = basicStepTapArea(110, QStringLiteral("createImagesAddArea"), this);
    connect(m_addArea, &QPushButton::clicked, this, [this] {
        if (m_onAdd)
            m_onAdd();
    });
    column->addWidget(m_addArea);
    m_grid = new QWidget(this);
    m_grid->setObjectName(QStringLiteral("createImagesGrid"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(8);
    column->addWidget(m_grid);
    m_count = plainLabel(this);
    m_count->setObjectName(QStringLiteral("createImagesCount"));
    column->addWidget(m_count);
}

void BasicInfoImagesCard::set(const QVariantList &images, bool hasError, const QHash<QString, double> &progress,
                              const QHash<QString, bool> &uploading, const QHash<QString, bool> &failed)
{
    // Only the local files' marks matter; the rest of the maps may change without a redraw.
    const auto marksOf = [&](const QHash<QString, double> &p, const QHash<QString, bool> &u,
                             const QHash<QString, bool> &f) {
        // Each local file gives its progress, whether it has one at all, and its uploading and
        // failed flags. Uploaded images add no entry, because no overlay is drawn on them.
        QList<std::tuple<double, bool, bool, bool>> marks;
        for (const QVariant &entry : images)
            if (const auto file = pickedFileFrom(entry))
                marks.append({p.value(file->path, -1), p.contains(file->path), u.value(file->path), f.value(file->path)});
        return marks;
    };
    // The image lists are compared first, and that order matters: marksOf() walks the new list for
    // the old maps as well, which is meaningful only when both lists are equal. Until m_built is
    // set, the first call goes through even when it brings an empty list that equals the default.
    if (m_built && images == m_images && hasError == m_hasError
        && marksOf(progress, uploading, failed) == marksOf(m_progress, m_uploading, m_failed))
        return;
    m_images = images;
    m_hasError = hasError;
    m_progress = progress;
    m_uploading = uploading;
    m_failed = failed;
    m_built = true;
    rebuild();
}

// Throws the tiles away and makes new ones from the stored members. The photo indexes captured by
// the tiles' buttons stay right because a change of the list always leads here.
void BasicInfoImagesCard::rebuild()
{
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &s = theme.scheme();
    const QColor tone = m_hasError ? s.error : s.onSurface;
    setStyleSheet(QStringLiteral("QFrame#createImagesCard { background: %1; border: %2px solid %3; border-radius: 14px; }")
                      .arg(basicStepRgb(s.surfaceContainerLowest), m_hasError ? QStringLiteral("1.5") : QStringLiteral("1"),
                           basicStepRgb(m_hasError ? s.error : s.outlineVariant)));
    m_icon->setPixmap(SvgIcon::pixmap(QStringLiteral("photo_library"), m_hasError ? s.error : theme.primaryText(), 20,
                                      devicePixelRatioF()));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(basicStepRgb(tone)));
    m_errorIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("error"), s.error, 18, devicePixelRatioF()));
    m_errorIcon->setVisible(m_hasError);
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(basicStepRgb(m_hasError ? s.error : s.onSurfaceVariant)));
    // The error state is also left as a property on the subtitle and the tap area, where it can be
    // read without parsing the style text.
    m_subtitle->setProperty("error", m_hasError);
    m_addArea->setProperty("error", m_hasError);

    // A tile's own remove or retry button may be what changed the photos.
    const bool none = m_images.isEmpty();
    // Hiding or retiring the widget that holds the focus would hand it on and scroll the page to
    // wherever it lands; the add tile (or the tap area) takes it over below instead. Behind the
    // file dialog the window is inactive: what it hands the focus back to is its own focus widget.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused))
        focused = window()->focusWidget();
    // Only focus inside the parts about to be hidden or replaced counts. Focus elsewhere on the
    // page, such as in a text field, is left where it is.
    const bool hadFocus = focused && (focused == m_addArea || m_grid->isAncestorOf(focused));
    // Has to come before the grid is cleared and the visibility changes, while the focused widget
    // is still in place.
    if (hadFocus)
        focused->clearFocus();
    clearLayout(m_gridLayout);
    m_addArea->setVisible(none);
    m_grid->setVisible(!none);
    m_count->setVisible(!none);
    // Without photos the large tap area stands alone, and the grid and the count are hidden. It
    // takes the focus back if a tile had it, for example after the last photo was removed.
    if (none) {
        basicStepStyleTapArea(m_addArea, t("product.create.media.add_photo"), t("product.create.media.add_photo_hint"),
                              m_hasError);
        if (hadFocus)
            m_addArea->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int count = int(m_images.size());
    for (int i = 0; i < count; ++i) {
        const QVariant entry = m_images.at(i);
        auto *tile = new BasicStepAspect(1.0, m_grid);
        tile->setObjectName(QStringLiteral("createImageTile%1").arg(i));
        // Each layer goes into the same cell, so they lie on top of one another. Those created
        // later are above: the photo first, then the overlay or badge, then the remove button and
        // the cover label.
        auto *layers = new QGridLayout(tile);
        layers->setContentsMargins(0, 0, 0, 0);
        layers->addWidget(basicStepPhotoView(entry, 10, tile), 0, 0);
        if (const auto file = pickedFileFrom(entry)) {
            const bool running = m_uploading.value(file->path, false);
            const bool failed = m_failed.value(file->path, false);
            // A picked file that is neither uploading nor failed gets no overlay, just the photo.
            if (running || failed) {
                // A file without a progress entry passes nullopt, which tells the overlay
                // "unknown" apart from a real 0.
                const std::optional<double> p =
                    m_progress.contains(file->path) ? std::optional<double>(m_progress.value(file->path)) : std::nullopt;
                auto *overlay = new MediaTileOverlay(p, failed, [this, i] {
                    if (m_onRetry)
                        m_onRetry(i);
                }, 10, tile);
                layers->addWidget(overlay, 0, 0);
            }
        } else if (entry.metaType().id() == QMetaType::QString) {
            // A string entry is an address, so the image is already uploaded and gets the badge in
            // place of an overlay.
            auto *badge = basicStepUploadedBadge(t("common.uploaded"), tile);
            layers->addWidget(badge, 0, 0, Qt::AlignTop | Qt::AlignLeft);
            badge->setContentsMargins(0, 0, 0, 0);
        }
        // Created after the overlay, so it lies above it and a photo can still be removed while
        // its upload runs or after it failed.
        auto *remove = new QToolButton(tile);
        remove->setObjectName(QStringLiteral("createImageRemove"));
        remove->setIcon(createIcon(QStringLiteral("close"), Qt::white, 14));
        remove->setFixedSize(24, 24);
        remove->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,0.6); border-radius: 12px; margin: 0; }"));
        connect(remove, &QToolButton::clicked, this, [this, i] {
            if (m_onRemove)
                m_onRemove(i);
        });
        layers->addWidget(remove, 0, 0, Qt::AlignTop | Qt::AlignRight);
        // The first photo in the list is the cover, so removing it moves the label to the next one
        // when the tiles are rebuilt.
        if (i == 0) {
            auto *cover = plainLabel(t("product.create.media.cover_badge"), tile);
            cover->setObjectName(QStringLiteral("createImageCover"));
            cover->setAlignment(Qt::AlignCenter);
            cover->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; font-size: 10px; font-weight: 700; "
                                                "border-bottom-left-radius: 10px; border-bottom-right-radius: 10px; padding: 2px; }")
                                     .arg(basicStepRgb(s.primary)));
            layers->addWidget(cover, 0, 0, Qt::AlignBottom);
        }
        // Fills rows of three from the left: index 4 lands in row 1, column 1.
        m_gridLayout->addWidget(tile, i / 3, i % 3);
    }
    // The add tile is offered below five photos and takes the next free cell: with two photos that
    // is row 0, column 2, and with three it is row 1, column 0.
    if (count < 5) {
        auto *add = new QPushButton(m_grid);
        add->setObjectName(QStringLiteral("createImagesAddTile"));
        add->setText(t("product.create.media.add_tile"));
        add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        add->setStyleSheet(QStringLiteral("QPushButton#createImagesAddTile { border: 1.5px dashed %1; border-radius: 10px; background: %2; }")
                               .arg(basicStepRgb(s.outline), basicStepRgb(s.surfaceContainerLow)));
        connect(add, &QPushButton::clicked, this, [this] {
            if (m_onAdd)
                m_onAdd();
        });
        m_gridLayout->addWidget(add, count / 3, count % 3);
        if (hadFocus) {
            add->show(); // the layout would show it only later, and a hidden widget takes no focus
            add->setFocus(Qt::OtherFocusReason);
        }
    }
    // Equal stretch on all three columns keeps a tile at a third of the width even when there are
    // only one or two in the row.
    for (int c = 0; c < 3; ++c)
        m_gridLayout->setColumnStretch(c, 1);
    m_count->setText(tPlural(QStringLiteral("product.create.media.images_added"), count));
}

// Builds the cards from top to bottom, then draws them once from the default inputs and starts
// loading the units. The child widgets' callbacks may capture this directly, since they belong to
// the step.
CreateBasicInfoStep::CreateBasicInfoStep(BasicInfoDeps deps, BasicInfoCallbacks callbacks, QWidget *parent)
    : QScrollArea(parent), m_deps(std::move(deps)), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("create_step_0"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(this);
    auto *centre = new QHBoxLayout(inner);
    centre->setContentsMargins(16, 16, 16, 24);
    m_column = new QWidget(inner);
    // On a wide window the column stops at 920 pixels, and the stretches on both sides take up the
    // rest and centre it.
    m_column->setMaximumWidth(920);
    centre->addStretch(0);
    centre->addWidget(m_column, 1);
    centre->addStretch(0);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    setWidget(inner);

    // Creates m_aiCard, so it must run before the card is added to the column and before the event
    // filter is set on it.
    buildAiCard();
    column->addWidget(m_aiCard);
    m_aiCard->installEventFilter(this);
    // The range grows only after the cards have their new sizes.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        // A scroll position waits in m_keepScroll until the range can hold it; set too early, the
        // bar would cut it down to its old maximum. The exchange empties the member before
        // setValue(), so each wait is used once.
        if (m_keepScroll && verticalScrollBar()->maximum() >= *m_keepScroll)
            verticalScrollBar()->setValue(*std::exchange(m_keepScroll, std::nullopt));
    });

    auto *identity = new CreateCard(t("product.create.basic.identity_title"), QStringLiteral("label"),
                                    t("product.create.basic.identity_subtitle"), m_column);
    // Blanks count as empty, so a name of only spaces is refused like a missing one. Name and SKU
    // share this validator.
    const auto required = [](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return t("common.required");
        return std::nullopt;
    };
    m_name = new CField(t("product.edit.basic.name_label"), t("product.create.basic.name_hint"), QString(),
                        [this](const QString &text) { update(QStringLiteral("name"), text); }, identity);
    m_name->setObjectName(QStringLiteral("createNameField"));
    m_name->setValidator(required);
    m_sku = new CField(t("product.edit.basic.sku_label"), t("product.create.basic.sku_hint"), QString(),
                       [this](const QString &text) { update(QStringLiteral("sku"), text); }, identity);
    m_sku->setObjectName(QStringLiteral("createSkuField"));
    m_sku->setValidator(required);
    m_barcode = new BarcodeField(QString(), [this](const QString &text) { update(QStringLiteral("barcode"), text); },
                                 m_deps.scanBarcode, identity);
    m_barcode->setObjectName(QStringLiteral("createBarcodeField"));
    m_hsCode = new CField(t("product.edit.basic.hs_code_label"), t("product.edit.basic.hs_code_hint"), QString(),
                          [this](const QString &text) { update(QStringLiteral("hs_code"), text); }, identity);
    m_hsCode->setObjectName(QStringLiteral("createHsCodeField"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_name, m_sku, m_barcode, m_hsCode})
        identity->addChild(w);
    column->addWidget(identity);

    auto *categoryCard = new CreateCard(t("product.create.basic.primary_category_title"), QStringLiteral("home_category"),
                                        t("product.create.basic.primary_category_subtitle"), m_column);
    m_category = new PrimaryCategorySelector(
        std::nullopt,
        [this](std::optional<CategoryModel> category) {
            // The whole category and its id are sent as a pair, and clearing sends an empty value
            // for both. Whoever changes one key has to change the other, as the selector is filled
            // from the first.
            update(QStringLiteral("selected_primary_category"), category ? QVariant::fromValue(*category) : QVariant());
            update(QStringLiteral("primary_category_id"), category ? QVariant(category->id) : QVariant());
        },
        std::nullopt, QStringLiteral("create_basic_primary_category_field"),
        QStringLiteral("create_basic_primary_category_clear"), categoryCard);
    m_category->setObjectName(QStringLiteral("createPrimaryCategory"));
    categoryCard->addChild(m_category);
    column->addWidget(categoryCard);

    auto *brandCard = new CreateCard(t("product.create.basic.brand_title"), QStringLiteral("home_branding"),
                                     t("product.create.basic.brand_subtitle"), m_column);
    auto *brandHeader = new QWidget(brandCard);
    auto *brandRow = new QHBoxLayout(brandHeader);
    brandRow->setContentsMargins(0, 0, 0, 0);
    auto *brandLabel = plainLabel(t("product.create.basic.brand_field_label"), brandHeader);
    m_brandClear = new QPushButton(t("common.clear"), brandHeader);
    m_brandClear->setObjectName(QStringLiteral("createBrandClear"));
    m_brandClear->setProperty("variant", QStringLiteral("text"));
    m_brandClear->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(basicStepRgb(AppTheme::current().scheme().error)));
    m_brandClear->hide();
    brandRow->addWidget(brandLabel, 1);
    brandRow->addWidget(m_brandClear);
    brandCard->addChild(brandHeader);
    m_brandPicker = new QPushButton(brandCard);
    m_brandPicker->setObjectName(QStringLiteral("createBrandPicker"));
    m_brandPicker->setMinimumHeight(44);
    m_brandPicker->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; background: %1; border: none; border-radius: 12px; }")
                                     .arg(basicStepRgb(AppTheme::current().scheme().surfaceContainerHighest)));
    brandCard->addChild(m_brandPicker);
    // Clears the brand and its id together. The button hides only when the owner sends the changed
    // data back through setInputs().
    connect(m_brandClear, &QPushButton::clicked, this, [this] {
        update(QStringLiteral("selected_brand"), QVariant());
        update(QStringLiteral("brand_id"), QVariant());
    });
    connect(m_brandPicker, &QPushButton::clicked, this, [this] {
        (void)openBrandSheet();
    });
    column->addWidget(brandCard);

    auto *details = new CreateCard(t("product.create.basic.details_title"), QStringLiteral("info"),
                                   t("product.create.basic.details_subtitle"), m_column);
    auto *unitBlock = new QWidget(details);
    auto *unitColumn = new QVBoxLayout(unitBlock);
    unitColumn->setContentsMargins(0, 0, 0, 0);
    unitColumn->setSpacing(4);
    unitColumn->addWidget(plainLabel(t("product.create.basic.unit_id_label"), unitBlock));
    m_unit = new QComboBox(unitBlock);
    m_unit->setObjectName(QStringLiteral("createUnitField"));
    m_unit->setMinimumHeight(44);
    // The entry with the empty id means no unit, and showUnit() also puts it first whenever it
    // rebuilds the list.
    m_unit->addItem(t("product.create.basic.unit_none"), QString());
    unitColumn->addWidget(m_unit);
    m_unitProblem = plainLabel(t("product.create.basic.unit_load_failed"), unitBlock);
    m_unitProblem->setObjectName(QStringLiteral("createUnitProblem"));
    m_unitProblem->setStyleSheet(QStringLiteral("color: %1;").arg(basicStepRgb(AppTheme::current().scheme().error)));
    m_unitProblem->hide();
    unitColumn->addWidget(m_unitProblem);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex(), so
    // showing a held unit never sends it back as an edit. The name is sent along with the id so
    // that showUnit() can still name a unit the list does not know.
    connect(m_unit, &QComboBox::activated, this, [this](int index) {
        const QString id = m_unit->itemData(index).toString();
        update(QStringLiteral("unit_id"), id.isEmpty() ? QVariant() : QVariant(id));
        update(QStringLiteral("unit_name"), id.isEmpty() ? QVariant() : QVariant(m_unit->itemText(index)));
    });
    m_shortDescription =
        new CTextAreaField(t("product.edit.basic.short_description_label"), t("product.edit.basic.short_description_hint"),
                           QString(), 2, 500, [this](const QString &text) { update(QStringLiteral("short_description"), text); },
                           details);
    m_shortDescription->setObjectName(QStringLiteral("createShortDescription"));
    m_description =
        new CTextAreaField(t("product.edit.basic.full_description_label"), t("product.edit.basic.full_description_hint"),
                           QString(), 5, 5000, [this](const QString &text) { update(QStringLiteral("description"), text); },
                           details);
    m_description->setObjectName(QStringLiteral("createDescription"));
    details->addChild(unitBlock);
    details->addChild(m_shortDescription);
    details->addChild(m_description);
    column->addWidget(details);

    m_images = new BasicInfoImagesCard([this] { if (m_callbacks.onAddImages) m_callbacks.onAddImages(); },
                                       [this](int i) { if (m_callbacks.onRemoveImage) m_callbacks.onRemoveImage(i); },
                                       [this](int i) { if (m_callbacks.onRetryUpload) m_callbacks.onRetryUpload(i); },
                                       m_column);
    column->addWidget(m_images);

    // The video card may report its file after an upload or dialog that outlasts the page. A
    // QPointer turns null when the step is destroyed, where a plain this would dangle.
    QPointer<CreateBasicInfoStep> self(this);
    m_video = new CreateVideoCard(
        m_deps.video, [this](const QString &k, const QVariant &v) { update(k, v); },
        [self](const PickedFile &file) {
            // Sent only while the step is still shown.
            if (self && self->m_callbacks.onVideoPicked)
                self->m_callbacks.onVideoPicked(file);
        },
        m_column);
    column->addWidget(m_video);

    m_pricing = new CreatePricingCard(m_deps.pricing, [this](const QString &k, const QVariant &v) { update(k, v); },
                                      [this](const QString &id, const PickedFile &file) {
                                          if (m_callbacks.onVariantImage)
                                              m_callbacks.onVariantImage(id, file);
                                      },
                                      m_column);
    column->addWidget(m_pricing);
    column->addStretch(1);
    // Draws a defined first state from the empty inputs. It must stay at the end, since it touches
    // the widgets of each card created above, and before loadUnits(), whose result is shown
    // through the same unit box.
    setInputs(m_in);
    (void)loadUnits();
}

void CreateBasicInfoStep::update(const QString &key, const QVariant &value)
{
    // Leaves m_in as it is. The owner is the one source of the data, and code here that reads m_in
    // sees an edit only after the next setInputs().
    if (m_callbacks.onUpdate)
        m_callbacks.onUpdate(key, value);
}

bool CreateBasicInfoStep::eventFilter(QObject *watched, QEvent *event)
{
    // The photo card at the top grows when the first photo comes in: what is in view stays put.
    if (watched == m_aiCard && event->type() == QEvent::Resize) {
        // Worked through: with the view at 500 and the card growing from 200 to 350, the wanted
        // position is 650. If the bar reaches only to 600 so far, the value waits for the
        // rangeChanged handler; otherwise it is set at once.
        const auto *resize = static_cast<QResizeEvent *>(event);
        const int grown = resize->size().height() - resize->oldSize().height();
        QScrollBar *bar = verticalScrollBar();
        // A position still waiting is the base for the next one, so resizes in a row add up: 650
        // waiting and 20 more gives 670. Starting from the bar's value again would lose the first
        // 150.
        const int value = m_keepScroll.value_or(bar->value());
        // The first resize has no valid old size and is skipped. The card's top must also lie
        // above the visible part; with the page's top margin of 16, a view scrolled by 16 or less
        // is not moved.
        if (resize->oldSize().isValid() && grown != 0 && m_aiCard->mapTo(widget(), QPoint()).y() < value) {
            // The limit at 0 serves a shrinking card: a view at 100 and a card 150 shorter would
            // otherwise give -50.
            m_keepScroll = std::max(0, value + grown);
            if (bar->maximum() >= *m_keepScroll)
                bar->setValue(*std::exchange(m_keepScroll, std::nullopt));
        }
    }
    // The base class must still see each event, because QScrollArea uses this same filter to
    // follow the size of its inner widget.
    return QScrollArea::eventFilter(watched, event);
}

// Creates the card's alternative parts together: tap area, photo with buttons, checklist and error
// row. renderAiCard() then chooses which are visible. The details card is not among them, as it
// exists only while there is a result.
void CreateBasicInfoStep::buildAiCard()
{
    m_aiCard = new CreateCard(t("product.create.ai_photo.title"), QStringLiteral("camera"),
                              t("product.create.ai_photo.subtitle"), m_column);
    m_aiTap = basicStepTapArea(160, QStringLiteral("createAiPhotoTap"), m_aiCard);
    connect(m_aiTap, &QPushButton::clicked, this, [this] {
        // Checked at the time of the click, against the latest inputs, so no second analysis photo
        // can be asked for while a run is on. The replace, remove and retry buttons below keep the
        // same rule.
        if (!m_in.isAnalyzing && m_callbacks.onPickAnalysisPhoto)
            m_callbacks.onPickAnalysisPhoto();
    });
    m_aiCard->addChild(m_aiTap);

    m_aiPhotoBlock = new QWidget(m_aiCard);
    auto *block = new QVBoxLayout(m_aiPhotoBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(8);
    m_aiPhotoHost = new BasicStepAspect(1.6, m_aiPhotoBlock);
    m_aiPhotoHost->setObjectName(QStringLiteral("createAiPhoto"));
    // renderAiCard() fetches this layout back with a static cast to QGridLayout, so its type must
    // not change here alone.
    auto *layers = new QGridLayout(m_aiPhotoHost);
    layers->setContentsMargins(0, 0, 0, 0);
    block->addWidget(m_aiPhotoHost);
    auto *buttons = new QHBoxLayout;
    m_aiReplace = basicStepButton(t("common.replace"), QStringLiteral("refresh"), false, m_aiPhotoBlock);
    m_aiReplace->setObjectName(QStringLiteral("createAiPhotoReplace"));
    m_aiRemove = basicStepButton(t("common.remove"), QStringLiteral("delete"), true, m_aiPhotoBlock);
    m_aiRemove->setObjectName(QStringLiteral("createAiPhotoRemove"));
    buttons->addWidget(m_aiReplace, 2);
    buttons->addWidget(m_aiRemove, 1);
    block->addLayout(buttons);
    connect(m_aiReplace, &QPushButton::clicked, this, [this] {
        if (!m_in.isAnalyzing && m_callbacks.onPickAnalysisPhoto)
            m_callbacks.onPickAnalysisPhoto();
    });
    connect(m_aiRemove, &QPushButton::clicked, this, [this] {
        if (!m_in.isAnalyzing && m_callbacks.onAnalysisDismissed)
            m_callbacks.onAnalysisDismissed();
    });
    m_aiCard->addChild(m_aiPhotoBlock);

    m_checklist = new AnalysisProgressChecklist(m_aiCard);
    m_aiCard->addChild(m_checklist);

    m_analysisErrorRow = new QWidget(m_aiCard);
    m_analysisErrorRow->setObjectName(QStringLiteral("createAnalysisErrorRow"));
    auto *errorRow = new QHBoxLayout(m_analysisErrorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    auto *errorIcon = plainLabel(m_analysisErrorRow);
    errorIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("error"), AppTheme::current().scheme().error, 18, devicePixelRatioF()));
    m_analysisErrorText = plainLabel(m_analysisErrorRow);
    m_analysisErrorText->setObjectName(QStringLiteral("createAnalysisError"));
    m_analysisErrorText->setWordWrap(true);
    m_analysisErrorText->setStyleSheet(QStringLiteral("color: %1;").arg(basicStepRgb(AppTheme::current().scheme().error)));
    m_analysisRetry = new QPushButton(t("common.retry"), m_analysisErrorRow);
    m_analysisRetry->setObjectName(QStringLiteral("createAnalysisRetry"));
    m_analysisRetry->setProperty("variant", QStringLiteral("text"));
    connect(m_analysisRetry, &QPushButton::clicked, this, [this] {
        if (!m_in.isAnalyzing && m_callbacks.onRetryAnalysis)
            m_callbacks.onRetryAnalysis();
    });
    errorRow->addWidget(errorIcon);
    errorRow->addWidget(m_analysisErrorText, 1);
    errorRow->addWidget(m_analysisRetry);
    m_aiCard->addChild(m_analysisErrorRow);
}

void CreateBasicInfoStep::renderAiCard()
{
    // Either the tap area or the photo block is visible, depending on whether there is a photo at
    // all.
    const std::optional<QVariant> photo = basicStepAnalysisImage(m_in);
    m_aiTap->setVisible(!photo);
    m_aiPhotoBlock->setVisible(photo.has_value());
    if (!photo) {
        basicStepStyleTapArea(m_aiTap,
                              m_in.isAnalyzing ? t("product.create.ai_photo.analyzing") : t("product.create.ai_photo.add_photo"),
                              t("product.create.ai_photo.tap_hint"), false);
        // Forgetting the key makes sure that the next photo is drawn anew, even when it is the
        // same one as before.
        m_aiShownKey.clear();
    } else {
        const auto file = pickedFileFrom(*photo);
        QString key = basicStepEntryKey(*photo);
        if (file) {
            const QString &path = file->path;
            // The upload state is part of the key, so a progress step redraws the overlay:
            // "file:/tmp/a.jpg|0.4|1|0" is a file at 0.4, uploading and not failed. A file without
            // an entry has -1 as its progress.
            key += QStringLiteral("|%1|%2|%3")
                       .arg(m_in.progress.value(path, -1))
                       .arg(m_in.uploading.value(path))
                       .arg(m_in.failed.value(path));
        }
        // setInputs() runs for each change on the page, also for typing in a text field. Without
        // this comparison the photo would be torn down and read again each time.
        if (key != m_aiShownKey) {
            m_aiShownKey = key;
            auto *layers = static_cast<QGridLayout *>(m_aiPhotoHost->layout());
            clearLayout(layers);
            layers->addWidget(basicStepPhotoView(*photo, 12, m_aiPhotoHost), 0, 0);
            if (file) {
                const bool running = m_in.uploading.value(file->path, false);
                const bool failed = m_in.failed.value(file->path, false);
                if (running || failed) {
                    const std::optional<double> p = m_in.progress.contains(file->path)
                                                        ? std::optional<double>(m_in.progress.value(file->path))
                                                        : std::nullopt;
                    layers->addWidget(new MediaTileOverlay(p, failed,
                                                           [this] {
                                                               if (m_callbacks.onRetryUpload)
                                                                   m_callbacks.onRetryUpload(0);
                                                           },
                                                           12, m_aiPhotoHost),
                                      0, 0);
                }
            } else if (photo->metaType().id() == QMetaType::QString) {
                layers->addWidget(basicStepUploadedBadge(t("common.uploaded"), m_aiPhotoHost), 0, 0,
                                  Qt::AlignTop | Qt::AlignLeft);
            }
        }
        m_aiReplace->setEnabled(!m_in.isAnalyzing);
        m_aiRemove->setEnabled(!m_in.isAnalyzing);
        m_aiReplace->setText(m_in.isAnalyzing ? t("product.create.ai_photo.analyzing") : t("common.replace"));
    }
    // The checklist also stays when a run has stopped and left progress but no result, as after a
    // failure. Once a result is there and no run is on, the details card takes its place.
    const bool showChecklist = m_in.isAnalyzing || (m_in.analysisProgress && !m_in.analysisResult);
    m_checklist->setVisible(showChecklist);
    if (showChecklist)
        m_checklist->set(m_in.analysisProgress, m_in.isAnalyzing);
    m_analysisErrorRow->setVisible(m_in.analysisError.has_value());
    m_analysisErrorText->setText(m_in.analysisError.value_or(QString()));
    m_analysisRetry->setEnabled(!m_in.isAnalyzing);
    if (m_in.analysisResult) {
        if (!m_details) {
            m_details = new AnalysisDetailsCard(m_aiCard);
            m_aiCard->addChild(m_details);
        }
        // Called on each setInputs(); the card itself ignores a result equal to the one it shows.
        m_details->setResult(*m_in.analysisResult);
    } else if (m_details) {
        // A card shown anew starts expanded.
        m_details->deleteLater();
        // deleteLater() leaves the object alive until the event loop runs, so the member is
        // emptied at once. A result arriving before then gets a new card and not the one on its
        // way out.
        m_details = nullptr;
    }
}

Job<> CreateBasicInfoStep::openBrandSheet()
{
    if (!m_deps.pickBrand)
        co_return;
    std::optional<Brand> current;
    const QVariant held = m_in.data.value(QStringLiteral("selected_brand"));
    // The held value counts only when it is exactly a Brand. With another type, or none, the sheet
    // opens without a current choice.
    if (held.metaType() == QMetaType::fromType<Brand>())
        current = held.value<Brand>();
    std::optional<Brand> chosen;
    try {
        chosen = co_await m_deps.pickBrand(this, current);
    } catch (...) {
        // A picker that fails is treated like one that was closed: the held brand stays as it was.
        co_return;
    }
    // No choice means the sheet was dismissed, which is not a request to clear. Clearing has its
    // own button.
    if (!chosen)
        co_return;
    // Sends the brand object and its id as a pair, matching the clear button, which empties both
    // keys.
    update(QStringLiteral("selected_brand"), QVariant::fromValue(*chosen));
    update(QStringLiteral("brand_id"), chosen->id);
}

Job<> CreateBasicInfoStep::loadUnits()
{
    if (!m_deps.loadUnits)
        co_return;
    QList<std::pair<QString, QString>> units;
    bool failed = false;
    try {
        units = co_await m_deps.loadUnits();
    } catch (...) {
        // The failure is only noted here and handled below along the normal path: the message
        // appears, the list of units stays empty, and showUnit() still offers "none" and the held
        // unit.
        failed = true;
    }
    m_unitProblem->setVisible(failed);
    m_units = std::move(units);
    // The held unit may have come in before the list did and been shown under its own text.
    // Running this again lets it match a loaded entry.
    showUnit();
}

// The choice shows the held unit; one the list does not know (an older draft's text) stays
// offered under its own text, so nothing held is dropped without a word.
void CreateBasicInfoStep::showUnit()
{
    const QString held = basicStepText(m_in.data, "unit_id");
    QList<std::pair<QString, QString>> items{{QString(), t("product.create.basic.unit_none")}};
    items += m_units;
    // With units u1 and u2 loaded and "kg" held, the box offers none, u1, u2 and then "kg", under
    // the held unit name if there is one and under the id itself if not. Before the units are
    // loaded, any held id counts as unknown.
    const bool known = held.isEmpty() || std::any_of(m_units.cbegin(), m_units.cend(), [&](const auto &u) { return u.first == held; });
    if (!known) {
        const QString name = basicStepText(m_in.data, "unit_name");
        items.append({held, name.isEmpty() ? held : name});
    }
    // The box is compared entry by entry, id and text, and refilled only when something differs. A
    // refill clears the selection, so doing it at each setInputs() would disturb a box in use.
    bool same = m_unit->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = m_unit->itemData(i).toString() == items[i].first && m_unit->itemText(i) == items[i].second;
    if (!same) {
        // Keeps the box silent while it is emptied and filled, as each of those steps can move the
        // current index.
        const QSignalBlocker quiet(m_unit);
        m_unit->clear();
        for (const auto &[id, name] : items)
            m_unit->addItem(name, id);
    }
    // findData() gives -1 for an id it cannot find, and max() turns that into 0, the "none" entry.
    // An empty held id matches that entry directly.
    const int at = m_unit->findData(held);
    if (m_unit->currentIndex() != std::max(at, 0)) {
        const QSignalBlocker quiet(m_unit);
        m_unit->setCurrentIndex(std::max(at, 0));
    }
}

void CreateBasicInfoStep::setInputs(const BasicInfoInputs &inputs)
{
    // Stored first, because renderAiCard() and showUnit() read m_in and not the argument. The
    // reference d points into this copy and is valid for the rest of the call.
    m_in = inputs;
    const OrderedVariantMap &d = m_in.data;
    renderAiCard();

    m_name->setValue(basicStepText(d, "name"));
    m_name->setAiFilled(m_in.aiFilledKeys.contains(QStringLiteral("name")));
    m_name->setHasError(m_in.fieldErrors.contains(QStringLiteral("name")));
    m_sku->setValue(basicStepText(d, "sku"));
    m_barcode->setValue(basicStepText(d, "barcode"));
    m_hsCode->setValue(basicStepText(d, "hs_code"));

    std::optional<CategoryModel> category;
    const QVariant held = d.value(QStringLiteral("selected_primary_category"));
    // Only a value that is exactly a CategoryModel is shown. An id held without its model leaves
    // the selector empty.
    if (held.metaType() == QMetaType::fromType<CategoryModel>())
        category = held.value<CategoryModel>();
    // The selector redraws on every value it is given; it gets one only when the choice changes.
    if (!m_shownCategory || *m_shownCategory != category) {
        m_shownCategory = category;
        m_category->setValue(category);
    }
    const std::optional<QString> categoryError =
        m_in.fieldErrors.contains(QStringLiteral("category"))
            ? std::optional<QString>(t("product.create.validation.primary_category_required"))
            : std::nullopt;
    // The error text is passed on only when it changes, for the same reason as the category
    // itself.
    if (categoryError != m_shownCategoryError) {
        m_shownCategoryError = categoryError;
        m_category->setErrorText(categoryError);
    }

    std::optional<Brand> brand;
    const QVariant heldBrand = d.value(QStringLiteral("selected_brand"));
    if (heldBrand.metaType() == QMetaType::fromType<Brand>())
        brand = heldBrand.value<Brand>();
    m_brandClear->setVisible(brand.has_value());
    const QString brandText = brand ? QString(QStringLiteral("\u2713  ") + brand->name + QStringLiteral("   \u25BE"))
                                    : QString(t("product.create.basic.brand_tap_hint") + QStringLiteral("   \u25BE"));
    // The text doubles as the record of what is shown, so an unchanged brand sets nothing. The
    // trailing arrow is part of the text in both cases, with or without a brand.
    if (m_brandPicker->text() != brandText)
        m_brandPicker->setText(brandText);

    // Reads the unit from m_in, not from a parameter, so loadUnits() can call the same method when
    // its list arrives.
    showUnit();
    m_shortDescription->setValue(basicStepText(d, "short_description"));
    m_shortDescription->setAiFilled(m_in.aiFilledKeys.contains(QStringLiteral("short_description")));
    m_description->setValue(basicStepText(d, "description"));
    m_description->setAiFilled(m_in.aiFilledKeys.contains(QStringLiteral("description")));

    // The image, video and pricing cards do their own work with the snapshot. The upload maps are
    // passed whole, and the image card picks out the entries of its own files.
    m_images->set(m_in.images, m_in.fieldErrors.contains(QStringLiteral("images")), m_in.progress, m_in.uploading,
                  m_in.failed);
    m_video->setInputs(d, m_in.progress, m_in.uploading, m_in.failed);
    m_pricing->setInputs(d, m_in.draftId, m_in.fieldErrors.contains(QStringLiteral("price")));
}

} // namespace zv::create_page
