/*
 * Builds the form for one announcement template and saves it through a TemplateCubit, as a new
 * template or as changes to the one passed in. Texts and links outside the button cards live in
 * their input widgets; the category, active flag, picture and action buttons are held in Private,
 * and the picture tile and button cards are redrawn from there. Edits to what the preview shows
 * run updatePreview(), and once a save has been tried, text edits run validate() too. Picking a
 * picture starts upload(), which prepares the file, sends it through the cubit and stores the
 * resulting key and URL. save() validates, takes a payload, waits for the cubit and, on success,
 * removes the page from its navigator.
 */
#include "feature/platform_notification/presentation/pages/template_editor_page.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_message.h"
#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/picture_preparation.h"
#include "feature/platform_notification/presentation/cubit/template_cubit.h"
#include "feature/platform_notification/presentation/widgets/notification_form_fields.h"
#include "feature/platform_notification/presentation/widgets/notification_look.h"
#include "feature/platform_notification/presentation/widgets/notification_preview_card.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/unsaved_input.h"
#include "shared/widgets/widget_rebuild.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {

// The box the image tile shows while empty or uploading; tapping the empty one picks.
class EditorImageBox final : public QFrame {
public:
    // May stay empty: the box then ignores taps, which is how the tile shows an upload in
    // progress.
    std::function<void()> onTap;
    explicit EditorImageBox(QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("editorImageBox"));
        setFixedHeight(120);
        setStyleSheet(QStringLiteral("QFrame#editorImageBox { border: 1px solid #E0E0E0; border-radius: 12px; }"));
    }

protected:
    // The callable is copied into the queued call, so it does not depend on the member once
    // posted. The box is the call's context, so if it is destroyed before the event loop gets
    // there, the call is dropped.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Later: the tap rebuilds the tile, and this box with it.
        if (event->button() == Qt::LeftButton && onTap)
            QMetaObject::invokeMethod(this, [tap = onTap] { tap(); }, Qt::QueuedConnection);
        QFrame::mouseReleaseEvent(event);
    }
};

// The picture at 2:1 with its round remove button in the top right corner.
class EditorImageShown final : public QWidget {
public:
    // `onRemove` is called without a check, so it must not be empty. It runs inside the button's
    // own clicked signal, so the caller must put off anything that destroys this widget.
    EditorImageShown(const QString &url, std::function<void()> onRemove, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("editorImageShown"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        m_image = new AppNetworkImage(url, std::nullopt, std::nullopt, ImageFit::cover, nullptr, nullptr, this);
        m_remove = new QToolButton(this);
        m_remove->setObjectName(QStringLiteral("editorImageRemove"));
        m_remove->setIcon(SvgIcon::icon(QStringLiteral("close"), Qt::white, 18));
        m_remove->setFixedSize(32, 32);
        m_remove->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,138); border-radius: 16px; }"));
        QObject::connect(m_remove, &QToolButton::clicked, this, [onRemove] { onRemove(); });
    }
    bool hasHeightForWidth() const override { return true; }
    // Keeps the 2:1 shape at whatever width the layout gives: 480 wide asks for 240 high, the same
    // as the size hint.
    int heightForWidth(int w) const override { return w / 2; }
    QSize sizeHint() const override { return QSize(480, 240); }

protected:
    // The children are in no layout and are placed by hand on each resize. At 480 wide the 32
    // pixel button lands at x = 480 - 6 - 32 = 442, y = 6, over the picture.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_image->setGeometry(rect());
        m_remove->move(width() - 6 - m_remove->width(), 6);
    }

private:
    AppNetworkImage *m_image;
    QToolButton *m_remove;
};

// An announcement's picture, at the picker's quality.
constexpr PictureRules kAnnouncementPicture{1600, 85};

