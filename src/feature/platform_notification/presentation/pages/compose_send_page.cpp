/*
 * Builds the form for composing a notification and sends or schedules it through a SendCubit.
 * Input handlers write into one shared ComposeChoices record, and the preview, labels and requests
 * are worked out from that record, not from the widgets. Changes to the audience restart a delay
 * timer, which then asks the cubit for a new estimate; its state changes flow back into the
 * estimate label and the button's loading look. Sending runs as a coroutine: check the input, ask
 * for confirmation, send, then remove the page from its navigator. The cubits and the timer must
 * exist before the widgets are built.
 */
#include "feature/platform_notification/presentation/pages/compose_send_page.h"

#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/errors/error_message.h"
#include "core/utils/picture_preparation.h"
#include "feature/delivery_config/domain/entities/cambodia_provinces.h"
#include "shared/widgets/date_picker.h"
#include "shared/widgets/time_picker.h"
#include "feature/platform_notification/domain/repositories/platform_notification_repository.h"
#include "feature/platform_notification/presentation/cubit/send_cubit.h"
#include "feature/platform_notification/presentation/cubit/template_cubit.h"
#include "feature/platform_notification/presentation/pages/compose_send_rules.h"
#include "feature/platform_notification/presentation/widgets/notification_form_fields.h"
#include "feature/platform_notification/presentation/widgets/notification_look.h"
#include "feature/platform_notification/presentation/widgets/notification_preview_card.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/unsaved_input.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zv {

namespace {

// Default delay timer, used when the services supply none. It holds a single pending callback, so
// a restart replaces what was waiting instead of queueing behind it.
class ComposeQTimerEstimate final : public NotificationEstimateTimer {
public:
    ComposeQTimerEstimate()
    {
        m_timer.setSingleShot(true);
        // The timer is its own context object, so the connection ends with the timer and the
        // captured this is not used after destruction.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (m_fire)
                m_fire();
        });
    }
    void restart(int ms, std::function<void()> fire) override
    {
        // The new callback is stored before the timer starts. Starting a running QTimer begins the
        // wait again, so a burst of restarts ends in one call, made with the last callback.
        m_fire = std::move(fire);
        m_timer.start(ms);
    }
    void cancel() override
    {
        m_timer.stop();
        // Dropping the callback also frees whatever it captured, and an empty function is skipped
        // by the check in the timeout handler.
        m_fire = {};
    }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

// A titled group of chips that toggles values in and out of a list kept in the order chosen.
QWidget *composeChipGroup(const QString &title, const QString &name, const QStringList &values, QStringList *chosen,
                          std::function<void()> changed, QWidget *parent)
{
    // The returned box owns the chips and is the context of their connections. The chosen list is
    // held as a bare pointer, so it must outlive the box; callers pass lists inside
    // Private::choices, which live as long as the page's private data.
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(6);
    auto *caption = plainLabel(title, box);
    QFont f = caption->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    caption->setFont(f);
    column->addWidget(caption);
    auto *chips = new QWidget(box);
    auto *flow = new FlowLayout(chips, 6, 2);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &value : values) {
        QPushButton *c = notification::chip(value, chips);
        c->setObjectName(QStringLiteral("chip_") + value);
        // The starting state is set before toggled is connected, so restoring a choice neither
        // edits the list nor calls changed.
        c->setChecked(chosen->contains(value));
        // Checking appends at the end and unchecking removes the value. With A and B checked,
        // turning A off and on again leaves B, A. The contains test keeps a value from being
        // listed twice.
        QObject::connect(c, &QPushButton::toggled, box, [chosen, value, changed](bool on) {
            if (on && !chosen->contains(value))
                chosen->append(value);
            else if (!on)
                chosen->removeAll(value);
            changed();
        });
        flow->addWidget(c);
    }
    column->addWidget(chips);
    return box;
}

} // namespace

// State and widgets behind the page. The widgets and both cubits are owned through Qt parents,
// while the timer, the choices and the upload folder are owned here and go when the page's
// destructor has run.
struct ComposeSendPage::Private {
    ComposeSendPage *page;
    NotificationPageServices services;
    SendCubit *send;
    TemplateCubit *templates;
    // The single record of what the user has entered. Field and chip handlers keep pointers to its
    // members, so it must stay at one address; Private is heap allocated and never moved.
    ComposeChoices choices;
    std::unique_ptr<NotificationEstimateTimer> timer;
    // Receives the prepared pictures before upload. QTemporaryDir deletes the folder with its
    // contents when this struct is destroyed.
    QTemporaryDir uploadDir;
    // True from the start of upload() until it finishes; pickImage() returns early meanwhile, so
    // two uploads cannot race to set the image.
    bool uploading = false;
    // Set at the first show event, so that later shows do not request the estimate again.
    bool shown = false;
    // True while the confirmation dialog is open. It stops a second dialog, for example from
    // Return in a title field.
    bool confirming = false;

