/*
 * Shows the form for a new or an existing brand and turns its fields into one create or update
 * event. Whether a brand was passed in decides the titles, the starting values and the event sent.
 * Submit only queues the event; the outcome comes back through the bloc's state changes, where
 * onState tells the frame that the save has ended.
 */
#include "feature/brand/presentation/pages/brand_form_page.h"

#include "core/services/translator.h"
#include "feature/brand/presentation/bloc/brand_bloc.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/image_picker.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace zv {

struct BrandFormPage::Parts {
    BrandFormPage *page = nullptr;
    // Empty while creating. When set, it supplies the id for the update and the stored description
    // that submit compares with.
    std::optional<Brand> brand;
    std::shared_ptr<BrandBloc> bloc;
    std::shared_ptr<ImagePicker> picker;
    Status status = Status::active;
    // Set only once a new picture is picked. Without one the payload names no logo at all, so the
    // stored logo is not part of the update.
    std::optional<QString> logoFile;
    // The last form status acted on, needed because the bloc also signals changes that concern
    // only the list.
    BrandStatus lastFormStatus = BrandStatus::initial;

    RecordPictureBox *logoBox = nullptr;
    CustomTextField *name = nullptr;
    CustomTextField *description = nullptr;
    QCheckBox *active = nullptr;
    PrimaryElevatedButton *submitButton = nullptr;

    void submit();
    void onState();
};

BrandFormPage::BrandFormPage(std::optional<Brand> brand, std::shared_ptr<BrandBloc> bloc,
                             std::shared_ptr<ImagePicker> picker, QWidget *parent)
    : RecordFormFrame(t(brand ? "brand.form.edit_title" : "brand.form.create_title"), QStringLiteral("brandFormAppBar"),
                      16, parent),
      m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("brandFormPage"));
    m_d->page = this;
    // The base class initialiser has already tested brand for the title; from here on the
    // parameter is moved from, so use m_d->brand.
    m_d->brand = std::move(brand);
    m_d->bloc = std::move(bloc);
    m_d->picker = std::move(picker);
    if (m_d->brand)
        m_d->status = m_d->brand->status;
    const bool editing = m_d->brand.has_value();

    m_d->logoBox = new RecordPictureBox(QStringLiteral("brandFormLogo"), 180, QStringLiteral("photo_library"), 48,
                                        t("brand.form.upload_logo"), body());
    m_d->logoBox->hint()->setObjectName(QStringLiteral("brandFormUploadHint"));
    m_d->logoBox->setChosenName(QStringLiteral("brandFormChosenLogo"));
    if (editing && m_d->brand->logoUrl && !m_d->brand->logoUrl->isEmpty())
        m_d->logoBox->showUrl(*m_d->brand->logoUrl, ImageFit::contain, QStringLiteral("brandFormNetworkLogo"));
    // Picking only remembers the path and shows a preview. The file is read for upload later, when
    // the request body is built.
    m_d->logoBox->onTap = [this] {
        pickPicture(m_d->picker, [this](const QString &path) {
            m_d->logoFile = path;
            m_d->logoBox->showFile(path, Qt::KeepAspectRatio);
        });
    };
    column()->addWidget(m_d->logoBox);

    m_d->name = new CustomTextField(t("brand.form.name_label"), 1, body());
    m_d->name->setObjectName(QStringLiteral("brandFormName"));
    // Nothing is trimmed: a name of spaces passes, as the service decides on it.
    m_d->name->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return t("brand.form.name_required");
        return std::nullopt;
    });
    m_d->description = new CustomTextField(t("brand.form.description_label"), 3, body());
    m_d->description->setObjectName(QStringLiteral("brandFormDescription"));
    if (editing) {
        m_d->name->setText(m_d->brand->name);
        m_d->description->setText(m_d->brand->description.value_or(QString()));
    }
    column()->addWidget(m_d->name);
    column()->addWidget(m_d->description);

    m_d->active = addSwitch(t("brand.form.active"), QStringLiteral("brandFormActive"), m_d->status == Status::active);
    // Connected after the switch has its starting value, so the brand's own status is kept unless
    // the user toggles it.
    connect(m_d->active, &QCheckBox::toggled, this,
            [this](bool on) { m_d->status = on ? Status::active : Status::inactive; });

    m_d->submitButton = addSubmit(t(editing ? "brand.form.update_button" : "brand.form.create_button"),
                                  QStringLiteral("brandFormSubmit"), [this] { m_d->submit(); });

    // Taken before connecting, so a bloc that already holds a success or failure from earlier is
    // not mistaken for a save made on this page.
    m_d->lastFormStatus = m_d->bloc->state().formStatus;
    connect(m_d->bloc.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
}

BrandFormPage::~BrandFormPage()
{
    // Closed explicitly because the pointer is shared and another holder could keep the bloc alive
    // after the page is gone.
    m_d->bloc->close();
}

void BrandFormPage::Parts::submit()
{
    // The loading test comes first, so a second press during a save neither validates nor queues
    // another event.
    if (bloc->state().formStatus == BrandStatus::loading || !name->validate())
        return;
    BrandPayloadFields fields;
    fields.name = name->text();
    const QString descriptionText = description->text();
    // Typed text is sent as it is. An empty box over a stored description sends "", which toBody
    // keeps because it is not null. An empty box with nothing stored leaves the field absent, and
    // the key stays out of the request.
    if (!descriptionText.isEmpty())
        fields.description = descriptionText;
    else if (brand && brand->description && !brand->description->isEmpty())
        fields.description = QString(); // an emptied description is cleared on the service
    fields.status = status;
    fields.logoPath = logoFile;
    if (brand) {
        UpdateBrandPayload payload;
        // The payload types add no fields of their own, so assigning the shared base part fills
        // them completely.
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
    // After a success the bloc fetches the list again and emits more states whose formStatus is
    // still success. Without this test each of them would report the save as ended once more.
    if (state.formStatus == lastFormStatus)
        return;
    lastFormStatus = state.formStatus;
    if (state.formStatus == BrandStatus::success || state.formStatus == BrandStatus::failure)
        page->saveEnded(state.formStatus == BrandStatus::success, state.errorMessage);
}

} // namespace zv