// Turns a failed preparation or upload into the text for the snack bar. An AppException goes
// through errorMessage(); other exceptions show their own what() text.
QString editorUploadFailure(const std::exception &e)
{
    QString text = dynamic_cast<const AppException *>(&e) ? errorMessage(e) : QString::fromUtf8(e.what());
    // The prefix is added only when absent, so a message that already starts with "Upload failed:
    // " does not carry it twice.
    if (!text.startsWith(QStringLiteral("Upload failed: ")))
        text.prepend(QStringLiteral("Upload failed: "));
    return text;
}

} // namespace

// The state behind the form. Declared widgets stay null until build() runs, so no other method
// here may be called before it.
struct TemplateEditorPage::Private {
    TemplateEditorPage *page;
    // The cubit is not owned and may be destroyed before the page; it reads as null from then on
    // and has to be checked before use.
    QPointer<TemplateCubit> cubit;
    std::shared_ptr<ImagePicker> imagePicker;
    // Empty for a new template. When set, it gives the starting values and its id decides that
    // save() updates rather than creates.
    std::optional<NotificationTemplate> edited;
    // Where prepared pictures are written before they are sent. The directory is removed along
    // with this object, so files in it do not outlive the page.
    QTemporaryDir uploadDir;

    PlatformNotificationCategory category = PlatformNotificationCategory::promotional;
    bool active = true;
    // Two sides of the same picture: the key goes into the payload, the URL is what the tile and
    // preview show. They are set together and cleared together; changing one alone would save a
    // different picture from the one on screen.
    std::optional<QString> imageKey, imageUrl;
    bool uploading = false;
    bool previewKm = true;
    // The source for the button cards. A card writes each edit back here by index, so whatever
    // adds or removes an entry must also rebuild the cards.
    QList<ActionButton> buttons;
    // Becomes true at the first save attempt and stays so. Until then no problems are shown while
    // someone is still filling in an untouched form.
    bool attempted = false;

    NotificationPreviewCard *preview = nullptr;
    QLineEdit *name = nullptr;
    QLabel *nameProblem = nullptr;
    QComboBox *categoryBox = nullptr;
    QLineEdit *titleKm = nullptr;
    QLineEdit *titleEn = nullptr;
    QLabel *titleProblem = nullptr;
    QPlainTextEdit *messageKm = nullptr;
    QPlainTextEdit *messageEn = nullptr;
    QLabel *messageProblem = nullptr;
    QWidget *imageTile = nullptr;
    QVBoxLayout *imageTileLayout = nullptr;
    QLineEdit *deepLink = nullptr;
    QLabel *deepLinkProblem = nullptr;
    QWidget *buttonCards = nullptr;
    QVBoxLayout *buttonCardsLayout = nullptr;
    // One label per card, in the order of `buttons`, so validate() can match them by index. The
    // labels belong to the cards and are collected afresh at each rebuild.
    QList<QLabel *> buttonProblems;
    QPushButton *addButton = nullptr;
    QAbstractButton *activeSwitch = nullptr;
    PrimaryElevatedButton *saveButton = nullptr;

    void build();
    void updatePreview();
    void rebuildImageTile();
    void rebuildButtonCards();
    bool validate();
    TemplatePayload payload() const;
    void pickImage();
    Job<> upload(QString picked);
    Job<> save();

    // The page's coroutines end with the page.
    QObject *lifetimeOwner() const { return page; }
};