    // The widget pointers are null until build() has run, so the update methods below must not be
    // called earlier.
    NotificationPreviewCard *preview = nullptr;
    QComboBox *templatePicker = nullptr;
    QWidget *inlineBox = nullptr;
    QComboBox *category = nullptr;
    QLineEdit *titleKm = nullptr;
    QLineEdit *titleEn = nullptr;
    QPlainTextEdit *messageKm = nullptr;
    QPlainTextEdit *messageEn = nullptr;
    QLineEdit *deepLink = nullptr;
    // Shown only by confirmAndSend() when the link is refused, and hidden by edited() once the
    // link is valid, so the user is not warned halfway through typing.
    QLabel *deepLinkProblem = nullptr;
    QPushButton *imageButton = nullptr;
    QButtonGroup *targets = nullptr;
    QLabel *estimate = nullptr;
    QToolButton *filtersToggle = nullptr;
    QWidget *filtersBody = nullptr;
    QWidget *customerFilters = nullptr;
    QWidget *sellerFilters = nullptr;
    QLineEdit *minSpent = nullptr;
    QPushButton *buyersOnly = nullptr;
    QPushButton *neverOrdered = nullptr;
    QPushButton *sendNow = nullptr;
    QPushButton *scheduleSegment = nullptr;
    QPushButton *scheduleTime = nullptr;
    QAbstractButton *testSwitch = nullptr;
    QWidget *userIdsBox = nullptr;
    QPlainTextEdit *userIds = nullptr;
    PrimaryElevatedButton *sendButton = nullptr;

    // The page's time checks go through here, so a clock supplied in the services governs both the
    // schedule picker and the check before sending.
    QDateTime now() const { return services.now ? services.now() : QDateTime::currentDateTime(); }
    void build();
    QWidget *buildContent(QWidget *parent);
    QWidget *buildAudience(QWidget *parent);
    QWidget *buildDelivery(QWidget *parent);
    void syncTemplates();
    void edited();
    void refreshEstimate();
    void updateEstimate();
    void updateSchedule();
    void updateSendButton();
    void pickImage();
    void pickSchedule();
    Job<> upload(QString picked);
    Job<> confirmAndSend();

    // The page's coroutines end with the page.
    QObject *lifetimeOwner() const { return page; }
};

// The order matters. The cubits and the timer come first because build() ends by reading the send
// cubit's state. The signals are connected after build(), when the widgets their handlers touch
// exist, and before load(), so the first template states are not missed.
ComposeSendPage::ComposeSendPage(NotificationPageServices services, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Private>())
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("composeSendPage"));
    m_d->page = this;
    m_d->services = std::move(services);
    m_d->send = new SendCubit(m_d->services.repository, this);
    m_d->templates = new TemplateCubit(m_d->services.repository, this);
    m_d->timer = m_d->services.estimateTimer ? m_d->services.estimateTimer() : std::make_unique<ComposeQTimerEstimate>();
    m_d->build();
    connect(m_d->templates, &TemplateCubit::stateChanged, this, [this] { m_d->syncTemplates(); });
    // One signal serves both the estimate and the sending: the label is refreshed from the new
    // state, and the button shows its loading look just while the status is loading.
    connect(m_d->send, &SendCubit::stateChanged, this, [this] {
        m_d->updateEstimate();
        m_d->sendButton->setLoading(m_d->send->state().status == ViewStatus::loading);
    });
    (void)m_d->templates->load();
}

// The timer is cancelled first so that no delayed estimate request reaches a cubit that has been
// closed. The cubits are children of the page, so the QObject base deletes them later, after the
// private data is gone; they are only closed here.
ComposeSendPage::~ComposeSendPage()
{
    m_d->timer->cancel();
    m_d->send->close();
    m_d->templates->close();
}

// The page keeps ownership of the cubit, so the pointer is good only while the page lives.
SendCubit *ComposeSendPage::sendCubit() const
{
    return m_d->send;
}

TemplateCubit *ComposeSendPage::templateCubit() const
{
    return m_d->templates;
}

NotificationPreviewCard *ComposeSendPage::preview() const
{
    return m_d->preview;
}

// This is a live reference, not a snapshot: it changes as the user edits and ends with the page.
const ComposeChoices &ComposeSendPage::choices() const
{
    return m_d->choices;
}

void ComposeSendPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show asks for an estimate. Coming back after being hidden keeps the last one,
    // since edits made on the page restart the request themselves.
    if (m_d->shown)
        return;
    m_d->shown = true;
    m_d->refreshEstimate();
}

