/*
 * Drives the placeholder editor by clicking its buttons, found by object name, and checks what
 * reaches the callbacks, then has the registry build a different editor. Both tests call
 * ProductEditorRegistry::create with a ProductDetailState and callbacks that write into a shared
 * EditorCalls. The view only reports a chosen step; it shows another one when the test passes a
 * changed state to setState. A factory set on the registry outlasts the view it built, so the
 * second test puts an empty one back.
 */
#include "feature/product/presentation/pages/edit_wizard_placeholder.h"

#include "core/services/translator.h"
#include "feature/product/presentation/bloc/product_detail/product_detail_state.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

struct EditorCalls {
    QList<int> steps;
    int saves = 0;
    int discards = 0;
};

// Each lambda holds its own copy of the shared pointer, so the counters stay alive for as long as
// a view still holds a callback.
ProductEditorCallbacks callbacksInto(const std::shared_ptr<EditorCalls> &calls)
{
    ProductEditorCallbacks callbacks;
    callbacks.onStepChosen = [calls](int step) { calls->steps.append(step); };
    callbacks.onSave = [calls] { ++calls->saves; };
    callbacks.onDiscard = [calls] { ++calls->discards; };
    return callbacks;
}

TEST(EditWizardPlaceholderTest, StepsThroughSevenStepsAndBackOnTheFirstDiscards)
{
    auto calls = std::make_shared<EditorCalls>();
    ProductDetailState state;
    std::unique_ptr<ProductEditorView> view(ProductEditorRegistry::create(state, callbacksInto(calls), nullptr));
    auto *placeholder = dynamic_cast<EditWizardPlaceholder *>(view.get());
    ASSERT_NE(placeholder, nullptr);
    const auto button = [&](const char *name) { return view->findChild<QPushButton *>(QLatin1String(name)); };
    const auto stepText = [&] { return view->findChild<QLabel *>(QStringLiteral("editWizardStep"))->text(); };
    EXPECT_EQ(stepText(), t("product.edit.placeholder.step", {{"n", QStringLiteral("1")}, {"total", QStringLiteral("7")}}));

    // The state starts on step 0, shown as 1 of 7, and Back there calls onDiscard instead of
    // reporting step -1.
    QTest::mouseClick(button("editWizardBack"), Qt::LeftButton);
    EXPECT_EQ(calls->discards, 1);
    QTest::mouseClick(button("editWizardNext"), Qt::LeftButton);
    state.currentEditStep = 6;
    view->setState(state);
    EXPECT_FALSE(button("editWizardNext")->isEnabled());
    EXPECT_EQ(stepText(), t("product.edit.placeholder.step", {{"n", QStringLiteral("7")}, {"total", QStringLiteral("7")}}));
    QTest::mouseClick(button("editWizardBack"), Qt::LeftButton);
    // The 1 comes from Next on step 0 and the 5 from Back on step 6; the Back that discarded adds
    // no entry.
    EXPECT_EQ(calls->steps, (QList<int>{1, 5}));

    QTest::mouseClick(button("editWizardSave"), Qt::LeftButton);
    EXPECT_EQ(calls->saves, 1);
    state.status = ProductDetailStatus::saving;
    view->setState(state);
    EXPECT_FALSE(button("editWizardSave")->isEnabled());
    QTest::mouseClick(button("editWizardDiscard"), Qt::LeftButton);
    // One discard came from Back on the first step and one from this button, which still answers
    // while a save runs.
    EXPECT_EQ(calls->discards, 2);
}

TEST(EditWizardPlaceholderTest, ARegisteredFactoryBuildsTheEditorFromTheState)
{
    struct StepView final : ProductEditorView {
        int step = -1;
        ProductEditorCallbacks callbacks;
        void setState(const ProductDetailState &state) override { step = state.currentEditStep; }
    };
    ProductEditorRegistry::setFactory([](const ProductDetailState &state, ProductEditorCallbacks callbacks, QWidget *parent) {
        auto *view = new StepView;
        view->setParent(parent);
        view->callbacks = std::move(callbacks);
        view->setState(state);
        return view;
    });
    auto calls = std::make_shared<EditorCalls>();
    ProductDetailState state;
    state.currentEditStep = 3;
    std::unique_ptr<ProductEditorView> view(ProductEditorRegistry::create(state, callbacksInto(calls), nullptr));
    // Reset before the assertions: ASSERT_NE leaves the test at once and would otherwise leave the
    // StepView factory for later tests.
    ProductEditorRegistry::setFactory({});
    auto *built = dynamic_cast<StepView *>(view.get());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->step, 3);
    built->callbacks.onSave();
    EXPECT_EQ(calls->saves, 1);
}

} // namespace
} // namespace zv