// `cubit` may be null, which leaves a form that can be filled in but not saved. `edited` chooses
// between editing and creating.
TemplateEditorPage::TemplateEditorPage(TemplateCubit *cubit, std::shared_ptr<ImagePicker> imagePicker,
                                       std::optional<NotificationTemplate> edited, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Private>())
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("templateEditorPage"));
    m_d->page = this;
    m_d->cubit = cubit;
    m_d->imagePicker = std::move(imagePicker);
    m_d->edited = std::move(edited);
    // Only the values kept in Private are copied here; the text inputs do not exist yet and are
    // filled at the end of build().
    if (m_d->edited) {
        m_d->category = m_d->edited->category;
        m_d->active = m_d->edited->isActive;
        m_d->imageKey = m_d->edited->image;
        m_d->imageUrl = m_d->edited->imageUrl;
        m_d->buttons = m_d->edited->actionButtons;
    }
    // Must follow the copying above, because build() reads the category, active flag, picture and
    // buttons to set up its widgets. It must also precede the connection below, whose handler uses
    // the save button.
    m_d->build();
    // The save button's spinner follows the cubit's form status, so save() never has to switch it
    // on or off itself.
    if (cubit)
        connect(cubit, &TemplateCubit::stateChanged, this, [this] {
            if (m_d->cubit)
                m_d->saveButton->setLoading(m_d->cubit->state().formStatus == ViewStatus::loading);
        });
}

// Defined here because destroying the unique_ptr needs the complete Private type.
TemplateEditorPage::~TemplateEditorPage() = default;

NotificationPreviewCard *TemplateEditorPage::preview() const
{
    return m_d->preview;
}

TemplatePayload TemplateEditorPage::payload() const
{
    return m_d->payload();
}

QList<ActionButton> TemplateEditorPage::buttons() const
{
    return m_d->buttons;
}