// Lays out the app bar over a scrolling form and then fills in the derived parts. The closing
// calls to edited() and updateSchedule() must stay last, because together they touch widgets from
// each section as well as the send button.
void ComposeSendPage::Private::build()
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new CustomAppBar(QStringLiteral("Send notification"), page));
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("composeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("composeBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    // Wide windows keep the form to a readable width.
    body->setMaximumWidth(760);
    // The scroll area stretches this wrapper to the viewport, and the row layout centres the
    // width-limited body inside it. Put straight into the scroll area, the body would sit at one
    // edge of a wide window.
    auto *centre = new QWidget(scroll);
    auto *centring = new QHBoxLayout(centre);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(body);

    column->addWidget(notification::heading(QStringLiteral("Preview"), 15, {}, body));
    column->addSpacing(10);
    preview = new NotificationPreviewCard(body);
    column->addWidget(preview);
    column->addSpacing(24);
    column->addWidget(buildContent(body));
    column->addSpacing(24);
    column->addWidget(buildAudience(body));
    column->addSpacing(24);
    column->addWidget(buildDelivery(body));
    column->addSpacing(24);
    sendButton = CustomButtons::primaryElevatedButton(AppTheme::current(), QStringLiteral("Send now"),
                                                      [this] { (void)confirmAndSend(); }, false,
                                                      PrimaryElevatedButton::fullWidth, body);
    sendButton->setObjectName(QStringLiteral("composeSendButton"));
    sendButton->setMinimumHeight(52);
    column->addWidget(sendButton);
    column->addSpacing(32);
    column->addStretch(1);
    scroll->setWidget(centre);
    outer->addWidget(scroll, 1);
    edited();
    updateSchedule();
}

// Builds the template picker and the inline fields. A template and inline text are alternatives:
// choices.chosen decides which applies, and the inline box is visible only while it is empty.
QWidget *ComposeSendPage::Private::buildContent(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(notification::heading(QStringLiteral("1 · Content"), 15, {}, box));
    column->addSpacing(10);
    auto *pickerCaption = plainLabel(QStringLiteral("Use a template (or compose below)"), box);
    pickerCaption->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    column->addWidget(pickerCaption);
    templatePicker = new QComboBox(box);
    templatePicker->setObjectName(QStringLiteral("composeTemplatePicker"));
    templatePicker->setMinimumHeight(36);
    templatePicker->addItem(QStringLiteral("— Compose inline —"), QString());
    column->addWidget(templatePicker);
    // Qt emits activated only for a user's pick, so syncTemplates() can refill the list without
    // running this handler.
    QObject::connect(templatePicker, &QComboBox::activated, page, [this](int index) {
        const QString id = templatePicker->itemData(index).toString();
        // The old choice is cleared before the search, so an id that is no longer in the cubit's
        // list falls back to inline composing instead of keeping the previous template.
        choices.chosen.reset();
        if (!id.isEmpty())
            for (const NotificationTemplate &t : templates->state().templates)
                if (t.id == id) {
                    choices.chosen = t;
                    break;
                }
        // Hiding the box does not clear it. The typed text stays in the fields and in choices, so
        // switching back to inline brings it back.
        inlineBox->setVisible(!choices.chosen);
        edited();
        refreshEstimate();
    });

    inlineBox = new QWidget(box);
    inlineBox->setObjectName(QStringLiteral("composeInline"));
    auto *inlineColumn = new QVBoxLayout(inlineBox);
    inlineColumn->setContentsMargins(0, 12, 0, 0);
    inlineColumn->setSpacing(10);
    category = new QComboBox(inlineBox);
    category->setObjectName(QStringLiteral("composeCategory"));
    category->setMinimumHeight(36);
    // The enum value travels as item data and is cast back when picked, so the mapping does not
    // depend on the row order.
    for (PlatformNotificationCategory c : notification::allCategories())
        category->addItem(notification::label(c), int(c));
    auto *categoryCaption = plainLabel(QStringLiteral("Category"), inlineBox);
    categoryCaption->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    auto *categoryBox = new QWidget(inlineBox);
    auto *categoryColumn = new QVBoxLayout(categoryBox);
    categoryColumn->setContentsMargins(0, 0, 0, 0);
    categoryColumn->setSpacing(4);
    categoryColumn->addWidget(categoryCaption);
    categoryColumn->addWidget(category);
    inlineColumn->addWidget(categoryBox);
    QObject::connect(category, &QComboBox::activated, page, [this](int index) {
        choices.category = PlatformNotificationCategory(category->itemData(index).toInt());
        edited();
    });
    // The field helpers return the editor and pass back, through this pointer, the box that holds
    // it. The box is what goes into the layout, and the variable is reused for each field.
    QWidget *fieldBox = nullptr;
    titleKm = notification::lineField(QStringLiteral("Title (ខ្មែរ) *"), QStringLiteral("composeTitleKm"), inlineBox, &fieldBox);
    inlineColumn->addWidget(fieldBox);
    titleEn = notification::lineField(QStringLiteral("Title (English)"), QStringLiteral("composeTitleEn"), inlineBox, &fieldBox);
    inlineColumn->addWidget(fieldBox);
    messageKm = notification::textField(QStringLiteral("Message (ខ្មែរ) *"), QStringLiteral("composeMessageKm"), 2, inlineBox, &fieldBox);
    inlineColumn->addWidget(fieldBox);
    messageEn = notification::textField(QStringLiteral("Message (English)"), QStringLiteral("composeMessageEn"), 2, inlineBox, &fieldBox);
    inlineColumn->addWidget(fieldBox);
    auto *linkRow = new QWidget(inlineBox);
    auto *linkLayout = new QHBoxLayout(linkRow);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    linkLayout->setSpacing(6);
    deepLink = notification::lineField(QStringLiteral("Deep link (optional)"), QStringLiteral("composeDeepLink"), linkRow, &fieldBox);
    linkLayout->addWidget(fieldBox, 1);
    // The menu only sets the text. The field's textChanged signal then updates choices and the
    // preview just as typing does.
    linkLayout->addWidget(notification::destinationMenu(linkRow, [this](const QString &d) { deepLink->setText(d); }), 0,
                          Qt::AlignBottom);
    inlineColumn->addWidget(linkRow);
    deepLinkProblem = notification::fieldProblem(QStringLiteral("composeDeepLinkProblem"), inlineBox);
    inlineColumn->addWidget(deepLinkProblem);
    imageButton = new QPushButton(QStringLiteral("Add image"), inlineBox);
    imageButton->setObjectName(QStringLiteral("composeImageButton"));
    imageButton->setIcon(SvgIcon::icon(QStringLiteral("picture"), QColor(0x61, 0x61, 0x61), 18));
    imageButton->setMinimumHeight(36);
    imageButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    inlineColumn->addWidget(imageButton);
    QObject::connect(imageButton, &QPushButton::clicked, page, [this] { pickImage(); });
    column->addWidget(inlineBox);

    // Ties a line field to a string in choices. It uses textChanged rather than textEdited so that
    // text set by code, such as a link from the destination menu, is stored too. The inner
    // handlers copy the target pointer, so they do not depend on this local lambda.
    auto bindLine = [this](QLineEdit *field, QString *target) {
        QObject::connect(field, &QLineEdit::textChanged, page, [this, target](const QString &text) {
            *target = text;
            edited();
        });
        QObject::connect(field, &QLineEdit::returnPressed, page, [this] { (void)confirmAndSend(); });
    };
    auto bindText = [this](QPlainTextEdit *field, QString *target) {
        // This signal carries no text, unlike the one of QLineEdit, so the field is captured and
        // read again.
        QObject::connect(field, &QPlainTextEdit::textChanged, page, [this, field, target] {
            *target = field->toPlainText();
            edited();
        });
    };
    bindLine(titleKm, &choices.titleKm);
    bindLine(titleEn, &choices.titleEn);
    bindText(messageKm, &choices.messageKm);
    bindText(messageEn, &choices.messageEn);
    bindLine(deepLink, &choices.deepLink);
    return box;
}

