/*
 * Asks for a shipping photo, uploads it and hands back its key. showSheet opens the sheet and
 * waits; the picked path lives in m_picked, and confirm prepares a smaller copy, uploads it and
 * closes with the key. Skipping closes with an empty list, and any other way out leaves no list at
 * all, which callers must tell apart. m_busy is up while a photo is being sent, and the button
 * handlers check it. Each change of m_busy or m_picked has to be followed by updateControls, which
 * derives the buttons from the two.
 */
#include "feature/order/presentation/widgets/shipping_image_upload_sheet.h"

#include "core/errors/error_message.h"
#include "core/services/translator.h"
#include "core/utils/async.h"
#include "feature/order/domain/repositories/order_repository.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/dialog_result.h"
#include "core/theme/app_theme.h"
#include "core/utils/picture_preparation.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_upload_widget.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// A proof of delivery: a phone photo kept readable, at the picker's quality.
constexpr PictureRules kShippingPhoto{1600, 80};

} // namespace

ShippingImageUploadSheet::ShippingImageUploadSheet(QWidget *anchor, std::shared_ptr<OrderRepository> repository,
                                                   std::shared_ptr<ImagePicker> picker)
    : BottomSheet(anchor, true, 560), m_repository(std::move(repository)), m_picker(std::move(picker))
{
    setObjectName(QStringLiteral("shippingImageSheet"));
    auto *title = plainLabel(t("order.shipping_image.title"), this);
    QFont bold = title->font();
    bold.setBold(true);
    // 16 pixels at 96 dpi are 12 points, as a point is 0.75 of such a pixel.
    bold.setPointSizeF(16 * 0.75);
    title->setFont(bold);
    auto *truck = plainLabel(this);
    truck->setPixmap(SvgIcon::pixmap(QStringLiteral("home_local_shipping"), AppTheme::current().primaryText(), 22));
    auto *subtitle = plainLabel(t("order.shipping_image.subtitle"), this);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: #757575;"));
    m_preview = plainLabel(t("order.shipping_image.none"), this);
    m_preview->setObjectName(QStringLiteral("shippingImagePreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    // Holds the height of the largest preview setPickedImage makes, so a photo fits the room the
    // text had.
    m_preview->setMinimumHeight(120);
    m_pick = new QPushButton(t("order.shipping_image.pick"), this);
    m_pick->setObjectName(QStringLiteral("shippingImagePick"));
    m_remove = new QPushButton(t("order.shipping_image.remove"), this);
    m_remove->setObjectName(QStringLiteral("shippingImageRemove"));
    m_confirm = new QPushButton(t("order.shipping_image.confirm"), this);
    m_confirm->setObjectName(QStringLiteral("shippingImageConfirm"));
    m_confirm->setProperty("variant", QStringLiteral("filled"));
    m_skip = new QPushButton(t("order.shipping_image.skip"), this);
    m_skip->setObjectName(QStringLiteral("shippingImageSkip"));
    connect(m_pick, &QPushButton::clicked, this, [this] {
        // Without a picker the button does nothing, but skipping still works.
        if (m_busy || !m_picker)
            return;
        // The source first (the gallery, or the camera where there is one), then the picture.
        QPointer<ShippingImageUploadSheet> self(this);
        // A copy for the lambda, which keeps the picker alive without going through the sheet; the
        // sheet itself is watched by the QPointer, which turns null once it is deleted.
        const std::shared_ptr<ImagePicker> picker = m_picker;
        auto pick = [self, picker](MediaSource source) {
            if (self)
                picker->pickImage(self, source == MediaSource::camera ? PickSource::camera : PickSource::gallery, 80,
                                  [self](std::optional<QString> path) {
                                      // The answer can come late: the sheet may be gone or already
                                      // sending. No path leaves the earlier photo in place.
                                      if (self && path && !self->m_busy)
                                          self->setPickedImage(path);
                                  });
            // The picture comes through the picker's callback: nothing is left to wait for.
            return []() -> QCoro::Task<> { co_return; }();
        };
        // The task is not awaited here, because the chosen photo arrives through setPickedImage.
        detach(showImageSourceModal(this, pick), QStringLiteral("[ShippingImage]"));
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            setPickedImage(std::nullopt);
    });
    // The returned job can be dropped, since confirm reports a failed upload itself.
    connect(m_confirm, &QPushButton::clicked, this, [this] { (void)confirm(); });
    connect(m_skip, &QPushButton::clicked, this, [this] {
        // The empty list says "go on without a photo", which is not the same as closing the sheet.
        if (!m_busy)
            closeWith({});
    });
    auto *picks = new QHBoxLayout;
    picks->addWidget(m_pick);
    picks->addWidget(m_remove);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_skip);
    actions->addStretch();
    actions->addWidget(m_confirm);
    column()->setContentsMargins(20, 12, 20, 20);
    column()->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(truck);
    heading->addWidget(title, 1);
    column()->addLayout(heading);
    column()->addWidget(subtitle);
    column()->addWidget(m_preview);
    column()->addLayout(picks);
    column()->addLayout(actions);
    // Comes last because it touches all four buttons, which must exist by then.
    updateControls();
}

Job<std::optional<QStringList>> ShippingImageUploadSheet::showSheet(QWidget *anchor,
                                                                    std::shared_ptr<OrderRepository> repository,
                                                                    std::shared_ptr<ImagePicker> picker)
{
    // The sheet deletes itself once closed; its list is caught on the way out.
    auto *sheet = new ShippingImageUploadSheet(anchor, std::move(repository), std::move(picker));
    // Starts as nothing and stays so unless closedWith fires, so dismissing the sheet reads as
    // backing out. It is shared with the slot because the sheet may outlive this frame.
    auto result = std::make_shared<std::optional<QStringList>>();
    connect(sheet, &ShippingImageUploadSheet::closedWith, sheet, [result](const QStringList &keys) { *result = keys; });
    sheet->open();
    co_await dialogResult(sheet);
    co_return *result;
}

void ShippingImageUploadSheet::setPickedImage(std::optional<QString> path)
{
    m_picked = std::move(path);
    if (m_picked) {
        // A file that Qt cannot read as an image shows its name instead, and it stays picked and
        // can be confirmed. A readable one is fitted into 200 by 120: a 1600x1200 photo is limited
        // by its height and becomes 160x120.
        const QPixmap image(*m_picked);
        if (image.isNull())
            m_preview->setText(QFileInfo(*m_picked).fileName());
        else
            m_preview->setPixmap(image.scaled(200, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        // The text must come second: a label shows one or the other, and setting a pixmap clears
        // the text.
        m_preview->setPixmap(QPixmap());
        m_preview->setText(t("order.shipping_image.none"));
    }
    updateControls();
}

Job<> ShippingImageUploadSheet::confirm()
{
    if (m_busy || !m_picked)
        co_return;
    // Raised before the first co_await, so a second press during the upload returns at the check
    // above.
    m_busy = true;
    updateControls();
    // The repository and the path are copied into the frame, so the waits below do not read them
    // from the sheet's members.
    const std::shared_ptr<OrderRepository> repository = m_repository;
    const QString picked = *m_picked;
    // The prepared copy is gone once the upload ended either way.
    const QTemporaryDir prepared;
    try {
        const PreparedPicture picture = co_await preparePictureOffThread(picked, kShippingPhoto, prepared.path());
        // Reads the prepared copy, so the temporary folder must last until this wait is over; as a
        // local of this coroutine it does.
        const QString key = co_await repository->uploadShippingImage(picture.path);
        // If the sheet was closed meanwhile, the key is dropped and showSheet answers nothing. On
        // success m_busy stays up, so the buttons remain off while the sheet closes.
        if (isVisible())
            closeWith({key});
    } catch (const std::exception &e) {
        if (!isVisible())
            co_return;
        // m_picked is kept, so the user can press confirm again with the same photo, pick another
        // or skip.
        m_busy = false;
        updateControls();
        AppMessage::error(this, errorMessage(e));
    }
}

void ShippingImageUploadSheet::closeWith(QStringList keys)
{
    // Must come before finish(): the slot in showSheet stores the list during this emit, and
    // finishing first could end the wait with nothing stored.
    Q_EMIT closedWith(keys);
    finish();
}

void ShippingImageUploadSheet::updateControls()
{
    m_pick->setEnabled(!m_busy);
    m_remove->setEnabled(!m_busy && m_picked.has_value());
    // Waiting for a photo says so; while it sends, the "…" says it.
    setButtonWaitingFor(m_confirm, m_busy || m_picked ? QString() : t("order.shipping_image.confirm_waits"));
    // While sending, the call above gets no reason to wait for, so the button has to be switched
    // off here, after it.
    if (m_busy)
        m_confirm->setEnabled(false);
    m_confirm->setText(m_busy ? QStringLiteral("…") : t("order.shipping_image.confirm"));
    m_skip->setEnabled(!m_busy);
}

} // namespace zv
