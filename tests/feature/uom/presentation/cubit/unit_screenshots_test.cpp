/*
 * Saves pictures of the unit list page, the dialog a delete click brings up and both forms, once
 * at a desktop size and once at a phone size. Routes go onto the service before the base set-up
 * starts it, and translations load last. Within one size, the page and the two forms share a
 * cubit, so the wait for its units has to come before the edit form picks one of them.
 */
#include "core/di/service_locator.h"
#include "feature/uom/presentation/cubit/unit_management_cubit.h"
#include "feature/uom/presentation/pages/unit_form_page.h"
#include "feature/uom/presentation/pages/unit_management_page.h"
#include "core/services/translator.h"
#include "stand_in_routes.h"
#include "support/screenshot.h"
#include "support/wait.h"
#include "../../uom_fixture.h"

#include <QDialog>
#include <QToolButton>

namespace zv {
namespace {

// Pictures of the unit pages over the stand-in's seeded units (only with ZV_SCREENSHOT_DIR set).
class UnitScreenshots : public testing::UomServiceFixture {
protected:
    void SetUp() override
    {
        // Leaves before the service is started. Test::TearDown still runs after a skip, and
        // resetting the still empty repo there does nothing.
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
        standin::installRoutes(service);
        UomServiceFixture::SetUp();
        Translator::instance().load();
    }
    static void shoot(QWidget *widget, const QString &name)
    {
        testing::spinFor(200);
        EXPECT_FALSE(testing::saveScreenshot(widget, name).isEmpty());
    }
};

TEST_F(UnitScreenshots, PageFormAndDialogs)
{
    for (const QSize size : {QSize(1366, 768), QSize(480, 800)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        auto cubit = std::make_shared<UnitManagementCubit>(repo);
        UnitManagementPage page(nullptr, nullptr, cubit);
        page.resize(size);
        page.show();
        ASSERT_TRUE(testing::waitUntil([&] { return cubit->state().units().size() >= 8; }));
        shoot(&page, QStringLiteral("unit_page") + suffix);

        // Stops at the first card that has a delete button, so a single dialog is opened.
        for (QWidget *card : page.findChildren<QWidget *>(QStringLiteral("unitCard"))) {
            if (auto *remove = card->findChild<QToolButton *>(QStringLiteral("unitCardDelete"))) {
                remove->click();
                break;
            }
        }
        // Assigned inside the wait, so it points at the dialog found by the last poll.
        QDialog *dialog = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (dialog = page.findChild<QDialog *>(QStringLiteral("unitDialog"))) && dialog->isVisible(); }));
        shoot(dialog, QStringLiteral("unit_cannot_delete_dialog") + suffix);
        dialog->reject();

        UnitFormPage create(std::nullopt, cubit.get());
        create.resize(size);
        create.show();
        shoot(&create, QStringLiteral("unit_form_create") + suffix);
        // The last unit that is not global wins; with none in the list the form would edit a
        // default Unit.
        Unit custom;
        for (const Unit &u : cubit->state().units())
            if (!u.isGlobal)
                custom = u;
        UnitFormPage edit(custom, cubit.get());
        edit.resize(size);
        edit.show();
        shoot(&edit, QStringLiteral("unit_form_edit") + suffix);
    }
}

} // namespace
} // namespace zv