// Creates the widgets from top to bottom, then fills them, then connects the text signals, then
// draws the parts that depend on state. The closing order matters, as the notes further down
// explain.
void TemplateEditorPage::Private::build()
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new CustomAppBar(edited ? QStringLiteral("Edit template") : QStringLiteral("New template"), page));
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *centre = new QWidget(scroll);
    auto *centring = new QHBoxLayout(centre);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(centre);
    body->setObjectName(QStringLiteral("editorBody"));
    // Keeps lines readable on wide windows: in a viewport 1000 wide the body stays at 760, centred
    // with 120 free on either side.
    body->setMaximumWidth(760);
    centring->addWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    const auto section = [body, column](const QString &text) {
        column->addWidget(notification::heading(text, 13, QStringLiteral("#616161"), body));
        column->addSpacing(8);
    };

    section(QStringLiteral("Live preview"));
    auto *langs = new QWidget(body);
    auto *langRow = new QHBoxLayout(langs);
    langRow->setContentsMargins(0, 0, 0, 0);
    langRow->setSpacing(0);
    auto *langGroup = new QButtonGroup(langs);
    QPushButton *km = notification::segment(QStringLiteral("ខ្មែរ"), {}, langs);
    km->setObjectName(QStringLiteral("editorPreviewKm"));
    km->setChecked(true);
    QPushButton *en = notification::segment(QStringLiteral("English"), {}, langs);
    en->setObjectName(QStringLiteral("editorPreviewEn"));
    // The group ids carry the language: 1 is Khmer and 0 is English, which idClicked turns into
    // `previewKm`. The button checked at the start must agree with the initial value of
    // `previewKm`.
    langGroup->addButton(km, 1);
    langGroup->addButton(en, 0);
    langRow->addWidget(km);
    langRow->addWidget(en);
    langRow->addStretch(1);
    column->addWidget(langs);
    QObject::connect(langGroup, &QButtonGroup::idClicked, page, [this](int id) {
        previewKm = id == 1;
        updatePreview();
    });
    column->addSpacing(10);
    preview = new NotificationPreviewCard(body);
    column->addWidget(preview);
    column->addSpacing(24);

    section(QStringLiteral("Details"));
    // Receives the container that each field helper creates around its input. The container goes
    // into the column, while the returned input is kept for reading; the variable is reused for
    // each field in turn.
    QWidget *fieldBox = nullptr;
    name = notification::lineField(QStringLiteral("Template name *"), QStringLiteral("editorName"), body, &fieldBox);
    column->addWidget(fieldBox);
    nameProblem = notification::fieldProblem(QStringLiteral("editorNameProblem"), body);
    column->addWidget(nameProblem);
    column->addSpacing(12);
    categoryBox = new QComboBox(body);
    categoryBox->setObjectName(QStringLiteral("editorCategory"));
    categoryBox->setMinimumHeight(36);
    for (PlatformNotificationCategory c : notification::allCategories())
        categoryBox->addItem(SvgIcon::icon(notification::iconName(c), notification::colour(c), 18), notification::label(c), int(c));
    // Looks the category up by its stored number rather than by position, so the order of
    // allCategories() can change freely.
    categoryBox->setCurrentIndex(categoryBox->findData(int(category)));
    column->addWidget(categoryBox);
    // activated is emitted only when the user chooses an entry, so the setCurrentIndex() above
    // cannot reach the preview before the other inputs exist.
    QObject::connect(categoryBox, &QComboBox::activated, page, [this](int index) {
        category = PlatformNotificationCategory(categoryBox->itemData(index).toInt());
        updatePreview();
    });
    column->addSpacing(20);

    section(QStringLiteral("Title"));
    titleKm = notification::lineField(QStringLiteral("Title (ខ្មែរ) *"), QStringLiteral("editorTitleKm"), body, &fieldBox);
    column->addWidget(fieldBox);
    titleProblem = notification::fieldProblem(QStringLiteral("editorTitleProblem"), body);
    column->addWidget(titleProblem);
    column->addSpacing(10);
    titleEn = notification::lineField(QStringLiteral("Title (English)"), QStringLiteral("editorTitleEn"), body, &fieldBox);
    column->addWidget(fieldBox);
    column->addSpacing(20);

    section(QStringLiteral("Message"));
    messageKm = notification::textField(QStringLiteral("Message (ខ្មែរ) *"), QStringLiteral("editorMessageKm"), 3, body, &fieldBox);
    column->addWidget(fieldBox);
    messageProblem = notification::fieldProblem(QStringLiteral("editorMessageProblem"), body);
    column->addWidget(messageProblem);
    column->addSpacing(10);
    messageEn = notification::textField(QStringLiteral("Message (English)"), QStringLiteral("editorMessageEn"), 3, body, &fieldBox);
    column->addWidget(fieldBox);
    column->addSpacing(20);

    section(QStringLiteral("Image (optional)"));
    imageTile = new QWidget(body);
    imageTileLayout = new QVBoxLayout(imageTile);
    imageTileLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(imageTile);
    column->addSpacing(20);

    section(QStringLiteral("Deep link (optional)"));
    auto *linkRow = new QWidget(body);
    auto *linkLayout = new QHBoxLayout(linkRow);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    linkLayout->setSpacing(6);
    deepLink = new QLineEdit(linkRow);
    deepLink->setObjectName(QStringLiteral("editorDeepLink"));
    deepLink->setPlaceholderText(QStringLiteral("e.g. flash_sale?id=123"));
    deepLink->setMinimumHeight(36);
    linkLayout->addWidget(deepLink, 1);
    // Choosing a destination replaces the whole link. setText() emits textChanged, so the preview
    // and the live check react as they do to typing.
    linkLayout->addWidget(notification::destinationMenu(linkRow, [this](const QString &d) { deepLink->setText(d); }));
    column->addWidget(linkRow);
    deepLinkProblem = notification::fieldProblem(QStringLiteral("editorDeepLinkProblem"), body);
    column->addWidget(deepLinkProblem);
    column->addSpacing(20);

    section(QStringLiteral("Action buttons (max 2)"));
    buttonCards = new QWidget(body);
    buttonCardsLayout = new QVBoxLayout(buttonCards);
    buttonCardsLayout->setContentsMargins(0, 0, 0, 0);
    buttonCardsLayout->setSpacing(10);
    column->addWidget(buttonCards);
    addButton = new QPushButton(QStringLiteral("Add button"), body);
    addButton->setObjectName(QStringLiteral("editorAddButton"));
    addButton->setIcon(SvgIcon::icon(QStringLiteral("add"), QColor(0xFF, 0x8F, 0x00), 18));
    addButton->setFlat(true);
    addButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(addButton, 0, Qt::AlignLeft);
    QObject::connect(addButton, &QPushButton::clicked, page, [this] {
        // Holds the limit of two even if a click gets here before the button is hidden by
        // rebuildButtonCards().
        if (buttons.size() >= 2)
            return;
        ActionButton b;
        b.id = QStringLiteral("btn%1").arg(buttons.size() + 1);
        buttons.append(b);
        rebuildButtonCards();
        updatePreview();
    });
    column->addSpacing(12);

    auto *activeRow = new QWidget(body);
    auto *activeLayout = new QHBoxLayout(activeRow);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    activeLayout->addWidget(plainLabel(QStringLiteral("Active"), activeRow), 1);
    activeSwitch = notification::toggle(QStringLiteral("editorActive"), activeRow);
    // Set before the connection below, so the starting value does not come back as a user's
    // change.
    activeSwitch->setChecked(active);
    activeLayout->addWidget(activeSwitch);
    column->addWidget(activeRow);
    QObject::connect(activeSwitch, &QAbstractButton::toggled, page, [this](bool on) { active = on; });
    column->addSpacing(16);

    saveButton = CustomButtons::primaryElevatedButton(AppTheme::current(),
                                                      edited ? QStringLiteral("Save changes") : QStringLiteral("Create template"),
                                                      [this] { (void)save(); }, false,
                                                      PrimaryElevatedButton::fullWidth, body);
    saveButton->setObjectName(QStringLiteral("editorSaveButton"));
    column->addWidget(saveButton);
    column->addSpacing(32);
    column->addStretch(1);
    scroll->setWidget(centre);
    outer->addWidget(scroll, 1);

    // Filled before the text signals are connected: otherwise each setText() would redraw the
    // preview from a half-filled form.
    if (edited) {
        name->setText(edited->name);
        titleKm->setText(edited->title.km);
        titleEn->setText(edited->title.en);
        messageKm->setPlainText(edited->message.km);
        messageEn->setPlainText(edited->message.en);
        deepLink->setText(edited->deepLink.value_or(QString()));
    }
    // textChanged rather than textEdited, because the destination menu changes the link from code
    // and that has to count as well.
    for (QLineEdit *field : {name, titleKm, titleEn, deepLink}) {
        QObject::connect(field, &QLineEdit::textChanged, page, [this] {
            updatePreview();
            if (attempted)
                validate();
        });
        // Return in a single-line field does the same as the save button. save() itself turns away
        // a second request while one is running.
        QObject::connect(field, &QLineEdit::returnPressed, page, [this] { (void)save(); });
    }
    for (QPlainTextEdit *field : {messageKm, messageEn})
        QObject::connect(field, &QPlainTextEdit::textChanged, page, [this] {
            updatePreview();
            if (attempted)
                validate();
        });
    // The first drawing of the state-dependent parts, for new and edited templates alike. It needs
    // the inputs, the add button and the preview card to exist already.
    rebuildImageTile();
    rebuildButtonCards();
    updatePreview();
}

