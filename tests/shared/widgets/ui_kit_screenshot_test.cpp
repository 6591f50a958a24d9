/*
 * Puts the themed controls together on a sample page, adds toasts and then the loader, and saves a
 * screenshot of each stage, followed by one of a narrow window with its own toasts. The small
 * helpers read the current theme while they build, so the fixture applies the theme before a page
 * is made. Before each picture the test waits until the toasts stand or the icon animation is
 * idle, which keeps half-finished movement out of the images. The fixture restores the
 * application's look afterwards, because style, sheet, palette and font are shared by the whole
 * process.
 */
#include "core/theme/app_theme.h"
#include "shared/widgets/animated_app_icon.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_loader.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/svg_icon.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;
using zv::testing::saveScreenshot;
using zv::testing::waitUntil;

namespace {

// Passed to every toast, so that the first ones are still up when the last has settled and the
// picture is taken.
constexpr int kUiKitScreenshotLong = 60000;

// Takes font and colour from the theme at the time of the call, so a later theme change doesn't
// reach the label. It has no parent yet; the layout it is added to gives it one.
QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    const TextStyle style = AppTheme::current().text(TextRole::titleMedium);
    label->setFont(style.font());
    label->setStyleSheet(QStringLiteral("color: %1;").arg(style.color.name()));
    return label;
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    // Without wrapping, a long sentence would set the label's minimum width and push its card
    // wider.
    label->setWordWrap(true);
    const TextStyle style = AppTheme::current().text(TextRole::bodyMedium);
    label->setFont(style.font());
    label->setStyleSheet(QStringLiteral("color: %1;").arg(style.color.name()));
    return label;
}

QFrame *card()
{
    auto *frame = new QFrame;
    // Style sheet selectors on a dynamic property are evaluated when the widget is polished, so
    // the property is set before the frame is shown. Changing it later would need a repolish. The
    // same goes for "variant", "chip", "role" and "snackBar" below.
    frame->setProperty("card", true);
    return frame;
}

QToolButton *barAction(const QString &icon, const QString &tip)
{
    auto *button = new QToolButton;
    button->setIcon(SvgIcon::icon(icon, Qt::white, 22));
    // Matches the size the icon is requested in; otherwise the button would use the style's
    // default icon size.
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    return button;
}