// Builds the target choice, the estimate and the filters. The filters start folded, and folding
// them changes only what is visible, not the values in choices.
QWidget *ComposeSendPage::Private::buildAudience(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(notification::heading(QStringLiteral("2 · Audience"), 15, {}, box));
    column->addSpacing(10);
    auto *segments = new QWidget(box);
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    targets = new QButtonGroup(box);
    targets->setExclusive(true);
    for (PlatformNotificationTarget t : notification::allTargets()) {
        QPushButton *s = notification::segment(notification::label(t), {}, segments);
        s->setObjectName(QStringLiteral("target_") + notification::wireName(t));
        s->setChecked(t == choices.target);
        // The button id is the enum value, which the click handler casts back to the target.
        targets->addButton(s, int(t));
        segmentRow->addWidget(s, 1);
    }
    column->addWidget(segments);
    // idClicked comes only from user clicks, so checking the starting target above does not set
    // off a request before the page is shown.
    QObject::connect(targets, &QButtonGroup::idClicked, page, [this](int id) {
        choices.target = PlatformNotificationTarget(id);
        // Each group is hidden only for the opposite target, so a target that is neither customer
        // nor seller shows both. Hiding a group leaves its values in choices.
        customerFilters->setVisible(choices.target != PlatformNotificationTarget::seller);
        sellerFilters->setVisible(choices.target != PlatformNotificationTarget::customer);
        edited();
        refreshEstimate();
    });
    column->addSpacing(12);
    auto *estimateBox = new QFrame(box);
    estimateBox->setObjectName(QStringLiteral("composeEstimateBox"));
    estimateBox->setStyleSheet(QStringLiteral("QFrame#composeEstimateBox { background: #FFF8E1; border: 1px solid #FFE082; border-radius: 12px; }"));
    auto *estimateRow = new QHBoxLayout(estimateBox);
    estimateRow->setContentsMargins(12, 10, 12, 10);
    estimateRow->setSpacing(10);
    auto *people = plainLabel(estimateBox);
    people->setPixmap(SvgIcon::pixmap(QStringLiteral("people"), QColor(0xFB, 0x8C, 0x00), 22, page->devicePixelRatioF()));
    estimateRow->addWidget(people);
    estimate = plainLabel(estimateBox);
    estimate->setObjectName(QStringLiteral("composeEstimate"));
    QFont bold = estimate->font();
    bold.setBold(true);
    estimate->setFont(bold);
    estimateRow->addWidget(estimate, 1);
    column->addWidget(estimateBox);
    column->addSpacing(12);

    filtersToggle = new QToolButton(box);
    filtersToggle->setObjectName(QStringLiteral("composeFiltersToggle"));
    filtersToggle->setText(QStringLiteral("Filters (optional)"));
    filtersToggle->setCheckable(true);
    filtersToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    filtersToggle->setArrowType(Qt::RightArrow);
    filtersToggle->setAutoRaise(true);
    column->addWidget(filtersToggle);
    filtersBody = new QWidget(box);
    filtersBody->setObjectName(QStringLiteral("composeFilters"));
    filtersBody->hide();
    auto *filtersColumn = new QVBoxLayout(filtersBody);
    filtersColumn->setContentsMargins(8, 0, 0, 0);
    filtersColumn->setSpacing(0);
    QObject::connect(filtersToggle, &QToolButton::toggled, page, [this](bool open) {
        filtersBody->setVisible(open);
        filtersToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });

    // Each chip group gets a copy of this callback. It captures the private data, which owns the
    // lists too.
    const auto chipsChanged = [this] { refreshEstimate(); };
    customerFilters = new QWidget(filtersBody);
    auto *customerColumn = new QVBoxLayout(customerFilters);
    customerColumn->setContentsMargins(0, 0, 0, 0);
    customerColumn->setSpacing(0);
    QStringList provinceNames;
    // The English name is both the chip's caption and the value stored in choices.provinces.
    for (const KhProvinceItem &p : khProvinces())
        provinceNames.append(p.nameEn);
    customerColumn->addWidget(composeChipGroup(QStringLiteral("Provinces"), QStringLiteral("composeProvinces"), provinceNames,
                                               &choices.provinces, chipsChanged, customerFilters));
    customerColumn->addWidget(composeChipGroup(QStringLiteral("Loyalty tiers"), QStringLiteral("composeTiers"),
                                               compose::loyaltyTiers(), &choices.loyaltyTiers, chipsChanged, customerFilters));
    customerColumn->addSpacing(10);
    QWidget *fieldBox = nullptr;
    minSpent = notification::lineField(QStringLiteral("Min. total spent ($)"), QStringLiteral("composeMinSpent"), customerFilters, &fieldBox);
    minSpent->setMaximumWidth(240);
    customerColumn->addWidget(fieldBox);
    QObject::connect(minSpent, &QLineEdit::textChanged, page, [this](const QString &text) {
        choices.minTotalSpent = text;
        edited();
    });
    customerColumn->addSpacing(8);
    auto *ordered = new QWidget(customerFilters);
    auto *orderedRow = new QHBoxLayout(ordered);
    orderedRow->setContentsMargins(0, 0, 0, 0);
    orderedRow->setSpacing(8);
    buyersOnly = notification::chip(QStringLiteral("Buyers only"), ordered);
    buyersOnly->setObjectName(QStringLiteral("composeBuyersOnly"));
    neverOrdered = notification::chip(QStringLiteral("Never ordered"), ordered);
    neverOrdered->setObjectName(QStringLiteral("composeNeverOrdered"));
    orderedRow->addWidget(buyersOnly);
    orderedRow->addWidget(neverOrdered);
    orderedRow->addStretch(1);
    customerColumn->addWidget(ordered);
    // Keeps two chips in step with one optional flag: true for buyers, false for never ordered,
    // empty for no filter. If Buyers only is on and Never ordered is clicked, the call is (false,
    // on), the flag becomes false and the first chip is cleared. Clicking Never ordered again
    // matches the flag and empties it.
    auto orderedChanged = [this](bool value, bool on) {
        if (on)
            choices.hasOrdered = value;
        else if (choices.hasOrdered == value)
            choices.hasOrdered.reset();
        // setChecked emits toggled when the state changes, so without the blockers clearing one
        // chip would call this function again from inside itself.
        const QSignalBlocker a(buyersOnly), b(neverOrdered);
        // An empty optional equals neither true nor false, so both chips end up unchecked when
        // there is no filter.
        buyersOnly->setChecked(choices.hasOrdered == true);
        neverOrdered->setChecked(choices.hasOrdered == false);
        refreshEstimate();
    };
    QObject::connect(buyersOnly, &QPushButton::toggled, page, [orderedChanged](bool on) { orderedChanged(true, on); });
    QObject::connect(neverOrdered, &QPushButton::toggled, page, [orderedChanged](bool on) { orderedChanged(false, on); });
    filtersColumn->addWidget(customerFilters);

    sellerFilters = new QWidget(filtersBody);
    auto *sellerColumn = new QVBoxLayout(sellerFilters);
    sellerColumn->setContentsMargins(0, 0, 0, 0);
    sellerColumn->addWidget(composeChipGroup(QStringLiteral("Store status"), QStringLiteral("composeStoreStatuses"),
                                             compose::storeStatuses(), &choices.storeStatuses, chipsChanged, sellerFilters));
    sellerFilters->hide();
    filtersColumn->addWidget(sellerFilters);
    column->addWidget(filtersBody);
    return box;
}

