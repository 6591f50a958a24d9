/*
 * Builds the form for a store category, fills it from the category given, and turns its fields
 * into a create or update event for a bloc of its own. Name and description are read from their
 * fields on submit, while icon, parent and active state are kept in Parts by callbacks as the user
 * changes them. The bloc's states come back through onState, which drives the submit button and
 * reports each outcome to the frame once. A stored parent is known by its id only, so fetchParent
 * looks up the rest once the page is built.
 */
#include "feature/category/presentation/pages/category_form_page.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/utils/job.h"
#include "feature/category/domain/repositories/category_repository.h"
#include "feature/category/presentation/bloc/category_bloc.h"
#include "feature/category/presentation/widgets/category_selector_field.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/plain_label.h"

#include <QCheckBox>
#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>

namespace zv {

struct CategoryFormPage::Parts {
    QObject *lifetimeOwner() const { return page; }

    CategoryFormPage *page = nullptr;
    // Empty means a new category; submit chooses between create and update by it.
    std::optional<CategoryModel> category;
    std::shared_ptr<CategoryRepository> repository;
    std::shared_ptr<CategoryBloc> bloc;
    std::shared_ptr<ImagePicker> picker;
    // Set only when the user picks a picture. Left empty, the request carries no icon path.
    std::optional<QString> iconFile;
    // The id that is sent. parent serves the field's display and may be empty while this is set:
    // until fetchParent lands, or for good if it fails.
    std::optional<QString> parentId;
    std::optional<CategoryModel> parent;
    bool active = true;
    // The form status last acted on, against which onState detects a change.
    CategoryStatus lastFormStatus = CategoryStatus::initial;

    RecordPictureBox *iconBox = nullptr;
    CustomTextField *name = nullptr;
    CustomTextField *description = nullptr;
    CategorySelectorField *parentField = nullptr;
    QCheckBox *activeSwitch = nullptr;
    PrimaryElevatedButton *submitButton = nullptr;

    Job<> fetchParent(QString id);
    void submit();
    void onState();
};

CategoryFormPage::CategoryFormPage(std::optional<CategoryModel> category, std::shared_ptr<CategoryRepository> repository,
                                   std::shared_ptr<ImagePicker> picker, QWidget *parent)
    : RecordFormFrame(t(category ? "category.form.edit_title" : "category.form.new_title"),
                      QStringLiteral("categoryFormAppBar"), 14, parent),
      m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("categoryFormPage"));
    m_d->page = this;
    // Moved only here, after the base initialiser has read category to choose the title.
    m_d->category = std::move(category);
    // Without a repository from the caller the registered one is used; the bloc and the parent
    // lookup share it.
    m_d->repository = repository ? std::move(repository) : sl().get<CategoryRepository>();
    m_d->bloc = std::make_shared<CategoryBloc>(m_d->repository);
    m_d->picker = std::move(picker);
    const bool editing = m_d->category.has_value();
    if (editing) {
        // Any status other than active shows the switch as off.
        m_d->active = m_d->category->status == Status::active;
        m_d->parentId = m_d->category->parentCategoryId;
    }

    column()->addWidget(plainLabel(t("category.form.icon_image"), body()));
    m_d->iconBox = new RecordPictureBox(QStringLiteral("categoryFormIcon"), 160, QStringLiteral("camera"), 44,
                                        t("category.form.tap_to_select_image"), body());
    m_d->iconBox->setChosenName(QStringLiteral("categoryFormChosenIcon"));
    // The stored icon is only displayed. It does not become iconFile, so saving without a new pick
    // sends no path.
    if (editing && m_d->category->iconUrl && !m_d->category->iconUrl->isEmpty())
        m_d->iconBox->showUrl(*m_d->category->iconUrl, ImageFit::cover, QStringLiteral("categoryFormNetworkIcon"));
    m_d->iconBox->onTap = [this] {
        pickPicture(m_d->picker, [this](const QString &path) {
            m_d->iconFile = path;
            m_d->iconBox->showFile(path, Qt::KeepAspectRatioByExpanding);
        });
    };
    column()->addWidget(m_d->iconBox);

    m_d->name = new CustomTextField(t("category.form.name"), 1, body());
    m_d->name->setObjectName(QStringLiteral("categoryFormName"));
    // A name is sent trimmed: one of spaces only is no name.
    m_d->name->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return t("common.required");
        return std::nullopt;
    });
    m_d->description = new CustomTextField(t("category.form.description"), 3, body());
    m_d->description->setObjectName(QStringLiteral("categoryFormDescription"));
    if (editing) {
        m_d->name->setText(m_d->category->name);
        m_d->description->setText(m_d->category->description.value_or(QString()));
    }
    column()->addWidget(m_d->name);
    column()->addWidget(m_d->description);

    // The platform's categories are offered too: a store category may sit under one of them.
    m_d->parentField = new CategorySelectorField(
        t("category.form.parent_category"), std::nullopt,
        [this](std::optional<CategoryModel> chosen) {
            // The id is read before chosen is moved into parent. A cleared choice empties both,
            // which submit turns into clearParentCategory when the category had a parent.
            m_d->parentId = chosen ? std::optional<QString>(chosen->id) : std::nullopt;
            m_d->parent = std::move(chosen);
            m_d->parentField->setValue(m_d->parent);
        },
        editing ? std::optional<QString>(m_d->category->id) : std::nullopt, body());
    column()->addWidget(m_d->parentField);

    m_d->activeSwitch = addSwitch(t("common.status.active"), QStringLiteral("categoryFormActive"), m_d->active);
    // The switch got its starting value from addSwitch, so this follows later toggles only.
    connect(m_d->activeSwitch, &QCheckBox::toggled, this, [this](bool on) { m_d->active = on; });

    m_d->submitButton = addSubmit(t(editing ? "common.update" : "common.create"), QStringLiteral("categoryFormSubmit"),
                                  [this] { m_d->submit(); });

    connect(m_d->bloc.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    // Started last because the lookup writes into parentField. It is not awaited, so the form can
    // be used while the name is still on its way.
    if (m_d->parentId && !m_d->parentId->isEmpty())
        (void)m_d->fetchParent(*m_d->parentId);
}

