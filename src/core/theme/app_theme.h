#pragma once

#include "core/theme/color_scheme.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

class QApplication;
class QWidget;

namespace zv {

// The type scale, in this order.
enum class TextRole {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

// Sizes in logical pixels; the line height is a multiple of the size; weight 100..900.
struct TextStyle {
    qreal size = 14;
    qreal lineHeight = 1.4;
    int weight = 400;
    qreal letterSpacing = 0;
    QColor color;

    TextStyle withWeight(int w) const;
    TextStyle withColor(const QColor &c) const;
    TextStyle withSize(qreal s) const;
    // The font of this style over the theme's family list.
    QFont font() const;
};

// Component settings. Lengths in logical pixels, elevations in Material units.
struct AppBarStyle {
    QColor background, foreground, shadow;
    qreal iconSize = 22, elevation = 0, scrolledElevation = 2;
    TextStyle title;
};

struct CardStyle {
    QColor background, border, shadow;
    qreal radius = 20, borderWidth = 0.8, elevation = 1;
};

struct DialogStyle {
    QColor background, shadow;
    qreal radius = 24, elevation = 3;
    TextStyle title, content;
};

struct BottomSheetStyle {
    QColor background, shadow, dragHandle;
    qreal topRadius = 28, elevation = 2, modalElevation = 4;
    qreal dragHandleWidth = 36, dragHandleHeight = 4;
    bool showDragHandle = false;
};

struct FieldStyle {
    QColor fill, border, focusedBorder, errorBorder, disabledBorder, icon;
    qreal horizontalPadding = 16, verticalPadding = 14, radius = 16;
    qreal focusedBorderWidth = 2, errorBorderWidth = 1.2, focusedErrorBorderWidth = 2;
    TextStyle label, floatingLabel, hint, errorText;
};

struct ButtonStyle {
    QColor background, foreground, disabledBackground, disabledForeground, overlay;
    QColor border, hoveredBorder, pressedBorder, disabledBorder; // invalid: no border
    qreal borderWidth = 0, pressedBorderWidth = 0;
    qreal horizontalPadding = 24, verticalPadding = 14, radius = 14;
    qreal elevation = 0, hoveredElevation = 0;
    int weight = 600;
    qreal letterSpacing = 0.4;
};

struct ChipStyle {
    QColor background, selected, disabled, checkMark, deleteIcon, border;
    qreal radius = 100, horizontalPadding = 10, verticalPadding = 4;
    qreal elevation = 0, pressedElevation = 1;
    TextStyle label;
};

struct TabBarStyle {
    QColor selected, unselected, indicator, overlay;
    qreal indicatorHeight = 3, indicatorRadius = 3;
    TextStyle selectedLabel, unselectedLabel;
};

struct NavigationStyle {
    QColor background, shadow, indicator, selectedLabel, label, selectedIcon, icon;
    qreal extent = 72;         // bar height, rail minimum width
    qreal extendedWidth = 220; // rail only
    qreal elevation = 0, indicatorRadius = 14, iconSize = 22;
    TextStyle selectedLabelStyle, labelStyle;
};

struct SnackBarStyle {
    QColor background, text, action;
    qreal horizontalInset = 16, verticalInset = 12, radius = 14, elevation = 4;
    TextStyle textStyle;
};

struct TooltipStyle {
    QColor background, text;
    qreal radius = 8, horizontalPadding = 12, verticalPadding = 6, textSize = 12;
};

struct DividerStyle {
    QColor color;
    qreal thickness = 0.8, space = 1;
};

struct ListTileStyle {
    QColor tile, selectedTile, selectedContent, icon;
    qreal radius = 12, horizontalPadding = 16, verticalPadding = 4;
    TextStyle title, subtitle, leading;
};

struct MenuStyle {
    QColor background, border, shadow;
    qreal radius = 16, borderWidth = 0.8, elevation = 4;
    TextStyle text;
};

struct BadgeStyle {
    QColor background, label;
    qreal smallSize = 8, largeSize = 18;
    TextStyle labelStyle;
};

// Switches, check boxes, radios, progress indicators and sliders.
struct SelectionStyle {
    QColor switchThumbOn, switchThumbOff, switchTrackOn, switchTrackOff, switchTrackOutlineOff;
    QColor checkFill, checkMark, checkBorder;
    qreal checkRadius = 4, checkBorderWidth = 1.5;
    QColor radioSelected, radioUnselected;
    QColor progress, progressTrack;
    qreal progressMinHeight = 4, progressRadius = 4;
    QColor sliderActive, sliderInactive, sliderThumb, sliderOverlay;
    qreal sliderTrackHeight = 4, sliderThumbRadius = 10;
};

// The console's look: one scheme, the type scale over the Khmer-capable font family, and
// the component settings, turned into a Qt palette, style and style sheet.
class AppTheme {
public:
    // The main console's theme, and its dark variant.
    static AppTheme light();
    static AppTheme dark();
    static AppTheme buildTheme(const ColorScheme &scheme);