// Builds the choice between now and later, and the test mode row. The two segments are not in a
// button group; updateSchedule() sets their checks from choices.scheduleAt after each click,
// undoing the toggle Qt has already made.
QWidget *ComposeSendPage::Private::buildDelivery(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(notification::heading(QStringLiteral("3 · Delivery"), 15, {}, box));
    column->addSpacing(10);
    auto *segments = new QWidget(box);
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    sendNow = notification::segment(QStringLiteral("Send now"), QStringLiteral("flash_on"), segments);
    sendNow->setObjectName(QStringLiteral("composeSendNow"));
    scheduleSegment = notification::segment(QStringLiteral("Schedule"), QStringLiteral("schedule"), segments);
    scheduleSegment->setObjectName(QStringLiteral("composeSchedule"));
    segmentRow->addWidget(sendNow, 1);
    segmentRow->addWidget(scheduleSegment, 1);
    column->addWidget(segments);
    QObject::connect(sendNow, &QPushButton::clicked, page, [this] {
        // Clearing the time is what selects immediate sending; no separate flag exists for it.
        choices.scheduleAt.reset();
        updateSchedule();
    });
    QObject::connect(scheduleSegment, &QPushButton::clicked, page, [this] {
        updateSchedule(); // stays as it was until a time is picked
        pickSchedule();
    });
    scheduleTime = new QPushButton(box);
    scheduleTime->setObjectName(QStringLiteral("composeScheduleTime"));
    scheduleTime->setFlat(true);
    scheduleTime->setIcon(SvgIcon::icon(QStringLiteral("event"), QColor(0xFB, 0x8C, 0x00), 18));
    scheduleTime->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QObject::connect(scheduleTime, &QPushButton::clicked, page, [this] { pickSchedule(); });
    column->addSpacing(6);
    column->addWidget(scheduleTime);
    column->addSpacing(6);

    auto *testRow = new QWidget(box);
    auto *testLayout = new QHBoxLayout(testRow);
    testLayout->setContentsMargins(0, 6, 0, 6);
    auto *testTexts = new QWidget(testRow);
    auto *testColumn = new QVBoxLayout(testTexts);
    testColumn->setContentsMargins(0, 0, 0, 0);
    testColumn->setSpacing(2);
    auto *testTitle = plainLabel(QStringLiteral("Test mode"), testTexts);
    QFont f = testTitle->font();
    f.setWeight(QFont::DemiBold);
    testTitle->setFont(f);
    auto *testSubtitle = plainLabel(QStringLiteral("Send only to specific user IDs"), testTexts);
    testSubtitle->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    testColumn->addWidget(testTitle);
    testColumn->addWidget(testSubtitle);
    testLayout->addWidget(testTexts, 1);
    testSwitch = notification::toggle(QStringLiteral("composeTestMode"), testRow);
    testLayout->addWidget(testSwitch);
    column->addWidget(testRow);
    userIds = notification::textField(QStringLiteral("User IDs (comma-separated)"), QStringLiteral("composeUserIds"), 2, box, &userIdsBox);
    userIdsBox->hide();
    column->addWidget(userIdsBox);
    // Turning test mode off hides the id box but keeps its text, so turning it on again restores
    // the list.
    QObject::connect(testSwitch, &QAbstractButton::toggled, page, [this](bool on) {
        choices.testMode = on;
        userIdsBox->setVisible(on);
        edited();
        refreshEstimate();
    });
    QObject::connect(userIds, &QPlainTextEdit::textChanged, page, [this] {
        choices.userIds = userIds->toPlainText();
        edited();
    });
    return box;
}

