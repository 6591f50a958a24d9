#include "feature/category/presentation/pages/category_form_page.h"

#include "core/di/service_locator.h"
#include "core/network/api_client.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/category/data/repositories/category_repository_impl.h"
#include "feature/category/presentation/bloc/category_bloc.h"
#include "feature/category/presentation/widgets/category_selector_field.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/svg_icon.h"

#include <QCheckBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {

class CategoryIconBox final : public QFrame {
public:
    explicit CategoryIconBox(QWidget *parent) : QFrame(parent) { setCursor(Qt::PointingHandCursor); }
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

struct CategoryFormPage::Parts {
    QObject *lifetimeOwner() const { return page; }

    CategoryFormPage *page = nullptr;
    std::optional<CategoryModel> category;
    std::shared_ptr<CategoryRepository> repository;
    std::shared_ptr<CategoryBloc> bloc;
    std::shared_ptr<ImagePicker> picker;
    std::optional<QString> iconFile;
    std::optional<QString> parentId;
    std::optional<CategoryModel> parent;
    bool active = true;
    CategoryStatus lastFormStatus = CategoryStatus::initial;

    CategoryIconBox *iconBox = nullptr;
    QStackedLayout *iconStack = nullptr;
    QLabel *chosenIcon = nullptr;
    CustomTextField *name = nullptr;
    CustomTextField *description = nullptr;
    CategorySelectorField *parentField = nullptr;
    QCheckBox *activeSwitch = nullptr;
    PrimaryElevatedButton *submitButton = nullptr;

    void pickImage();
    Job<> fetchParent(QString id);
    void submit();
    void onState();
};

CategoryFormPage::CategoryFormPage(std::optional<CategoryModel> category, std::shared_ptr<CategoryRepository> repository,
                                   std::shared_ptr<ImagePicker> picker, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("categoryFormPage"));
    m_d->page = this;
    m_d->category = std::move(category);
    m_d->repository = repository ? std::move(repository)
                                 : std::make_shared<CategoryRepositoryImpl>(sl().get<ApiClient>());
    m_d->bloc = std::make_shared<CategoryBloc>(m_d->repository);
    m_d->picker = std::move(picker);
    const bool editing = m_d->category.has_value();
    if (editing) {
        m_d->active = m_d->category->status == Status::active;
        m_d->parentId = m_d->category->parentCategoryId;
    }
    const AppTheme &theme = AppTheme::current();

    auto *bar = new CustomAppBar(t(editing ? "category.form.edit_title" : "category.form.new_title"), this);
    bar->setObjectName(QStringLiteral("categoryFormAppBar"));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(14);

    column->addWidget(new QLabel(t("category.form.icon_image"), body));
    m_d->iconBox = new CategoryIconBox(body);
    m_d->iconBox->setObjectName(QStringLiteral("categoryFormIcon"));
    m_d->iconBox->setFixedHeight(160);
    m_d->iconBox->setStyleSheet(QStringLiteral("#categoryFormIcon { background: #F5F5F5; border: 1px solid #BDBDBD; border-radius: 12px; }"));
    m_d->iconBox->onTap = [this] { m_d->pickImage(); };
    m_d->iconStack = new QStackedLayout(m_d->iconBox);
    auto *placeholder = new QWidget;
    {
        auto *p = new QVBoxLayout(placeholder);
        p->addStretch();
        auto *icon = new QLabel;
        icon->setPixmap(SvgIcon::icon(QStringLiteral("camera"), QColor(0xFF9E9E9E), 44).pixmap(44, 44));
        icon->setAlignment(Qt::AlignCenter);
        auto *text = new QLabel(t("category.form.tap_to_select_image"));
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: #757575;"));
        p->addWidget(icon);
        p->addWidget(text);
        p->addStretch();
    }
    m_d->iconStack->addWidget(placeholder);
    if (editing && m_d->category->iconUrl && !m_d->category->iconUrl->isEmpty()) {
        auto *image = new AppNetworkImage(*m_d->category->iconUrl, std::nullopt, 160, ImageFit::cover);
        image->setObjectName(QStringLiteral("categoryFormNetworkIcon"));
        m_d->iconStack->addWidget(image);
        m_d->iconStack->setCurrentWidget(image);
    }
    m_d->chosenIcon = new QLabel;
    m_d->chosenIcon->setObjectName(QStringLiteral("categoryFormChosenIcon"));
    m_d->chosenIcon->setAlignment(Qt::AlignCenter);
    m_d->iconStack->addWidget(m_d->chosenIcon);
    column->addWidget(m_d->iconBox);

