/*
 * Puts one conspicuous colour into the application palette and the palettes of the listed classes,
 * then searches a widget tree for places where it still shows. The constructor records the
 * application palette before overwriting it, and the destructor hands that palette back to the
 * application and to the same classes. The search reads the palettes the widgets have at that
 * moment, so it belongs after the theme is applied and while the guard still lives.
 */
#include "support/desktop_palette.h"

#include "support/readability.h"

#include <QApplication>
#include <QMetaEnum>
#include <QPalette>
#include <QWidget>

namespace zv::testing {

namespace {

// The classes a desktop theme gives palettes of their own.
const char *const kThemedClasses[] = {
    "QToolButton", "QAbstractButton", "QCheckBox", "QRadioButton", "QHeaderView", "QAbstractItemView",
    "QMessageBoxLabel", "QTabBar", "QLabel", "QGroupBox", "QMenu", "QMenuBar", "QTextEdit", "QTextControl",
    "QLineEdit", "QComboBox", "QAbstractSpinBox",
};

const QPalette::ColorRole kRoles[] = {
    QPalette::WindowText, QPalette::Button,     QPalette::Light,         QPalette::Midlight,
    QPalette::Dark,       QPalette::Mid,        QPalette::Text,          QPalette::BrightText,
    QPalette::ButtonText, QPalette::Base,       QPalette::Window,        QPalette::Shadow,
    QPalette::Highlight,  QPalette::HighlightedText, QPalette::Link,     QPalette::LinkVisited,
    QPalette::AlternateBase, QPalette::ToolTipBase, QPalette::ToolTipText, QPalette::PlaceholderText,
};

QPalette desktopPalette()
{
    QPalette p;
    for (QPalette::ColorRole role : kRoles)
        p.setColor(QPalette::All, role, kDesktopColour);
    return p;
}

// One static slot serves constructor and destructor, so two guards must not overlap: the second
// would record the desktop colour as the palette to put back.
QPalette &savedPalette()
{
    static QPalette saved;
    return saved;
}

} // namespace

DarkDesktopPalette::DarkDesktopPalette()
{
    savedPalette() = QApplication::palette();
    const QPalette desktop = desktopPalette();
    QApplication::setPalette(desktop);
    for (const char *className : kThemedClasses)
        QApplication::setPalette(desktop, className);
}

DarkDesktopPalette::~DarkDesktopPalette()
{
    QApplication::setPalette(savedPalette());
    for (const char *className : kThemedClasses)
        QApplication::setPalette(savedPalette(), className);
}

QList<QString> desktopColoursShowing(QWidget *root)
{
    QList<QString> findings;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    const QMetaEnum roleNames = QMetaEnum::fromType<QPalette::ColorRole>();
    for (QWidget *widget : widgets) {
        const QPalette palette = widget->palette();
        for (QPalette::ColorRole role : kRoles) {
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                // rgb() leaves out alpha, so a translucent form of the colour counts as well.
                if (palette.color(group, role).rgb() == kDesktopColour.rgb()) {
                    findings.append(describe(widget) % u": " % QString::fromLatin1(roleNames.valueToKey(role)));
                    // One group is enough: a role showing in all three is listed once, and the
                    // finding does not say which group it was.
                    break;
                }
            }
        }
    }
    return findings;
}

} // namespace zv::testing