// Refills the picker from the template cubit on each of its state changes. Rows are listed only on
// success, and the inline entry is always put back first, at row 0.
void ComposeSendPage::Private::syncTemplates()
{
    const QSignalBlocker blocker(templatePicker);
    templatePicker->clear();
    templatePicker->addItem(QStringLiteral("— Compose inline —"), QString());
    const TemplateState &state = templates->state();
    if (state.status == ViewStatus::success)
        for (const NotificationTemplate &t : state.templates)
            templatePicker->addItem(t.name, t.id);
    // The choice is found again by id, because its row may have moved when the list was rebuilt.
    const int index = choices.chosen ? templatePicker->findData(choices.chosen->id) : 0;
    templatePicker->setCurrentIndex(std::max(index, 0));
}

// Common step after an edit: redraws what is derived from choices, without any request. Handlers
// that also need a new estimate call refreshEstimate() themselves.
void ComposeSendPage::Private::edited()
{
    preview->setContent(compose::preview(choices));
    updateEstimate();
    updateSendButton();
    if (deepLinkProblem->isVisible() && notification::isDeepLinkValid(choices.deepLink))
        deepLinkProblem->hide();
}

// Restarts the wait before an estimate is requested, so several quick clicks within the delay lead
// to one request. The request is built when the timer fires, not here, and so reflects the choices
// at that moment.
void ComposeSendPage::Private::refreshEstimate()
{
    // The timer may come from the services, so the callback checks that the page still exists
    // before using it.
    QPointer<ComposeSendPage> self(page);
    timer->restart(estimateDelayMs, [self] {
        if (!self)
            return;
        (void)self->m_d->send->previewAudience(compose::request(self->m_d->choices));
    });
}