    m_d->name = new CustomTextField(t("category.form.name"), 1, body);
    m_d->name->setObjectName(QStringLiteral("categoryFormName"));
    // Not trimmed: a name of spaces passes, the service decides on it.
    m_d->name->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return t("common.required");
        return std::nullopt;
    });
    m_d->description = new CustomTextField(t("category.form.description"), 3, body);
    m_d->description->setObjectName(QStringLiteral("categoryFormDescription"));
    if (editing) {
        m_d->name->setText(m_d->category->name);
        m_d->description->setText(m_d->category->description.value_or(QString()));
    }
    column->addWidget(m_d->name);
    column->addWidget(m_d->description);

    // The platform's categories are offered too: a store category may sit under one of them.
    m_d->parentField = new CategorySelectorField(
        t("category.form.parent_category"), std::nullopt,
        [this](std::optional<CategoryModel> chosen) {
            m_d->parentId = chosen ? std::optional<QString>(chosen->id) : std::nullopt;
            m_d->parent = std::move(chosen);
            m_d->parentField->setValue(m_d->parent);
        },
        editing ? std::optional<QString>(m_d->category->id) : std::nullopt, body);
    column->addWidget(m_d->parentField);

    auto *switchRow = new QHBoxLayout;
    m_d->activeSwitch = new QCheckBox(body);
    m_d->activeSwitch->setObjectName(QStringLiteral("categoryFormActive"));
    m_d->activeSwitch->setProperty("switch", true);
    m_d->activeSwitch->setChecked(m_d->active);
    connect(m_d->activeSwitch, &QCheckBox::toggled, this, [this](bool on) { m_d->active = on; });
    switchRow->addWidget(new QLabel(t("common.status.active"), body), 1);
    switchRow->addWidget(m_d->activeSwitch);
    column->addLayout(switchRow);

    m_d->submitButton = CustomButtons::primaryElevatedButton(
        theme, t(editing ? "common.update" : "common.create"), [this] { m_d->submit(); }, false,
        PrimaryElevatedButton::fullWidth, body);
    m_d->submitButton->setObjectName(QStringLiteral("categoryFormSubmit"));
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

    connect(m_d->bloc.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    if (m_d->parentId && !m_d->parentId->isEmpty())
        (void)m_d->fetchParent(*m_d->parentId);
}

CategoryFormPage::~CategoryFormPage()
{
    m_d->bloc->close();
}

Job<> CategoryFormPage::Parts::fetchParent(QString id)
{
    auto lookup = std::make_shared<CategoryRepositoryImpl>(sl().get<ApiClient>());
    try {
        CategoryModel found = co_await lookup->getCategory(id);
        if (parentId != id)
            co_return;
        parent = std::move(found);
        parentField->setValue(parent);
    } catch (const std::exception &e) {
        // The stored id is still sent on update; only the name stays unknown.
        qDebug().noquote() << QStringLiteral("Failed to fetch parent category: ") + QString::fromUtf8(e.what());
    }
}

void CategoryFormPage::Parts::pickImage()
{
    if (!picker)
        return;
    QPointer<CategoryFormPage> self(page);
    picker->pickFromGallery(page, [self, this](std::optional<QString> path) {
        if (!self || !path)
            return;
        iconFile = *path;
        const QPixmap pixmap(*iconFile);
        chosenIcon->setPixmap(pixmap.isNull() ? QPixmap()
                                              : pixmap.scaled(iconBox->size(), Qt::KeepAspectRatioByExpanding,
                                                              Qt::SmoothTransformation));
        iconStack->setCurrentWidget(chosenIcon);
    });
}

void CategoryFormPage::Parts::submit()
{
    if (bloc->state().formStatus == CategoryStatus::loading || !name->validate())
        return;
    const QString descriptionText = description->text();
    const std::optional<QString> descriptionValue =
        descriptionText.isEmpty() ? std::nullopt : std::optional<QString>(descriptionText);
    const Status status = active ? Status::active : Status::inactive;
    if (!category) {
        CategoryCreateRequest request;
        request.name = name->text();
        request.categoryType = CategoryType::store;
        request.description = descriptionValue;
        request.parentCategoryId = parentId;
        request.status = status;
        request.iconPath = iconFile;
        bloc->add(CreateCategory{request});
        return;
    }
    CategoryUpdateRequest request;
    request.name = name->text();
    request.description = descriptionValue;
    // What the user emptied is cleared on the service, not silently kept.
    if (!descriptionValue && category->description && !category->description->isEmpty())
        request.description = QString();
    request.parentCategoryId = parentId;
    request.clearParentCategory = !parentId && category->parentCategoryId.has_value();
    request.status = status;
    request.iconPath = iconFile;
    bloc->add(UpdateCategory{category->id, request});
}

void CategoryFormPage::Parts::onState()
{
    const CategoryState &state = bloc->state();
    submitButton->setLoading(state.formStatus == CategoryStatus::loading);
    if (state.formStatus == lastFormStatus)
        return;
    lastFormStatus = state.formStatus;
    if (state.formStatus == CategoryStatus::success) {
        Q_EMIT page->saved();
        if (Navigator *navigator = Navigator::holding(page))
            navigator->pop(QVariant(true));
    } else if (state.formStatus == CategoryStatus::failure) {
        const QString text = state.errorMessage.value_or(QString());
        AppMessage::error(page, text.isEmpty() ? t("common.error_occurred") : text);
    }
}

} // namespace zv