// A sample page of the kit: the bar, the search strip, a form card and a card of the
// selection controls, the way a feature page puts them together.
std::unique_ptr<QWidget> buildSamplePage()
{
    // The unique_ptr owns the whole tree: widgets are created without a parent and get one when
    // their layout is attached to a widget under the page.
    auto page = std::make_unique<QWidget>();
    page->setObjectName(QStringLiteral("uiKitSample"));
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new CustomAppBar(QStringLiteral("Warehouses"));
    bar->setActions({barAction(QStringLiteral("scan"), QStringLiteral("Scan")),
                     barAction(QStringLiteral("add"), QStringLiteral("Add"))});
    auto *tabs = new QTabBar;
    tabs->setDrawBase(false);
    // Tabs keep their natural width, and the stretch after them in the row holds them to the left.
    tabs->setExpanding(false);
    for (const char *tab : {"All", "Active", "Archived"})
        tabs->addTab(QString::fromLatin1(tab));
    auto *tabRow = new QWidget;
    auto *tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(16, 0, 16, 0);
    tabLayout->addWidget(tabs);
    tabLayout->addStretch(1);
    bar->setBottom(tabRow);
    column->addWidget(bar);

    auto *search = new AppSearchTextField;
    search->setHintText(QStringLiteral("Search warehouses by name or code"));
    auto *scan = new QToolButton;
    scan->setIcon(SvgIcon::icon(QStringLiteral("scan"), QColor(0x9E, 0x9E, 0x9E), 20));
    scan->setIconSize(QSize(20, 20));
    search->setTrailingAction(scan);
    search->setText(QStringLiteral("Phnom Penh"));
    column->addWidget(search);

    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(24);
    // Stretch 1 gives the body all the spare height, while the bar and the search strip above keep
    // their own.
    column->addWidget(body, 1);

    // The form card.
    auto *form = card();
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(24, 22, 24, 24);
    formLayout->setSpacing(14);
    formLayout->addWidget(heading(QStringLiteral("New warehouse")));
    formLayout->addWidget(caption(QStringLiteral("ឃ្លាំងទំនិញថ្មី · Stock kept here can be sold at every terminal.")));
    auto *name = new CustomTextField(QStringLiteral("Warehouse name"));
    name->setText(QStringLiteral("Central Market Store"));
    formLayout->addWidget(name);
    auto *code = new CustomTextField(QStringLiteral("Code"));
    code->setHint(QStringLiteral("e.g. PP-01"));
    // The validator returns the error text, or nullopt when the value is fine.
    code->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return QStringLiteral("A code is required");
        return std::nullopt;
    });
    // No text was set, and the hint doesn't count as text, so this run takes the error branch and
    // the message is "A code is required".
    code->validate();
    formLayout->addWidget(code);
    auto *description = new CustomTextField(QStringLiteral("Description"), 3);
    description->setText(QStringLiteral("Ground floor, row B.\nOpen 7:00 – 20:00."));
    formLayout->addWidget(description);
    auto *formButtons = new QHBoxLayout;
    formButtons->setSpacing(12);
    formButtons->addWidget(CustomButtons::primaryElevatedButton(AppTheme::current(), QStringLiteral("Save"), [] {}));
    formButtons->addWidget(
        CustomButtons::primaryElevatedButton(AppTheme::current(), QStringLiteral("Saving"), [] {}, true));
    formButtons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    formButtons->addWidget(cancel);
    formLayout->addLayout(formButtons);
    // Takes up the spare height, so the fields stay together at the top when the other card is
    // taller.
    formLayout->addStretch(1);
    grid->addWidget(form, 0, 0);

    // The card of buttons and selection controls.
    auto *controls = card();
    auto *controlsLayout = new QVBoxLayout(controls);
    controlsLayout->setContentsMargins(24, 22, 24, 24);
    controlsLayout->setSpacing(14);
    auto *titleRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(heading(QStringLiteral("Buttons and filters")));
    titles->addWidget(caption(QStringLiteral("Every page takes its colours from the amber theme.")));
    titleRow->addLayout(titles, 1);
    auto *icon = new AnimatedAppIcon(72, AppIconAnimationPhase::entrance, false);
    // The test finds the icon by this name to wait for its entrance to end; rename both together.
    icon->setObjectName(QStringLiteral("sampleIcon"));
    titleRow->addWidget(icon);
    controlsLayout->addLayout(titleRow);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *elevated = new QPushButton(QStringLiteral("Elevated"));
    auto *filled = new QPushButton(QStringLiteral("Filled"));
    filled->setProperty("variant", QStringLiteral("filled"));
    auto *outlined = new QPushButton(QStringLiteral("Outlined"));
    outlined->setProperty("variant", QStringLiteral("outlined"));
    auto *text = new QPushButton(QStringLiteral("Text"));
    text->setProperty("variant", QStringLiteral("text"));
    auto *disabled = new QPushButton(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    for (QPushButton *b : {elevated, filled, outlined, text, disabled})
        buttons->addWidget(b);
    buttons->addStretch(1);
    controlsLayout->addLayout(buttons);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // The last label is Khmer, so the strings are read as UTF-8; fromLatin1, which is enough for
    // the tabs above, would garble it.
    for (const auto &[label, on] : {std::pair{"All", false}, std::pair{"Paid", true}, std::pair{"Pending", false},
                                    std::pair{"Cancelled", false}, std::pair{"ទាំងអស់", false}}) {
        auto *chip = new QPushButton(QString::fromUtf8(label));
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        // Each chip toggles on its own, as no button group ties them together. Only "Paid" starts
        // checked.
        chip->setChecked(on);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    controlsLayout->addLayout(chips);

    auto *choices = new QGridLayout;
    choices->setHorizontalSpacing(24);
    auto *print = new QCheckBox(QStringLiteral("Print receipt"));
    print->setChecked(true);
    auto *drawer = new QCheckBox(QStringLiteral("Open cash drawer"));
    auto *cash = new QRadioButton(QStringLiteral("Cash"));
    // Radio buttons with the same parent are exclusive by default. Both end up as children of the
    // controls card, so choosing KHQR would clear this one.
    cash->setChecked(true);
    auto *khqr = new QRadioButton(QStringLiteral("KHQR"));
    choices->addWidget(print, 0, 0);
    choices->addWidget(drawer, 1, 0);
    choices->addWidget(cash, 0, 1);
    choices->addWidget(khqr, 1, 1);
    auto *currency = new QComboBox;
    currency->addItems({QStringLiteral("US dollar (USD)"), QStringLiteral("Riel (KHR)")});
    // Starts in row 0 and spans two rows, which centres the drop-down beside both lines of
    // choices.
    choices->addWidget(currency, 0, 2, 2, 1, Qt::AlignVCenter);
    choices->setColumnStretch(2, 1);
    controlsLayout->addLayout(choices);

    auto *progress = new QProgressBar;
    progress->setTextVisible(false);
    progress->setValue(64);
    controlsLayout->addWidget(progress);

    // A plain frame stands in for a dialog, so its look can be captured inside the page without
    // opening a second window.
    auto *dialog = new QFrame;
    dialog->setObjectName(QStringLiteral("dialogSample"));
    // The selector names the object because QLabel is itself a QFrame: a bare QFrame rule would
    // give the labels inside the same background and rounded corners.
    dialog->setStyleSheet(QStringLiteral("QFrame#dialogSample { background: %1; border-radius: 24px; }")
                              .arg(AppTheme::current().dialog().background.name()));
    auto *dialogLayout = new QVBoxLayout(dialog);
    dialogLayout->setContentsMargins(24, 20, 24, 16);
    auto *dialogTitle = new QLabel(QStringLiteral("Close this shift?"));
    dialogTitle->setProperty("role", QStringLiteral("dialogTitle"));
    auto *dialogText = new QLabel(QStringLiteral("Cash counted: $412.00. The Z report prints on the receipt printer."));
    dialogText->setProperty("role", QStringLiteral("dialogContent"));
    dialogText->setWordWrap(true);
    dialogLayout->addWidget(dialogTitle);
    dialogLayout->addWidget(dialogText);
    auto *dialogButtons = new QHBoxLayout;
    dialogButtons->addStretch(1);
    auto *keep = new QPushButton(QStringLiteral("Keep open"));
    keep->setProperty("variant", QStringLiteral("text"));
    dialogButtons->addWidget(keep);
    auto *closeShift = new QPushButton(QStringLiteral("Close shift"));
    closeShift->setProperty("variant", QStringLiteral("filled"));
    dialogButtons->addWidget(closeShift);
    dialogLayout->addLayout(dialogButtons);
    controlsLayout->addWidget(dialog);

    auto *snack = new QFrame;
    snack->setProperty("snackBar", true);
    auto *snackLayout = new QHBoxLayout(snack);
    snackLayout->setContentsMargins(16, 8, 8, 8);
    snackLayout->addWidget(new QLabel(QStringLiteral("Draft sale parked")), 1);
    snackLayout->addWidget(new QPushButton(QStringLiteral("Undo")));
    controlsLayout->addWidget(snack);
    controlsLayout->addStretch(1);
    grid->addWidget(controls, 0, 1);
    // Equal stretch splits the width evenly where the cards' minimum widths allow it. At 1280
    // wide, the margins take 48 and the gap 24, leaving 1208, or 604 for each card.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

class UiKitScreenshotTest : public ::testing::Test {
protected:
    // Everything that TearDown puts back has to be read before the theme is applied.
    void SetUp() override
    {
        m_sheet = qApp->styleSheet();
        m_palette = QApplication::palette();
        m_font = QApplication::font();
        m_style = QApplication::style()->name();
        AppTheme::apply(*qApp, AppTheme::light());
    }

    void TearDown() override
    {
        // A failed ASSERT leaves the test early, possibly with the loader still up, and the loader
        // is one shared instance that would carry over into the next test. The loop ends only if
        // repeated dismiss calls bring isLoading to false.
        while (CustomLoader::instance().isLoading())
            CustomLoader::dismiss();
        qApp->setStyleSheet(m_sheet);
        QApplication::setStyle(QStyleFactory::create(m_style));
        // The palette is set after the style, because switching styles can reset the application
        // palette.
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }

    // True once each toast on the anchor's overlay has reached the "standing" phase. It is also
    // true for an empty list, so the test checks the number of toasts separately.
    static bool allStanding(QWidget *anchor)
    {
        const QList<QWidget *> toasts = AppMessageOverlay::of(anchor)->toasts();
        return std::all_of(toasts.begin(), toasts.end(),
                           [](QWidget *t) { return t->property("phase").toString() == u"standing"; });
    }

    QString m_sheet;
    QPalette m_palette;
    QFont m_font;
    QString m_style;
};

TEST_F(UiKitScreenshotTest, TheThemedControlsToastsAndLoaderComeTogetherOnOnePage)
{
    std::unique_ptr<QWidget> page = buildSamplePage();
    page->resize(1280, 800);
    page->show();
    // Parks the pointer at a known spot near the bottom edge, so that hover effects don't depend
    // on where it happened to be.
    QTest::mouseMove(page.get(), QPoint(640, 780));
    QWidget *anchor = page.get();

    AppMessage::show(anchor, QStringLiteral("Central Market Store is ready for stock."), QStringLiteral("Warehouse saved"),
                     AppMessageType::success, {}, kUiKitScreenshotLong);
    AppMessage::show(anchor, QStringLiteral("Receipt printer 192.0.2.10 did not answer."), QStringLiteral("Printing failed"),
                     AppMessageType::error, QStringLiteral("Retry"), kUiKitScreenshotLong, [] {});
    AppMessage::show(anchor, QStringLiteral("2 items, $18.50 · Pickup"), QStringLiteral("New order #1042"),
                     AppMessageType::info, QStringLiteral("View"), kUiKitScreenshotLong, [] {});
    ASSERT_EQ(AppMessageOverlay::of(anchor)->toasts().size(), 3);
    ASSERT_TRUE(waitUntil([&] { return allStanding(anchor); }));
    auto *icon = page->findChild<AnimatedAppIcon *>(QStringLiteral("sampleIcon"));
    // The icon was created in its entrance phase; idle means that animation is over.
    ASSERT_TRUE(waitUntil([&] { return icon->phase() == AppIconAnimationPhase::idle; }));
    saveScreenshot(page.get(), QStringLiteral("ui_kit_controls"));

    CustomLoader::install(anchor);
    CustomLoader::show(QStringLiteral("Printing 3 orders…"));
    auto *loaderIcon = CustomLoader::instance().overlay()->findChild<AnimatedAppIcon *>();
    ASSERT_NE(loaderIcon, nullptr);
    ASSERT_TRUE(waitUntil([&] { return loaderIcon->phase() == AppIconAnimationPhase::idle; }));
    // The overlay has to cover the window exactly, from its top left corner to its full size.
    EXPECT_EQ(CustomLoader::instance().overlay()->geometry(), anchor->rect());
    saveScreenshot(page.get(), QStringLiteral("ui_kit_loader"));
    // Taken down before the narrow window is built, so that the loader has no part in the last
    // picture.
    CustomLoader::dismiss();

    std::unique_ptr<QWidget> phone = std::make_unique<QWidget>();
    phone->setAutoFillBackground(true);
    auto *phoneColumn = new QVBoxLayout(phone.get());
    phoneColumn->setContentsMargins(0, 0, 0, 0);
    phoneColumn->setSpacing(0);
    phoneColumn->addWidget(new CustomAppBar(QStringLiteral("Stock")));
    phoneColumn->addWidget(new AppSearchTextField);
    auto *phoneBody = new QVBoxLayout;
    phoneBody->setContentsMargins(16, 16, 16, 16);
    phoneBody->addWidget(caption(QStringLiteral("On narrow windows toasts rise from the bottom and span the width.")));
    phoneBody->addStretch(1);
    phoneColumn->addLayout(phoneBody, 1);
    phone->resize(480, 800);
    phone->show();
    // The waits and lookups below now go to the phone window, whose overlay has its own toasts:
    // two here, not five.
    anchor = phone.get();
    AppMessage::show(anchor, QStringLiteral("Product photo uploaded."), {}, AppMessageType::success, {}, kUiKitScreenshotLong);
    AppMessage::show(anchor, QStringLiteral("Stock for 3 variants is running low."), {}, AppMessageType::warning, {},
                     kUiKitScreenshotLong);
    ASSERT_TRUE(waitUntil([&] { return allStanding(anchor); }));
    const QList<QWidget *> narrow = AppMessageOverlay::of(anchor)->toasts();
    ASSERT_EQ(narrow.size(), 2);
    // The toast spans the width less 32 pixels in all: 448 of 480.
    EXPECT_EQ(narrow.last()->width(), 480 - 32);
    saveScreenshot(phone.get(), QStringLiteral("ui_kit_narrow"));
}

} // namespace