void ComposeSendPage::Private::updateEstimate()
{
    const QString text = compose::estimateText(choices, send->state());
    if (estimate->text() != text)
        estimate->setText(text);
}

// Draws the delivery section from choices.scheduleAt alone. Code that changes the time must call
// this afterwards, or the segments, the time button and the send label fall out of step.
void ComposeSendPage::Private::updateSchedule()
{
    const bool scheduled = choices.scheduleAt.has_value();
    sendNow->setChecked(!scheduled);
    scheduleSegment->setChecked(scheduled);
    scheduleTime->setVisible(scheduled);
    if (scheduled)
        scheduleTime->setText(notification::shortDateTime(*choices.scheduleAt));
    updateSendButton();
}

void ComposeSendPage::Private::updateSendButton()
{
    const QString label = compose::sendLabel(choices);
    if (sendButton->text() != label)
        sendButton->setText(label);
}

// Does nothing while an upload runs or when no picker was supplied. The answer may come after the
// page has closed, hence the guarded pointer, and an empty path means that no picture was picked.
void ComposeSendPage::Private::pickImage()
{
    if (uploading || !services.imagePicker)
        return;
    QPointer<ComposeSendPage> self(page);
    services.imagePicker->pickImage(page, PickSource::gallery, 85, [self](std::optional<QString> path) {
        if (!self || !path)
            return;
        (void)self->m_d->upload(*path);
    });
}

// Prepares the picked picture, uploads it and stores its key and address in choices. The path is
// taken by value because the coroutine suspends and a reference to the caller's string could
// dangle.
Job<> ComposeSendPage::Private::upload(QString picked)
{
    // The flag and the disabled button are set before the first co_await, so no second pick can
    // slip in while this is suspended.
    uploading = true;
    imageButton->setEnabled(false);
    imageButton->setText(QStringLiteral("Uploading…"));
    SendCubit *holder = send;
    // Both results start empty and act as step markers: a failed preparation leaves file empty and
    // skips the upload, and a failed upload leaves uploaded empty, so an image added earlier stays
    // in choices.
    std::optional<UploadedImage> uploaded;
    std::optional<PreparedPicture> file;
    try {
        // An announcement's picture, at the picker's quality.
        file = co_await preparePictureOffThread(picked, PictureRules{1600, 85}, uploadDir.path());
    } catch (const std::exception &e) {
        SnackBar::show(page, errorMessage(e));
    }
    try {
        if (file)
            uploaded = co_await holder->uploadImage(file->path);
    } catch (const std::exception &) {
        // A failed upload only stops the spinner.
    }
    // Reached after success and failure alike, since both steps catch standard exceptions;
    // otherwise the button would stay disabled.
    uploading = false;
    if (uploaded) {
        choices.imageKey = uploaded->s3Key;
        choices.imageUrl = uploaded->url;
    }
    imageButton->setEnabled(true);
    // The caption follows the stored key, not this attempt, so a failed replacement still reads as
    // replaceable.
    imageButton->setText(choices.imageKey ? QStringLiteral("Replace image") : QStringLiteral("Add image"));
    edited();
}

