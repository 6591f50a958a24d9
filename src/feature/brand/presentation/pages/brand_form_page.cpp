#include "feature/brand/presentation/pages/brand_form_page.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/brand/presentation/bloc/brand_bloc.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/svg_icon.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace zv {

namespace {

// The logo box reacts to a press anywhere on it.
class BrandLogoBox final : public QFrame {
public:
    explicit BrandLogoBox(QWidget *parent) : QFrame(parent) { setCursor(Qt::PointingHandCursor); }
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

} // namespace

struct BrandFormPage::Parts {
    BrandFormPage *page = nullptr;
    std::optional<Brand> brand;
    std::shared_ptr<BrandBloc> bloc;
    std::shared_ptr<ImagePicker> picker;
    Status status = Status::active;
    std::optional<QString> logoFile;
    BrandStatus lastFormStatus = BrandStatus::initial;

    BrandLogoBox *logoBox = nullptr;
    QStackedLayout *logoStack = nullptr;
    QLabel *chosenLogo = nullptr;
    CustomTextField *name = nullptr;
    CustomTextField *description = nullptr;
    QCheckBox *active = nullptr;
    PrimaryElevatedButton *submitButton = nullptr;

    void pickImage();
    void showChosenLogo();
    void submit();
    void onState();
};

BrandFormPage::BrandFormPage(std::optional<Brand> brand, std::shared_ptr<BrandBloc> bloc,
                             std::shared_ptr<ImagePicker> picker, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("brandFormPage"));
    m_d->page = this;
    m_d->brand = std::move(brand);
    m_d->bloc = std::move(bloc);
    m_d->picker = std::move(picker);
    if (m_d->brand)
        m_d->status = m_d->brand->status;
    const AppTheme &theme = AppTheme::current();
    const bool editing = m_d->brand.has_value();

    auto *bar = new CustomAppBar(t(editing ? "brand.form.edit_title" : "brand.form.create_title"), this);
    bar->setObjectName(QStringLiteral("brandFormAppBar"));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(16);

    m_d->logoBox = new BrandLogoBox(body);
    m_d->logoBox->setObjectName(QStringLiteral("brandFormLogo"));
    m_d->logoBox->setFixedHeight(180);
    m_d->logoBox->setStyleSheet(QStringLiteral("#brandFormLogo { background: #F5F5F5; border: 1px solid #BDBDBD; border-radius: 12px; }"));
    m_d->logoBox->onTap = [this] { m_d->pickImage(); };
    m_d->logoStack = new QStackedLayout(m_d->logoBox);
    auto *placeholder = new QWidget;
    {
        auto *p = new QVBoxLayout(placeholder);
        p->addStretch();
        auto *icon = new QLabel;
        icon->setPixmap(SvgIcon::icon(QStringLiteral("photo_library"), QColor(0xFF9E9E9E), 48).pixmap(48, 48));
        icon->setAlignment(Qt::AlignCenter);
        auto *text = new QLabel(t("brand.form.upload_logo"));
        text->setObjectName(QStringLiteral("brandFormUploadHint"));
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: #757575;"));
        p->addWidget(icon);
        p->addWidget(text);
        p->addStretch();
    }
    m_d->logoStack->addWidget(placeholder);
    if (editing && m_d->brand->logoUrl && !m_d->brand->logoUrl->isEmpty()) {
        auto *image = new AppNetworkImage(*m_d->brand->logoUrl, std::nullopt, 180, ImageFit::contain);
        image->setObjectName(QStringLiteral("brandFormNetworkLogo"));
        m_d->logoStack->addWidget(image);
        m_d->logoStack->setCurrentWidget(image);
    }
    m_d->chosenLogo = new QLabel;
    m_d->chosenLogo->setObjectName(QStringLiteral("brandFormChosenLogo"));
    m_d->chosenLogo->setAlignment(Qt::AlignCenter);
    m_d->logoStack->addWidget(m_d->chosenLogo);
    column->addWidget(m_d->logoBox);