    const ColorScheme &scheme() const { return m_scheme; }
    bool isDark() const { return m_scheme.isDark; }

    TextStyle text(TextRole role) const;
    QFont font(TextRole role) const { return text(role).font(); }

    const AppBarStyle &appBar() const { return m_appBar; }
    const CardStyle &card() const { return m_card; }
    const DialogStyle &dialog() const { return m_dialog; }
    const BottomSheetStyle &bottomSheet() const { return m_bottomSheet; }
    const FieldStyle &field() const { return m_field; }
    const ButtonStyle &elevatedButton() const { return m_elevatedButton; }
    const ButtonStyle &filledButton() const { return m_filledButton; }
    const ButtonStyle &outlinedButton() const { return m_outlinedButton; }
    const ButtonStyle &textButton() const { return m_textButton; }
    const ButtonStyle &floatingActionButton() const { return m_fab; }
    const ChipStyle &chip() const { return m_chip; }
    const TabBarStyle &tabBar() const { return m_tabBar; }
    const NavigationStyle &navigationBar() const { return m_navigationBar; }
    const NavigationStyle &navigationRail() const { return m_navigationRail; }
    const SnackBarStyle &snackBar() const { return m_snackBar; }
    const TooltipStyle &tooltip() const { return m_tooltip; }
    const DividerStyle &divider() const { return m_divider; }
    const ListTileStyle &listTile() const { return m_listTile; }
    const MenuStyle &menu() const { return m_menu; }
    const BadgeStyle &badge() const { return m_badge; }
    const SelectionStyle &selection() const { return m_selection; }
    QColor pageBackground() const { return m_scheme.surface; }
    // The primary colour for text and thin marks on the page's surfaces: the light theme's
    // amber is a fill colour, too pale to read on cream, so its text is a darker amber.
    QColor primaryText() const { return m_primaryText; }
    qreal iconSize() const { return 22; }
    QColor iconColor() const { return m_scheme.onSurfaceVariant; }

    QPalette palette() const;
    // The style sheet of the whole application. Widgets pick a look with dynamic properties:
    // QPushButton "variant" = "filled" | "outlined" | "text" (elevated otherwise), "chip" = true;
    // QFrame "card" / "snackBar" / "divider" = true; QLabel "role" = "dialogTitle" | "dialogContent";
    // a field's "error" = true. Set them before the widget is first shown. The style marks a
    // flat button "text" and a checkable one of no variant "segment", so that a choice shows.
    QString styleSheet() const;

    // The family list of every text style, Khmer-capable first.
    static QStringList fontFamilies();
    // Registers the bundled fonts with the font database; true when they loaded.
    static bool loadFonts();

    // Installs the fonts, style, palette and style sheet on the application and makes this
    // theme current. Called once at start.
    static void apply(QApplication &app, const AppTheme &theme);
    // The theme last applied (the light theme before any).
    static const AppTheme &current();

    // A soft drop shadow for a widget that stands at `elevation` (0 removes it).
    static void setElevation(QWidget *widget, qreal elevation, const QColor &shadow);

private:
    ColorScheme m_scheme;
    QColor m_primaryText;
    QList<TextStyle> m_text;
    AppBarStyle m_appBar;
    CardStyle m_card;
    DialogStyle m_dialog;
    BottomSheetStyle m_bottomSheet;
    FieldStyle m_field;
    ButtonStyle m_elevatedButton, m_filledButton, m_outlinedButton, m_textButton, m_fab;
    ChipStyle m_chip;
    TabBarStyle m_tabBar;
    NavigationStyle m_navigationBar, m_navigationRail;
    SnackBarStyle m_snackBar;
    TooltipStyle m_tooltip;
    DividerStyle m_divider;
    ListTileStyle m_listTile;
    MenuStyle m_menu;
    BadgeStyle m_badge;
    SelectionStyle m_selection;
};

} // namespace zv
