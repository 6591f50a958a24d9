/*
 * Checks that the shared widgets and pickers speak the interface language, both when opened and
 * when it changes while they are on screen. Two tests run through a table, with a window of its
 * own for each row, and the last one follows a single label and a render callback through one
 * change. Translator is a single instance shared by the tests, so those that switch it to Khmer
 * set it back to English for whatever runs next.
 */
#include "shared/bloc/refresh_bloc.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/date_picker.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/time_picker.h"
#include "support/language_switch.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QListWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zv {
namespace {

TEST(KitLanguage, EveryKitWidgetRetranslatesOnALanguageChange)
{
    const struct {
        const char *name;
        std::function<QWidget *(QWidget *)> build;
        testing::ShownText text;
    } cases[] = {
        {"empty view", [](QWidget *p) { return new EmptyView(std::nullopt, p); }, {"statusMessage", "common.no_data_available"}},
        {"error view", [](QWidget *p) { return new ErrorView(QStringLiteral("Offline"), [] {}, p); },
         {"errorViewRetry", "common.retry"}},
        {"search field", [](QWidget *p) { return new AppSearchTextField(p); }, {"appSearchInput", "shared_widgets.search_hint"}},
        {"app bar", [](QWidget *p) { return new CustomAppBar(QStringLiteral("Page"), p); },
         {"customAppBarBack", "shared_widgets.back"}},
        {"refresher", [](QWidget *p) {
             return new EasyRefresher(std::make_shared<EasyRefreshController>(), new QListWidget, p);
         }, {"refresherChip", "refresher.refresh"}},
    };
    for (const auto &c : cases) {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // The layout makes the window the widget's parent, so each widget is destroyed with its
        // window at the end of its round.
        column->addWidget(c.build(&window));
        window.resize(480, 640);
        window.show();
        const QStringList left = testing::textsLeftUntranslated(&window, &window, {c.text});
        EXPECT_TRUE(left.isEmpty()) << c.name << ": " << left.join(u'|').toStdString();
    }
}

// The toolkit has no Khmer for its own OK and Cancel: the console's pickers say them, and their
// month and day names, in the interface language.
TEST(KitLanguage, ThePickersButtonsAreInTheInterfaceLanguage)
{
    Translator::instance().load();
    Translator::instance().setLanguage(QStringLiteral("km"));
    // A fixed day keeps the tables the same on each run: the pickers offer 18 November to 18
    // December 2026.
    const QDate today(2026, 12, 18);
    const struct {
        const char *name;
        std::function<void(QWidget *)> open;
    } pickers[] = {
        {"date", [&](QWidget *p) { CalendarDatePicker().pick(p, today.addDays(-30), today, today, [](QDate) {}); }},
        {"range", [&](QWidget *p) {
             CalendarDateRangePicker(QStringLiteral("Range")).pick(p, today.addDays(-30), today, std::nullopt, [](DateRange) {});
         }},
        {"time", [](QWidget *p) { DialogTimePicker().pick(p, QTime(9, 30), [](QTime) {}); }},
    };
    for (const auto &picker : pickers) {
        QWidget window;
        // With the window in English and the translator in Khmer, a dialog that merely took over
        // its parent's locale would fail the check below.
        window.setLocale(QLocale(QLocale::English)); // made before the switch
        window.resize(640, 480);
        window.show();
        // The call returns with the dialog still open as a child of the window, so its buttons can
        // be read here.
        picker.open(&window);
        auto *buttons = window.findChild<QDialogButtonBox *>();
        ASSERT_TRUE(buttons) << picker.name;
        EXPECT_EQ(window.findChild<QDialog *>()->locale().language(), QLocale::Khmer) << picker.name << ": month and day names";
        EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("យល់ព្រម")) << picker.name;
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("បោះបង់")) << picker.name;
        // Closes the picker while its parent window still exists; the callbacks passed above
        // ignore their values.
        if (auto *dialog = window.findChild<QDialog *>())
            dialog->reject();
    }
    Translator::instance().setLanguage(QStringLiteral("en"));
}

TEST(KitLanguage, TextsFollowAtOnceAndARenderRunsOnceTheEventHasPassed)
{
    Translator::instance().load();
    QWidget window;
    auto *label = new QLabel(&window);
    // The function runs once right away, which fills the label before any change, and again when
    // the language changes.
    applyTexts(label, [label] { label->setText(t("common.retry")); });
    EXPECT_EQ(label->text(), QStringLiteral("Retry"));
    int renders = 0;
    // A render may replace children the event is still on its way to.
    onLanguageChange(&window, [&renders] { ++renders; });

    Translator::instance().setLanguage(QStringLiteral("km"));
    // Sent to the window alone: QWidget passes a language change on to its children, and so it
    // reaches the label.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&window, &change);
    // Both values are taken before the loop turns again, so they show the state just after the
    // event: the text has already changed, while the render is still to come.
    const QString shown = label->text();
    const int rendersDuringEvent = renders;
    testing::waitUntil([&renders] { return renders > 0; });
    Translator::instance().setLanguage(QStringLiteral("en"));

    // English is set again by now, so the Khmer text has to be asked for by its language.
    EXPECT_EQ(shown, Translator::instance().textIn(QStringLiteral("km"), QStringLiteral("common.retry")));
    EXPECT_NE(shown, QStringLiteral("Retry"));
    EXPECT_EQ(rendersDuringEvent, 0);
    EXPECT_EQ(renders, 1);
}

} // namespace
} // namespace zv