    m_d->name = new CustomTextField(t("brand.form.name_label"), 1, body);
    m_d->name->setObjectName(QStringLiteral("brandFormName"));
    // Nothing is trimmed: a name of spaces passes, as the service decides on it.
    m_d->name->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return t("brand.form.name_required");
        return std::nullopt;
    });
    m_d->description = new CustomTextField(t("brand.form.description_label"), 3, body);
    m_d->description->setObjectName(QStringLiteral("brandFormDescription"));
    if (editing) {
        m_d->name->setText(m_d->brand->name);
        m_d->description->setText(m_d->brand->description.value_or(QString()));
    }
    column->addWidget(m_d->name);
    column->addWidget(m_d->description);

    auto *switchRow = new QHBoxLayout;
    auto *switchLabel = new QLabel(t("brand.form.active"), body);
    m_d->active = new QCheckBox(body);
    m_d->active->setObjectName(QStringLiteral("brandFormActive"));
    m_d->active->setProperty("switch", true);
    m_d->active->setChecked(m_d->status == Status::active);
    connect(m_d->active, &QCheckBox::toggled, this,
            [this](bool on) { m_d->status = on ? Status::active : Status::inactive; });
    switchRow->addWidget(switchLabel, 1);
    switchRow->addWidget(m_d->active);
    column->addLayout(switchRow);

    m_d->submitButton = CustomButtons::primaryElevatedButton(
        theme, t(editing ? "brand.form.update_button" : "brand.form.create_button"), [this] { m_d->submit(); }, false,
        PrimaryElevatedButton::fullWidth, body);
    m_d->submitButton->setObjectName(QStringLiteral("brandFormSubmit"));
    column->addWidget(m_d->submitButton);
    column->addStretch();

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);

    m_d->lastFormStatus = m_d->bloc->state().formStatus;
    connect(m_d->bloc.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
}

BrandFormPage::~BrandFormPage()
{
    m_d->bloc->close();
}

void BrandFormPage::Parts::pickImage()
{
    if (!picker)
        return;
    QPointer<BrandFormPage> self(page);
    picker->pickFromGallery(page, [self, this](std::optional<QString> path) {
        if (!self || !path)
            return;
        logoFile = *path;
        showChosenLogo();
    });
}

void BrandFormPage::Parts::showChosenLogo()
{
    const QPixmap pixmap(*logoFile);
    chosenLogo->setPixmap(pixmap.isNull() ? QPixmap()
                                          : pixmap.scaled(logoBox->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logoStack->setCurrentWidget(chosenLogo);
}

void BrandFormPage::Parts::submit()
{
    if (bloc->state().formStatus == BrandStatus::loading || !name->validate())
        return;
    BrandPayloadFields fields;
    fields.name = name->text();
    const QString descriptionText = description->text();
    if (!descriptionText.isEmpty())
        fields.description = descriptionText;
    else if (brand && brand->description && !brand->description->isEmpty())
        fields.description = QString(); // an emptied description is cleared on the service
    fields.status = status;
    fields.logoPath = logoFile;
    if (brand) {
        UpdateBrandPayload payload;
        static_cast<BrandPayloadFields &>(payload) = fields;
        bloc->add(UpdateBrand{brand->id, payload});
    } else {
        CreateBrandPayload payload;
        static_cast<BrandPayloadFields &>(payload) = fields;
        bloc->add(CreateBrand{payload});
    }
}

void BrandFormPage::Parts::onState()
{
    const BrandState &state = bloc->state();
    submitButton->setLoading(state.formStatus == BrandStatus::loading);
    if (state.formStatus == lastFormStatus)
        return;
    lastFormStatus = state.formStatus;
    if (state.formStatus == BrandStatus::success) {
        Q_EMIT page->saved();
        if (Navigator *navigator = Navigator::holding(page))
            navigator->pop(QVariant(true));
    } else if (state.formStatus == BrandStatus::failure) {
        const QString text = state.errorMessage.value_or(QString());
        AppMessage::error(page, text.isEmpty() ? t("common.error_occurred") : text);
    }
}

} // namespace zv