// Gathers the whole preview content afresh from the inputs and the state, so callers need not say
// what changed. The title and message have no fallback: with English chosen and no English title,
// the preview gets an empty one.
void TemplateEditorPage::Private::updatePreview()
{
    NotificationPreviewContent c;
    c.category = category;
    c.appName = QStringLiteral("ZV Mall");
    c.title = previewKm ? titleKm->text() : titleEn->text();
    c.message = previewKm ? messageKm->toPlainText() : messageEn->toPlainText();
    c.imageUrl = imageUrl;
    for (const ActionButton &b : buttons) {
        // Khmer falls back to English, but not the other way round. A button with only "Shop now"
        // in English shows that in both previews; one with only Khmer text is left out of the
        // English preview, as the empty check below drops it.
        const QString label = previewKm && !b.text.km.isEmpty() ? b.text.km : b.text.en;
        if (!label.isEmpty())
            c.buttonLabels.append(label);
    }
    preview->setContent(c);
}

// Draws one of three states, tested in this order: uploading, a picture with a URL, or an empty
// box to tap. Uploading comes first so that a replaced picture cannot be shown or removed while
// the new one is on its way.
void TemplateEditorPage::Private::rebuildImageTile()
{
    clearLayout(imageTileLayout);
    if (uploading) {
        // No onTap is set on this box, so tapping the spinner does not open the picker.
        auto *box = new EditorImageBox(imageTile);
        auto *centre = new QVBoxLayout(box);
        centre->addWidget(new ArcSpinner(28, 3, 270, 900, box), 0, Qt::AlignCenter);
        imageTileLayout->addWidget(box);
        return;
    }
    if (imageUrl && !imageUrl->isEmpty()) {
        // Removing only clears the key and URL held by the form; nothing is sent until the
        // template is saved, and the payload then carries no image.
        imageTileLayout->addWidget(new EditorImageShown(*imageUrl, [this] {
            imageKey.reset();
            imageUrl.reset();
            // Later: the remove button is part of what is rebuilt.
            QMetaObject::invokeMethod(page, [this] {
                rebuildImageTile();
                updatePreview();
            }, Qt::QueuedConnection);
        }, imageTile));
        return;
    }
    auto *box = new EditorImageBox(imageTile);
    box->setCursor(Qt::PointingHandCursor);
    box->onTap = [this] { pickImage(); };
    auto *centre = new QVBoxLayout(box);
    centre->addStretch(1);
    auto *icon = plainLabel(box);
    // Drawn for the screen's pixel ratio, so the icon stays sharp on high-density displays.
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("add_photo"), QColor(0x9E, 0x9E, 0x9E), 32, page->devicePixelRatioF()));
    centre->addWidget(icon, 0, Qt::AlignCenter);
    centre->addSpacing(6);
    auto *hint = plainLabel(QStringLiteral("Add image (2:1)"), box);
    hint->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    centre->addWidget(hint, 0, Qt::AlignCenter);
    centre->addStretch(1);
    imageTileLayout->addWidget(box);
}

