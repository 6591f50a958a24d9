/*
 * Tests when a search field reports its text. The fixture records the changed and submitted
 * signals in two lists, and the tests type with synthetic keys and compare those lists. Typing is
 * held back for the debounce time, while clearing and Enter report at once and drop the pending
 * report. Tests that expect silence spin the event loop for longer than the debounce, since a late
 * report could not arrive otherwise.
 */
#include "shared/widgets/app_search_text_field.h"

#include "support/wait.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zv;
using zv::testing::spinFor;
using zv::testing::waitUntil;

namespace {

class AppSearchTextFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_field = std::make_unique<AppSearchTextField>();
        QObject::connect(m_field.get(), &AppSearchTextField::changed, m_field.get(), [this](const QString &text) {
            m_reports.append(text);
            m_lastReport.start();
        });
        QObject::connect(m_field.get(), &AppSearchTextField::submitted, m_field.get(),
                         [this](const QString &text) { m_submits.append(text); });
        m_field->resize(480, 72);
        m_field->show();
    }

    // Found by object name, so renaming the child widgets breaks these tests.
    QLineEdit *input() const { return m_field->findChild<QLineEdit *>(QStringLiteral("appSearchInput")); }
    QToolButton *clearButton() const
    {
        return m_field->findChild<QToolButton *>(QStringLiteral("appSearchClearButton"));
    }

    std::unique_ptr<AppSearchTextField> m_field;
    QStringList m_reports;
    QStringList m_submits;
    QElapsedTimer m_lastReport;
};

TEST_F(AppSearchTextFieldTest, QuickTypingIsReportedOnceWithTheLastTextAfterThePause)
{
    ASSERT_EQ(m_field->debounce(), 500);
    QElapsedTimer typing;
    QTest::keyClick(input(), Qt::Key_A);
    QTest::keyClick(input(), Qt::Key_B);
    QTest::keyClick(input(), Qt::Key_C);
    typing.start();
    EXPECT_TRUE(m_reports.isEmpty());

    // The keys were sent without running the event loop, so no pause came between them, however
    // slow the machine. Only a lower bound on the wait holds on a busy machine.
    ASSERT_TRUE(waitUntil([&] { return !m_reports.isEmpty(); }));
    // Some slack below 500: the stopwatch starts after the last key, and a coarse Qt timer may
    // fire up to 5% early.
    EXPECT_GE(typing.elapsed(), 450);
    // Longer than one debounce, so a second report would show up.
    spinFor(600);
    EXPECT_EQ(m_reports, QStringList{QStringLiteral("abc")});
}

TEST_F(AppSearchTextFieldTest, AZeroDebounceReportsEveryChangeAtOnce)
{
    m_field->setDebounce(0);
    QTest::keyClicks(input(), QStringLiteral("abc"));
    // The extra parentheses keep the preprocessor from splitting the list at its commas.
    EXPECT_EQ(m_reports, (QStringList{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")}));
}

TEST_F(AppSearchTextFieldTest, ClearReportsTheEmptyTextAtOnceAndCancelsThePendingReport)
{
    QTest::keyClicks(input(), QStringLiteral("ab"));
    ASSERT_TRUE(clearButton()->isVisible());
    QTest::mouseClick(clearButton(), Qt::LeftButton);
    // One entry, the empty text: the pending "ab" is never reported, neither here nor after the
    // wait.
    EXPECT_EQ(m_reports, QStringList{QString()});
    EXPECT_TRUE(input()->text().isEmpty());
    spinFor(800);
    EXPECT_EQ(m_reports, QStringList{QString()});
}

TEST_F(AppSearchTextFieldTest, EnterReportsThePendingTextAtOnceAndNothingFollows)
{
    m_field->setDebounce(350);
    QTest::keyClicks(input(), QStringLiteral("abc"));
    QTest::keyClick(input(), Qt::Key_Return);
    // Enter sends the pending report itself, so the 350 ms delay has nothing left to deliver
    // afterwards.
    EXPECT_EQ(m_reports, QStringList{QStringLiteral("abc")});
    EXPECT_EQ(m_submits, QStringList{QStringLiteral("abc")});
    spinFor(600);
    EXPECT_EQ(m_reports, QStringList{QStringLiteral("abc")});

    // With nothing pending, Enter only submits.
    QTest::keyClick(input(), Qt::Key_Return);
    EXPECT_EQ(m_reports.size(), 1);
    EXPECT_EQ(m_submits.size(), 2);
}

TEST_F(AppSearchTextFieldTest, TheClearButtonShowsWithTextWhileTheTrailingActionStays)
{
    auto *scan = new QPushButton(QStringLiteral("Scan"));
    scan->setObjectName(QStringLiteral("scanButton"));
    m_field->setTrailingAction(scan);
    EXPECT_FALSE(clearButton()->isVisible());
    EXPECT_TRUE(scan->isVisible());

    QTest::keyClick(input(), Qt::Key_X);
    EXPECT_TRUE(clearButton()->isVisible());
    EXPECT_TRUE(scan->isVisible());
    // The clear button appears to the left of the trailing action, not in its place.
    EXPECT_LT(clearButton()->x(), scan->x());

    QTest::keyClick(input(), Qt::Key_Backspace);
    EXPECT_FALSE(clearButton()->isVisible());
    EXPECT_TRUE(scan->isVisible());
}

TEST_F(AppSearchTextFieldTest, TextSetByThePageIsNotReported)
{
    m_field->setText(QStringLiteral("shoes"));
    // 700 ms outlasts the 500 ms debounce, so a report that was merely delayed would be caught.
    spinFor(700);
    EXPECT_TRUE(m_reports.isEmpty());
    EXPECT_TRUE(clearButton()->isVisible());
}

} // namespace
