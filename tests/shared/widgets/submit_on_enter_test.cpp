/*
 * Builds a small form, ties its button to the Enter key through submitOnEnter, and sends key
 * presses to one field after another while a counter on the button's clicked signal records the
 * outcome. A one-line field has to press the button once, a multi-line one not at all.
 */
#include "shared/widgets/submit_on_enter.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;

TEST(SubmitOnEnter, EnterInAOneLineFieldPressesTheFormsButtonOnceAndANewLineFieldKeepsIt)
{
    QWidget form;
    auto *column = new QVBoxLayout(&form);
    auto *name = new QLineEdit;
    auto *count = new QSpinBox;
    auto *kind = new QComboBox;
    kind->addItems({QStringLiteral("Main"), QStringLiteral("Cold room")});
    auto *notes = new QPlainTextEdit;
    auto *save = new QPushButton(QStringLiteral("Create Warehouse"));
    for (QWidget *w : std::initializer_list<QWidget *>{name, count, kind, notes, save})
        column->addWidget(w);
    int saves = 0;
    QObject::connect(save, &QPushButton::clicked, [&saves] { ++saves; });
    // By now the layout has made the fields and the button children of the form.
    submitOnEnter(&form, save);
    form.show();

    const struct {
        const char *what;
        QWidget *field;
        Qt::Key key;
        int presses;
    } cases[] = {
        {"line", name, Qt::Key_Return, 1},
        {"keypad Enter", name, Qt::Key_Enter, 1},
        {"spin box", count, Qt::Key_Return, 1},
        {"closed drop-down", kind, Qt::Key_Return, 1},
        {"multi-line notes", notes, Qt::Key_Return, 0},
    };
    for (const auto &c : cases) {
        // Reset for each case, so an unexpected press in one row can't spill into the next.
        saves = 0;
        // Qt reports the keypad's Enter as Key_Enter together with KeypadModifier, so that row
        // sends both.
        QTest::keyClick(c.field, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(saves, c.presses) << c.what;
    }

    // A held key presses once; a disabled button not at all.
    saves = 0;
    // The final true marks the event as auto-repeat, which QTest::keyClick can't do, so the event
    // is built by hand.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(name, &held);
    EXPECT_EQ(saves, 0);
    save->setEnabled(false);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(saves, 0);
}