// Recreates all cards from `buttons`. It is called when the number of entries changes, not on
// typing, since replacing the fields would take the focus and cursor from the person typing.
void TemplateEditorPage::Private::rebuildButtonCards()
{
    clearLayout(buttonCardsLayout);
    // The old labels belonged to the cards just cleared; keeping the pointers would let validate()
    // write to labels that are gone.
    buttonProblems.clear();
    for (int i = 0; i < buttons.size(); ++i) {
        auto *card = new QFrame(buttonCards);
        card->setObjectName(QStringLiteral("editorButtonCard"));
        card->setStyleSheet(QStringLiteral("QFrame#editorButtonCard { background: #FAFAFA; border: 1px solid #EEEEEE; border-radius: 10px; }"));
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(12, 12, 12, 12);
        cardColumn->setSpacing(8);
        auto *head = new QHBoxLayout;
        auto *caption = plainLabel(QStringLiteral("Button %1").arg(i + 1), card);
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
        head->addWidget(caption, 1);
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("editorButtonRemove"));
        remove->setIcon(SvgIcon::icon(QStringLiteral("delete"), QColor(0xE5, 0x39, 0x35), 18));
        remove->setAutoRaise(true);
        head->addWidget(remove);
        cardColumn->addLayout(head);
        QWidget *box = nullptr;
        QLineEdit *km = notification::lineField(QStringLiteral("Text (ខ្មែរ)"), QStringLiteral("editorButtonKm"), card, &box);
        km->setText(buttons[i].text.km);
        cardColumn->addWidget(box);
        QLineEdit *en = notification::lineField(QStringLiteral("Text (English)"), QStringLiteral("editorButtonEn"), card, &box);
        en->setText(buttons[i].text.en);
        cardColumn->addWidget(box);
        QLineEdit *link = notification::lineField(QStringLiteral("Deep link (optional)"), QStringLiteral("editorButtonLink"), card, &box);
        link->setText(buttons[i].deepLink.value_or(QString()));
        cardColumn->addWidget(box);
        QLabel *problem = notification::fieldProblem(QStringLiteral("editorButtonLinkProblem"), card);
        cardColumn->addWidget(problem);
        buttonProblems.append(problem);
        // Each edit rebuilds the button from its id, texts and link only.
        const auto rebuilt = [this, i, km, en, link] {
            if (i >= buttons.size())
                return;
            ActionButton b;
            b.id = buttons[i].id;
            // The order is English first, then Khmer, the reverse of the order on screen. Swapping
            // them would compile and exchange the languages without notice.
            b.text = LocalizedText{en->text(), km->text()};
            // An empty field leaves the link unset instead of storing an empty string.
            if (!link->text().isEmpty())
                b.deepLink = link->text();
            buttons[i] = b;
            updatePreview();
            if (attempted)
                validate();
        };
        // textEdited is not emitted by setText(), so filling a card never writes back. The card is
        // the context, so these connections end with it.
        for (QLineEdit *field : {km, en, link})
            QObject::connect(field, &QLineEdit::textEdited, card, rebuilt);
        QObject::connect(remove, &QToolButton::clicked, page, [this, i] {
            // With a single button, a second click before the rebuild finds index 0 in an empty
            // list and stops here instead of removing past the end.
            if (i >= buttons.size())
                return;
            buttons.removeAt(i);
            // Queued because the clicked button sits inside a card that the rebuild clears.
            // Afterwards the captions are counted anew: with the first of two removed, the former
            // "Button 2" reads "Button 1".
            QMetaObject::invokeMethod(page, [this] {
                rebuildButtonCards();
                updatePreview();
            }, Qt::QueuedConnection);
        });
        buttonCardsLayout->addWidget(card);
    }
    // Shown for zero or one button and hidden at two, so the choice returns as soon as one is
    // removed.
    addButton->setVisible(buttons.size() < 2);
}

