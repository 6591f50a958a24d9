/*
 * Shows the real config page, colour sheet and update prompts over a fake repository and takes a
 * picture of each at a desktop and a phone size. For each size it loads the customer target,
 * switches to the seller, opens the colour sheet, then shows the optional and the forced prompt on
 * top of the same page. Every step waits for the widget to be ready before the picture, and each
 * popup is closed before the next one opens.
 */
#include "core/storage/box_store.h"
#include "feature/app_config/presentation/cubit/app_config_cubit.h"
#include "feature/app_config/presentation/pages/app_config_page.h"
#include "feature/app_config/presentation/widgets/app_config_form.h"
#include "feature/app_config/presentation/widgets/color_picker.h"
#include "feature/app_config/presentation/widgets/update_prompt_dialog.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include "../../app_config_fakes_test.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QPointer>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Saves the pictures of the page, the colour sheet and both prompts when ZV_SCREENSHOT_DIR
// is set; otherwise it only checks that each of them can be shown at both sizes.
TEST(AppConfigScreenshots, PageSheetAndPromptsAtDesktopAndPhoneSizes)
{
    auto repo = std::make_shared<testing::FakeAppConfigRepository>();
    // Only the customer has a record. The fake returns an empty object for the seller, so that
    // page shows the form's defaults.
    repo->records.insert(QStringLiteral("customer"),
                         QJsonDocument::fromJson(QByteArray(R"({"appbar_color":"#3F51B5","appbar_gradient_start":"#3F51B5",
                             "appbar_gradient_end":"#1A237E","campaign_name":"Khmer New Year · ចូលឆ្នាំខ្មែរ",
                             "campaign_badge":"SALE","version_config":{"latest_version":"2.4.0"}})"))
                             .object());
    // Declared before the store, so the folder outlives the files opened in it.
    QTemporaryDir dir;
    BoxStore store(dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback"));
    auto service = std::make_shared<AppUpdateService>(repo, store.openStringBox(QStringLiteral("app_update_prefs")),
                                                      [] { return QStringLiteral("0.1.0"); });
    for (const QSize size : {QSize(1366, 768), QSize(390, 800)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        // A new page and cubit per size, so target and state left by the first size do not reach
        // the second.
        AppConfigPage page(std::make_shared<AppConfigCubit>(repo));
        page.resize(size);
        page.show();
        for (const QString &target : {QStringLiteral("customer"), QStringLiteral("seller")}) {
            // The customer needs no click, being the target the page starts on.
            if (target == QLatin1String("seller"))
                QTest::mouseClick(page.findChild<QAbstractButton *>(QStringLiteral("targetSeller")), Qt::LeftButton);
            // Both conditions are needed: the status may still be loaded from the customer just
            // after the click, and the form's name tells that the seller's form has been built.
            ASSERT_TRUE(testing::waitUntil([&] {
                return page.findChild<AppConfigForm *>(QStringLiteral("app_config_form_") + target)
                    && page.cubit().state().status == AppConfigStatus::loaded;
            }));
            testing::saveScreenshot(&page, QStringLiteral("page_") + target + suffix);
        }

        // The loop above ends on the seller, so the sheet opens over that target.
        auto *field = page.findChild<ColorPickerField *>(QStringLiteral("appBarColorField"));
        QPointer<ColorPickerSheet> sheet = field->openSheet();
        ASSERT_TRUE(testing::waitUntil([&] { return sheet->isVisible(); }));
        testing::saveScreenshot(sheet, QStringLiteral("color_sheet") + suffix);
        // Closed here so that it does not cover the prompts that follow.
        sheet->reject();

        for (const UpdateDecision decision : {UpdateDecision::optional, UpdateDecision::force}) {
            // The result is written by hand and no check runs, so the look of the prompt does not
            // depend on the decision rules. The page is the parent, and the QPointer follows the
            // dialog's lifetime.
            QPointer<UpdatePromptDialog> prompt = new UpdatePromptDialog(
                &page,
                UpdateCheckResult{decision, QStringLiteral("0.1.0"), QStringLiteral("0.2.0"),
                                  QStringLiteral("Faster receipts · វិក្កយបត្រលឿនជាងមុន")},
                service);
            // The qualified call runs QWidget's own show, whatever the dialog class declares under
            // that name.
            prompt->QWidget::show();
            ASSERT_TRUE(testing::waitUntil([&] { return prompt->isVisible(); }));
            testing::saveScreenshot(prompt,
                                    (decision == UpdateDecision::force ? QStringLiteral("prompt_forced")
                                                                       : QStringLiteral("prompt_optional"))
                                        + suffix);
            prompt->finish();
            // The pointer turns null only when the dialog is destroyed, so the next prompt, or the
            // end of the page, never meets an old one.
            ASSERT_TRUE(testing::waitUntil([&] { return !prompt; }));
        }
    }
}

} // namespace
} // namespace zv