CategoryFormPage::~CategoryFormPage()
{
    // m_d is destroyed only after this body, so the bloc is still there to be closed.
    m_d->bloc->close();
}

Job<> CategoryFormPage::Parts::fetchParent(QString id)
{
    // Held locally so that the repository lasts as long as the request.
    const std::shared_ptr<CategoryRepository> lookup = repository;
    try {
        CategoryModel found = co_await lookup->getCategory(id);
        // The user may have picked or cleared the parent while the request ran. If the lookup was
        // for id 7 and parentId is now 9 or empty, the answer is dropped.
        if (parentId != id)
            co_return;
        parent = std::move(found);
        parentField->setValue(parent);
    } catch (const std::exception &e) {
        // The stored id is still sent on update; only the name stays unknown.
        qDebug().noquote() << QStringLiteral("Failed to fetch parent category: ") + QString::fromUtf8(e.what());
    }
}

void CategoryFormPage::Parts::submit()
{
    // A click during a running save is ignored, and no field is validated then.
    if (bloc->state().formStatus == CategoryStatus::loading || !name->validate())
        return;
    const QString descriptionText = description->text();
    // Unlike the name, the description is sent untrimmed, so spaces alone count as a text.
    const std::optional<QString> descriptionValue =
        descriptionText.isEmpty() ? std::nullopt : std::optional<QString>(descriptionText);
    const Status status = active ? Status::active : Status::inactive;
    if (!category) {
        CategoryCreateRequest request;
        request.name = name->text().trimmed();
        // The type is fixed to store, even when the chosen parent is a platform category.
        request.categoryType = CategoryType::store;
        request.description = descriptionValue;
        request.parentCategoryId = parentId;
        request.status = status;
        request.iconPath = iconFile;
        bloc->add(CreateCategory{request});
        return;
    }
    CategoryUpdateRequest request;
    request.name = name->text().trimmed();
    request.description = descriptionValue;
    // What the user emptied is cleared on the service, not silently kept.
    if (!descriptionValue && category->description && !category->description->isEmpty())
        request.description = QString();
    request.parentCategoryId = parentId;
    // An empty parentId alone does not tell a removed parent from one that never was. Parent 7
    // removed gives true; 7 replaced by 9, or no parent before and after, gives false.
    request.clearParentCategory = !parentId && category->parentCategoryId.has_value();
    request.status = status;
    request.iconPath = iconFile;
    bloc->add(UpdateCategory{category->id, request});
}

void CategoryFormPage::Parts::onState()
{
    const CategoryState &state = bloc->state();
    // Stands before the early return, so the button follows every state.
    submitButton->setLoading(state.formStatus == CategoryStatus::loading);
    // List states of the same bloc arrive here too, such as those of the fetch it adds after a
    // save. Their form status is unchanged, and without this test they would report the save
    // again.
    if (state.formStatus == lastFormStatus)
        return;
    // Loading is recorded as well, so failure, loading, failure counts as two failures and both
    // are reported.
    lastFormStatus = state.formStatus;
    if (state.formStatus == CategoryStatus::success || state.formStatus == CategoryStatus::failure)
        page->saveEnded(state.formStatus == CategoryStatus::success, state.errorMessage);
}

} // namespace zv