// Checks the form and shows or hides the problem under each checked field; true means it may be
// saved. Only the name and the Khmer title and message are required, and spaces alone do not
// count. English texts may stay empty.
bool TemplateEditorPage::Private::validate()
{
    const auto check = [](QLabel *problem, bool ok, const QString &text) {
        problem->setText(text);
        problem->setVisible(!ok);
        return ok;
    };
    bool ok = check(nameProblem, !name->text().trimmed().isEmpty(), QStringLiteral("Required"));
    // The check stands before `&& ok` on purpose, as && skips its right side once the left is
    // false. With the name and title both empty, both problems appear at once; the other way
    // round, only the first would.
    ok = check(titleProblem, !titleKm->text().trimmed().isEmpty(), QStringLiteral("Khmer is required")) && ok;
    ok = check(messageProblem, !messageKm->toPlainText().trimmed().isEmpty(), QStringLiteral("Khmer is required")) && ok;
    ok = check(deepLinkProblem, notification::isDeepLinkValid(deepLink->text()), notification::deepLinkProblemText()) && ok;
    // Bounded by both lists because they can differ briefly: after a removal `buttons` is already
    // shorter while the labels still await the queued rebuild.
    for (int i = 0; i < buttons.size() && i < buttonProblems.size(); ++i)
        ok = check(buttonProblems[i], notification::isDeepLinkValid(buttons[i].deepLink.value_or(QString())),
                   notification::deepLinkProblemText())
            && ok;
    return ok;
}