// Asks for a day and then a time. choices.scheduleAt is written only in the last callback, so
// stopping after the day leaves the earlier schedule as it was.
void ComposeSendPage::Private::pickSchedule()
{
    if (!services.datePicker || !services.timePicker)
        return;
    const QDateTime current = now();
    // Suggests the time already set, or one hour from now. At 23:30 that gives 00:30, so the day
    // picker opens on tomorrow.
    const QDateTime suggested = choices.scheduleAt.value_or(current.addSecs(3600));
    const QDate first = current.date();
    const QDate last = current.addDays(365).date();
    // The suggestion must lie in the offered range of today to 365 days ahead. A schedule left at
    // yesterday is moved up to today.
    const QDate initial = std::clamp(suggested.date(), first, last);
    QPointer<ComposeSendPage> self(page);
    services.datePicker->pick(page, first, initial, last, [self](QDate day) {
        if (!self)
            return;
        Private *d = self->m_d.get();
        // The clock is read again because time may have passed while the day was being picked.
        const QTime at = d->choices.scheduleAt.value_or(d->now().addSecs(3600)).time();
        d->services.timePicker->pick(self, at, [self, day](QTime time) {
            if (!self)
                return;
            // Seconds are dropped, so 14:05:42 becomes 14:05:00. Picking today with an hour
            // already past is accepted here and refused by confirmAndSend().
            self->m_d->choices.scheduleAt = QDateTime(day, QTime(time.hour(), time.minute(), 0));
            self->m_d->updateSchedule();
        });
    });
}

// Runs the whole sending sequence, from the send button or from Return in a line field. Each early
// return leaves the page and its input in place. After a co_await it uses the page without a
// guarded pointer, relying on lifetimeOwner() to end the coroutine with the page.
Job<> ComposeSendPage::Private::confirmAndSend()
{
    // The two conditions cover different stages: the flag while the dialog is open, the loading
    // status while a request is running.
    if (confirming || send->state().status == ViewStatus::loading)
        co_return;
    if (!compose::isContentValid(choices)) {
        SnackBar::show(page, QStringLiteral("Add content, and user IDs if test mode is on."));
        co_return;
    }
    // The link field belongs to inline composing, so it is not checked when a template is chosen;
    // its box is hidden then and the message could not be seen.
    if (!choices.chosen && !notification::isDeepLinkValid(choices.deepLink)) {
        deepLinkProblem->setText(notification::deepLinkProblemText());
        deepLinkProblem->show();
        co_return;
    }
    // A time equal to now is refused as well. The time is checked here, not only when picked,
    // because a valid choice can expire while the form stays open.
    if (choices.scheduleAt && *choices.scheduleAt <= now()) {
        SnackBar::show(page, QStringLiteral("Pick a time in the future"));
        co_return;
    }
    // Copied so that the dialog text is built from the estimate known at this point; it may be
    // empty if none has arrived.
    const std::optional<AudienceEstimate> noted = send->state().estimate;
    const bool scheduled = choices.scheduleAt.has_value();

    auto *dialog = new QDialog(page);
    dialog->setObjectName(QStringLiteral("composeConfirmDialog"));
    // The dialog deletes itself once closed, so neither it nor its buttons may be used after the
    // co_await below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(compose::confirmTitle(choices));
    auto *dialogColumn = new QVBoxLayout(dialog);
    dialogColumn->setContentsMargins(24, 20, 24, 16);
    dialogColumn->setSpacing(12);
    auto *title = notification::heading(compose::confirmTitle(choices), 17, {}, dialog);
    title->setObjectName(QStringLiteral("confirmTitle"));
    dialogColumn->addWidget(title);
    auto *text = plainLabel(compose::confirmText(choices, noted), dialog);
    text->setObjectName(QStringLiteral("confirmText"));
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    dialogColumn->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    auto *accept = new QPushButton(scheduled ? QStringLiteral("Schedule") : QStringLiteral("Send"), dialog);
    accept->setObjectName(QStringLiteral("confirmAccept"));
    accept->setDefault(true);
    accept->setStyleSheet(QStringLiteral("QPushButton { background: #FFB300; color: #000000; border-radius: 6px; padding: 6px 16px; font-weight: 600; }"));
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    dialogColumn->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);
    confirming = true;
    const int answer = co_await openDialog(dialog);
    // Cleared before the answer is looked at, so that cancelling leaves the form ready to send
    // again.
    confirming = false;
    if (answer != QDialog::Accepted)
        co_return;

    SendCubit *holder = send;
    const std::optional<PlatformNotification> created = co_await holder->send(compose::request(choices));
    // An empty result means failure. The cubit's error text is shown if there is one, and the page
    // stays open so the user can try again.
    if (!created) {
        SnackBar::show(page, send->state().error.value_or(QStringLiteral("Send failed")));
        co_return;
    }
    const QString done = scheduled ? QStringLiteral("Notification scheduled")
                                   : QStringLiteral("Notification sent (%1)").arg(notification::label(created->status));
    // The window is fetched before the page is removed, and the message is shown on it, because a
    // message tied to the page could vanish with it.
    QWidget *window = page->window();
    QWidget *holding = nullptr;
    Navigator *navigator = Navigator::holding(page, &holding);
    // Without a navigator around the page nothing is removed, and only the message appears. After
    // this call the code uses just the locals window and done, not the page.
    if (navigator && holding)
        navigator->removePage(holding, true);
    SnackBar::show(window, done);
}

} // namespace zv