// Takes a copy of the form as it stands, without checking it; save() calls validate() first. The
// name, titles, messages and main link are trimmed here, so the inputs themselves keep what was
// typed.
TemplatePayload TemplateEditorPage::Private::payload() const
{
    TemplatePayload p;
    p.name = name->text().trimmed();
    p.category = category;
    // English comes first in LocalizedText, as in the button cards.
    p.title = LocalizedText{titleEn->text().trimmed(), titleKm->text().trimmed()};
    p.message = LocalizedText{messageEn->toPlainText().trimmed(), messageKm->toPlainText().trimmed()};
    p.image = imageKey;
    // A blank link is left unset, so the payload tells "no link" apart from a link with text.
    const QString link = deepLink->text().trimmed();
    if (!link.isEmpty())
        p.deepLink = link;
    p.actionButtons = buttons;
    p.isActive = active;
    return p;
}

// Opens the picker, unless an upload is running or no picker was supplied.
void TemplateEditorPage::Private::pickImage()
{
    if (uploading || !imagePicker)
        return;
    // The picker may answer after the page has been closed, so the callback holds a guarded
    // pointer and not `this`. No path means nothing was chosen, and the current picture stays.
    QPointer<TemplateEditorPage> self(page);
    imagePicker->pickImage(page, PickSource::gallery, 85, [self](std::optional<QString> path) {
        if (!self || !path)
            return;
        (void)self->m_d->upload(*path);
    });
}

// The path is taken by value because the coroutine goes on after the picker's callback has
// returned; a reference would then point at a string that is gone.
Job<> TemplateEditorPage::Private::upload(QString picked)
{
    // The cubit may be destroyed while the picture is being prepared. The upload is then skipped
    // with neither a result nor a failure, and the tile returns to what it showed before.
    QPointer<TemplateCubit> holder = cubit;
    uploading = true;
    rebuildImageTile();
    std::optional<UploadedImage> uploaded;
    std::optional<QString> failure;
    try {
        const PreparedPicture file = co_await preparePictureOffThread(picked, kAnnouncementPicture, uploadDir.path());
        if (holder)
            uploaded = co_await holder->uploadImage(file.path);
    } catch (const std::exception &e) {
        // Only the text is kept, so that a failure takes the same path below as a success and the
        // spinner is cleared either way.
        failure = editorUploadFailure(e);
    }
    uploading = false;
    // The key and URL are replaced only after a successful upload, so a failure leaves the earlier
    // picture in place.
    if (uploaded) {
        imageKey = uploaded->s3Key;
        imageUrl = uploaded->url;
    }
    rebuildImageTile();
    updatePreview();
    if (failure)
        SnackBar::show(page, *failure);
}

// Started from the save button and from Return in the main single-line fields. Its early exits
// leave the page open with the input untouched.
Job<> TemplateEditorPage::Private::save()
{
    // The loading check stops a second press from sending the same template twice.
    if (!cubit || cubit->state().formStatus == ViewStatus::loading)
        co_return;
    // Set before validating, so that after a refused save each text edit checks again and a
    // problem disappears once it is mended.
    attempted = true;
    if (!validate())
        co_return;
    QPointer<TemplateCubit> holder = cubit;
    // Taken before waiting, so what is sent stays as it was at the press even if someone types on
    // during the request.
    const TemplatePayload body = payload();
    const bool saved = edited ? co_await holder->update(edited->id, body) : co_await holder->create(body);
    if (!saved) {
        // The cubit may have gone during the wait, hence the check on `holder`; the general text
        // also serves when the cubit gives no error of its own.
        SnackBar::show(page, holder ? holder->state().formError.value_or(QStringLiteral("Save failed")) : QStringLiteral("Save failed"));
        co_return;
    }
    // Finds the navigator and the widget it holds for this page, which is what has to be removed.
    // With no navigator around it the page stays open. Removal comes last because nothing may use
    // the page after it.
    QWidget *holding = nullptr;
    if (Navigator *navigator = Navigator::holding(page, &holding); navigator && holding)
        navigator->removePage(holding);
}

} // namespace zv
