/*
 * Turns one colour scheme into everything the application draws with. buildTheme() derives text
 * styles and per-component style values from the scheme, then palette() and styleSheet() translate
 * those values into the two forms Qt widgets understand. apply() puts a theme in force: it stores
 * it in a single static object, then installs the widget style, palettes, default font and style
 * sheet on the application. AppStyle reads that stored theme through current() while polishing and
 * painting, so the theme has to be stored before the style goes in. The remaining code rounds
 * sizes to whole pixels, writes colours as CSS, and draws elevation as a drop shadow.
 */
#include "core/theme/app_theme.h"

#include "core/theme/bundled_fonts.h"

#include "core/theme/app_style.h"

#include <QApplication>
#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zv {

namespace {

// The one place where the active theme lives. It is a function-local static, so it is built on
// first use and no other static's initialisation can see it half made.
AppTheme &currentTheme()
{
    // Starting from the light theme gives current() a complete theme even when it is called before
    // apply().
    static AppTheme theme = AppTheme::light();
    return theme;
}

// Type scale sizes, line heights, default weights and letter spacing, in TextRole order.
struct ScaleEntry {
    // The line height is held in pixels here, while TextStyle wants a multiple of the size;
    // buildTextStyles() divides one by the other, so size must not be zero.
    qreal size, lineHeightPx;
    int weight;
    qreal letterSpacing;
};
// Rows are found by the numeric value of TextRole, with no name to check against. A role added or
// moved in the enum needs the same change here, or the roles after it take a neighbour's size and
// weight.
constexpr ScaleEntry kScale[] = {
    {57, 64, 400, -0.25}, {45, 52, 400, 0}, {36, 44, 400, 0},    // display
    {32, 40, 400, 0},     {28, 36, 400, 0}, {24, 32, 400, 0},    // headline
    {22, 28, 400, 0},     {16, 24, 500, 0.15}, {14, 20, 500, 0.1}, // title
    {16, 24, 400, 0.5},   {14, 20, 400, 0.25}, {12, 16, 400, 0.4}, // body
    {14, 20, 500, 0.1},   {12, 16, 500, 0.5}, {11, 16, 500, 0.5},  // label
};

// Works in two passes: first a style for each row of the scale, all in onSurface, then the
// overrides that give this theme its heavier titles and softer body text. The result keeps the
// scale's order, which the lookups by role depend on.
QList<TextStyle> buildTextStyles(const ColorScheme &s)
{
    QList<TextStyle> styles;
    // The division gives the relative line height: displayLarge gets 64 / 57, about 1.12, and
    // bodyLarge 24 / 16 = 1.5.
    for (const ScaleEntry &e : kScale)
        styles.append(TextStyle{e.size, e.lineHeightPx / e.size, e.weight, e.letterSpacing, s.onSurface});

    // Changes a role's colour and whichever other values are passed; an empty optional keeps what
    // the scale gave. For example, bodyMedium passes just a height, so it keeps weight 400 and
    // spacing 0.25 while its line height goes from 20 / 14, about 1.43, to 1.5.
    const auto set = [&styles](TextRole role, QColor color, std::optional<int> weight = {},
                               std::optional<qreal> spacing = {}, std::optional<qreal> height = {}) {
        // Writes through a reference into the list, so the list must already be filled; the index
        // is not checked here.
        TextStyle &t = styles[static_cast<int>(role)];
        t.color = std::move(color);
        if (weight)
            t.weight = *weight;
        // Testing the optional rather than its value lets a caller set a spacing of exactly 0.
        if (spacing)
            t.letterSpacing = *spacing;
        if (height)
            t.lineHeight = *height;
    };
    set(TextRole::displayLarge, s.onSurface, 700, -1.0);
    set(TextRole::displayMedium, s.onSurface, 700, -0.5);
    set(TextRole::displaySmall, s.onSurface, 600);
    set(TextRole::headlineLarge, s.onSurface, 700);
    set(TextRole::headlineMedium, s.onSurface, 600);
    set(TextRole::headlineSmall, s.onSurface, 600);
    set(TextRole::titleLarge, s.onSurface, 700, 0.1);
    set(TextRole::titleMedium, s.onSurface, 600);
    set(TextRole::titleSmall, s.onSurface, 600);
    set(TextRole::bodyLarge, s.onSurface, 400, {}, 1.5);
    set(TextRole::bodyMedium, s.onSurfaceVariant, {}, {}, 1.5);
    set(TextRole::bodySmall, s.onSurfaceVariant, {}, {}, 1.4);
    set(TextRole::labelLarge, s.onSurfaceVariant, 600, 0.4);
    set(TextRole::labelMedium, s.onSurfaceVariant, 600, 0.4);
    set(TextRole::labelSmall, s.onSurfaceVariant, 500, 0.5);
    // Fifteen styles leave here, one for each row of kScale; no override adds or removes an entry.
    return styles;
}

// Writes a colour in the form a Qt style sheet accepts, choosing the shortest one that loses
// nothing.
QString css(const QColor &c)
{
    // A colour that was never assigned is invalid and would otherwise be named as black; a
    // component that leaves a colour unset is drawn with nothing instead.
    if (!c.isValid())
        return QStringLiteral("transparent");
    // The #rrggbb form has no room for alpha, so it is used just for fully opaque colours.
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    // Alpha is written on the 0 to 255 scale that QColor::alpha() returns, the same scale as the
    // rgba() written by hand in the snack bar rule.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Style sheets draw whole pixels only: thin hairlines stay one pixel, 2 stays 2.
int px(qreal width)
{
    // Adding 0.25 before flooring means a width moves up to the next pixel from .75 on: 1.5 gives
    // 1, 1.75 gives 2 and 2 gives 2. The lower bound makes even a width of 0 come out as 1, so
    // px() cannot be used to ask for no border.
    return std::max(1, static_cast<int>(std::floor(width + 0.25)));
}

int rpx(qreal length)
{
    // For radii, paddings and text sizes, where the nearest whole pixel is wanted. Halves round
    // away from zero, so 1.5 gives 2 here but 1 from px(), and 0 stays 0.
    return static_cast<int>(std::lround(length));
}

} // namespace

// Like withColor() and withSize(), this returns a changed copy and leaves the original alone, so
// calls can be chained on a style taken from the theme without altering the theme.
TextStyle TextStyle::withWeight(int w) const
{
    TextStyle t = *this;
    t.weight = w;
    return t;
}

TextStyle TextStyle::withColor(const QColor &c) const
{
    TextStyle t = *this;
    t.color = c;
    return t;
}

// The line height is a multiple of the size, so it scales with the new size; the letter spacing is
// absolute and stays as it was.
TextStyle TextStyle::withSize(qreal s) const
{
    TextStyle t = *this;
    t.size = s;
    return t;
}

// Carries over family, size, weight and letter spacing. A QFont has no place for colour or line
// height, so code that uses this font has to apply those two separately.
QFont TextStyle::font() const
{
    QFont f;
    f.setFamilies(AppTheme::fontFamilies());
    // Qt refuses a pixel size of zero or less, so a tiny or unset size is raised to 1 after
    // rounding.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    // 100 and 900 are the ends of the named QFont weights, Thin and Black; anything outside them
    // is pulled to the nearer end before the cast.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    // AbsoluteSpacing counts in pixels, and a negative value such as displayLarge's -1.0 draws
    // letters closer together. At zero the font keeps its default spacing.
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

AppTheme AppTheme::light()
{
    return buildTheme(ColorScheme::light());
}

AppTheme AppTheme::dark()
{
    return buildTheme(ColorScheme::dark());
}

// Assigns every component from the scheme in one pass. Several steps read values set by earlier
// ones, such as the text styles, accentText, and a component's own foreground, so the order
// matters. A field not assigned here keeps the default its struct declares.
AppTheme AppTheme::buildTheme(const ColorScheme &input)
{
    // Everything below reads this completed copy. Taking a colour from input instead could give a
    // component a value that differs from the rest of the theme.
    const ColorScheme s = input.completed();
    const bool dark = s.isDark;
    AppTheme t;
    t.m_scheme = s;
    // The accent used for text is worked out once against surfaceContainerHighest and then shared
    // by floating labels, outlined and text buttons, selected navigation labels, selected list
    // tiles and links. Text in those places should use it rather than the raw primary colour.
    t.m_primaryText = readableOn(s.primary, s.surfaceContainerHighest);
    const QColor accentText = t.m_primaryText;
    // Must come before the first call of the lambda below, which indexes this list without a
    // bounds check.
    t.m_text = buildTextStyles(s);
    // Returns a copy, so the with...() calls and direct assignments that follow shape one
    // component's style and leave the shared role untouched.
    const auto text = [&t](TextRole r) { return t.m_text[static_cast<int>(r)]; };

    // The light theme has a bar in the primary colour with onPrimary content, the dark theme a bar
    // in a surface tone with onSurface content. Background and foreground are chosen together
    // here, and the tab colours further down follow the same choice.
    t.m_appBar.background = dark ? s.surfaceContainer : s.primary;
    t.m_appBar.foreground = dark ? s.onSurface : s.onPrimary;
    t.m_appBar.shadow = withOpacity(s.shadow, 0.18);
    // Reads the foreground assigned just above, so the two lines cannot be swapped.
    t.m_appBar.title = text(TextRole::titleLarge).withWeight(700).withColor(t.m_appBar.foreground);
    t.m_appBar.title.letterSpacing = 0.2;

    t.m_card.background = dark ? s.surfaceContainerLow : s.surfaceContainerLowest;
    t.m_card.border = withOpacity(s.outlineVariant, dark ? 0.35 : 0.60);
    // An elevation of 0 makes setElevation() clear the effect, so a dark card stands out by its
    // background and border, while a light one gets the smallest shadow used here.
    t.m_card.elevation = dark ? 0 : 1;
    t.m_card.shadow = withOpacity(s.shadow, dark ? 0.50 : 0.12);

    t.m_dialog.background = dark ? s.surfaceContainerHigh : s.surface;
    t.m_dialog.elevation = dark ? 4 : 3;
    t.m_dialog.shadow = withOpacity(s.shadow, 0.25);
    t.m_dialog.title = text(TextRole::titleLarge).withWeight(700).withColor(s.onSurface);
    t.m_dialog.content = text(TextRole::bodyMedium).withColor(s.onSurfaceVariant);

    t.m_bottomSheet.background = dark ? s.surfaceContainerLow : s.surface;
    t.m_bottomSheet.elevation = dark ? 4 : 2;
    t.m_bottomSheet.modalElevation = dark ? 8 : 4;
    t.m_bottomSheet.shadow = withOpacity(s.shadow, 0.30);
    t.m_bottomSheet.dragHandle = s.outlineVariant;

    FieldStyle &f = t.m_field;
    f.fill = dark ? s.surfaceContainerLow : s.surfaceContainerLowest;
    f.border = withOpacity(s.outlineVariant, dark ? 0.50 : 0.70);
    f.focusedBorder = s.primary;
    f.errorBorder = s.error;
    f.disabledBorder = withOpacity(s.outlineVariant, 0.30);
    f.icon = s.onSurfaceVariant;
    f.label = text(TextRole::bodyLarge).withWeight(500).withColor(s.onSurfaceVariant);
    f.floatingLabel = text(TextRole::bodySmall).withWeight(600).withColor(accentText);
    f.hint = text(TextRole::bodyLarge).withWeight(400).withColor(withOpacity(s.onSurfaceVariant, 0.60));
    // bodySmall is 12 in the scale already; naming the size here keeps error text at 12 if the
    // scale changes.
    f.errorText = text(TextRole::bodySmall).withSize(12).withColor(s.error);

    ButtonStyle &eb = t.m_elevatedButton;
    eb.background = s.primary;
    eb.foreground = s.onPrimary;
    eb.disabledBackground = s.surfaceContainerHighest;
    eb.disabledForeground = withOpacity(s.onSurfaceVariant, 0.50);
    // The overlay is the content colour at low strength, meant to lie over the solid primary
    // background. styleSheet() mixes it into that background for the hovered and pressed colours.
    eb.overlay = withOpacity(s.onPrimary, 0.12);
    eb.hoveredElevation = 2;
    eb.weight = 700;
    eb.letterSpacing = 0.3;

    // The main action: the theme's strong colour, so an enabled one never reads as the pale
    // disabled look (a tinted container did).
    ButtonStyle &fb = t.m_filledButton;
    // The colours match those of the elevated button, but weight and letter spacing are not set
    // and so stay at ButtonStyle's defaults. AppStyle::polish() reads both when it picks the label
    // font, so the two kinds of button may differ there.
    fb.background = s.primary;
    fb.foreground = s.onPrimary;
    fb.disabledBackground = s.surfaceContainerHighest;
    fb.disabledForeground = withOpacity(s.onSurfaceVariant, 0.50);
    fb.overlay = withOpacity(s.onPrimary, 0.12);

    ButtonStyle &ob = t.m_outlinedButton;
    ob.foreground = accentText;
    ob.disabledForeground = withOpacity(s.onSurfaceVariant, 0.50);
    ob.border = withOpacity(s.primary, 0.70);
    ob.hoveredBorder = s.primary;
    ob.pressedBorder = s.primary;
    ob.disabledBorder = withOpacity(s.outlineVariant, 0.50);
    // Rounded by px(), the resting border is drawn 1 pixel wide and the pressed one 2. The style
    // sheet takes the same widths off the padding, so the label does not shift when the button is
    // pressed.
    ob.borderWidth = 1.5;
    ob.pressedBorderWidth = 2;
    ob.overlay = withOpacity(s.primary, 0.08);

    ButtonStyle &tb = t.m_textButton;
    tb.foreground = accentText;
    tb.disabledForeground = withOpacity(s.onSurfaceVariant, 0.50);
    tb.overlay = withOpacity(s.primary, 0.08);
    tb.horizontalPadding = 16;
    tb.verticalPadding = 10;

    ButtonStyle &fab = t.m_fab;
    fab.background = s.primary;
    fab.foreground = s.onPrimary;
    fab.overlay = withOpacity(s.onPrimary, 0.15);
    fab.radius = 18;
    fab.elevation = dark ? 4 : 3;
    fab.hoveredElevation = 5;
    fab.horizontalPadding = 16;
    fab.verticalPadding = 16;

    ChipStyle &c = t.m_chip;
    c.background = s.surfaceContainerHighest;
    c.selected = s.primaryContainer;
    c.disabled = withOpacity(s.surfaceContainerHighest, 0.50);
    c.checkMark = s.primary;
    c.deleteIcon = s.onSurfaceVariant;
    c.border = withOpacity(s.outlineVariant, 0.70);
    // Supplies the chip's text colour to the style sheet. The font comes from AppStyle::polish(),
    // which asks for labelMedium by itself, so changing the role here does not change the drawn
    // font.
    c.label = text(TextRole::labelMedium).withColor(s.onSurfaceVariant);

    TabBarStyle &tab = t.m_tabBar;
    // These colours are for tabs lying on the app bar, hence onPrimary over the light theme's
    // primary bar and primary over the dark one's surface tone. In the style sheet they apply just
    // under a widget marked appBar; tabs elsewhere use primaryText and primary. The indicator and
    // both label styles below copy these values, so they come after.
    tab.selected = dark ? s.primary : s.onPrimary;
    tab.indicator = tab.selected;
    tab.unselected = dark ? s.onSurfaceVariant : withOpacity(s.onPrimary, 0.80);
    tab.overlay = withOpacity(s.primary, 0.08);
    tab.selectedLabel = text(TextRole::labelLarge).withWeight(700).withColor(tab.selected);
    tab.unselectedLabel = text(TextRole::labelLarge).withWeight(500).withColor(tab.unselected);

    // Fills the colours that the bottom bar and the side rail have in common. Elevation and label
    // styles are set after each call because they differ: the bar has a shadow and labelSmall
    // text, the rail lies flat with labelMedium.
    const auto navigation = [&](NavigationStyle &n) {
        n.background = dark ? s.surfaceContainerLow : s.surface;
        n.indicator = s.primaryContainer;
        n.selectedLabel = accentText;
        n.label = s.onSurfaceVariant;
        n.selectedIcon = s.onPrimaryContainer;
        n.icon = s.onSurfaceVariant;
        n.shadow = withOpacity(s.shadow, 0.12);
    };
    navigation(t.m_navigationBar);
    t.m_navigationBar.elevation = dark ? 2 : 3;
    t.m_navigationBar.selectedLabelStyle = text(TextRole::labelSmall).withWeight(700).withColor(accentText);
    t.m_navigationBar.labelStyle = text(TextRole::labelSmall).withWeight(500).withColor(s.onSurfaceVariant);
    navigation(t.m_navigationRail);
    t.m_navigationRail.elevation = 0;
    t.m_navigationRail.selectedLabelStyle = text(TextRole::labelMedium).withWeight(700).withColor(accentText);
    t.m_navigationRail.labelStyle = text(TextRole::labelMedium).withWeight(500).withColor(s.onSurfaceVariant);

    // fromRgba() reads the number as alpha, red, green, blue, so the leading FF is what makes the
    // colour opaque; without it the colour would be fully transparent. The pair gives the light
    // theme dark snack bars and tooltips with pale text, while the dark theme uses its own surface
    // tone.
    const QColor inverseBrown = QColor::fromRgba(0xFF2C2310);
    const QColor inverseCream = QColor::fromRgba(0xFFF5E8CC);
    t.m_snackBar.background = dark ? s.surfaceContainerHighest : inverseBrown;
    t.m_snackBar.text = dark ? s.onSurface : inverseCream;
    t.m_snackBar.action = s.primary;
    // The values are positional: size, line height, weight, letter spacing, colour. The colour is
    // read from the line above. The style sheet writes the snack bar label's 14px and weight 500
    // out by hand, so a new size or weight has to be set there as well.
    t.m_snackBar.textStyle = TextStyle{14, 1.4, 500, 0, t.m_snackBar.text};

    t.m_tooltip.background = dark ? s.surfaceContainerHighest : inverseBrown;
    t.m_tooltip.text = dark ? s.onSurface : inverseCream;

    t.m_divider.color = withOpacity(s.outlineVariant, 0.60);

    ListTileStyle &lt = t.m_listTile;
    lt.tile = Qt::transparent;
    lt.selectedTile = withOpacity(s.primaryContainer, 0.45);
    lt.selectedContent = accentText;
    lt.icon = s.onSurfaceVariant;
    lt.title = text(TextRole::bodyLarge).withWeight(500).withColor(s.onSurface);
    lt.subtitle = text(TextRole::bodySmall).withColor(s.onSurfaceVariant);
    lt.leading = text(TextRole::labelMedium).withColor(s.onSurfaceVariant);

    t.m_menu.background = dark ? s.surfaceContainerHigh : s.surface;
    t.m_menu.border = withOpacity(s.outlineVariant, 0.40);
    t.m_menu.shadow = withOpacity(s.shadow, 0.20);
    t.m_menu.text = text(TextRole::bodyMedium).withColor(s.onSurface);

    t.m_badge.background = s.error;
    t.m_badge.label = s.onError;
    t.m_badge.labelStyle = text(TextRole::labelSmall).withWeight(700).withColor(s.onError);

    // Used in two ways: AppStyle paints check boxes and radio buttons straight from these values,
    // while the progress and slider values reach the widgets as style sheet tokens.
    SelectionStyle &sel = t.m_selection;
    sel.switchThumbOn = s.onPrimary;
    sel.switchThumbOff = s.outline;
    sel.switchTrackOn = s.primary;
    sel.switchTrackOff = s.surfaceContainerHighest;
    sel.switchTrackOutlineOff = s.outline;
    sel.checkFill = s.primary;
    sel.checkMark = s.onPrimary;
    sel.checkBorder = s.outline;
    sel.radioSelected = s.primary;
    sel.radioUnselected = s.outline;
    sel.progress = s.primary;
    sel.progressTrack = s.surfaceContainerHighest;
    sel.sliderActive = s.primary;
    sel.sliderInactive = s.surfaceContainerHighest;
    sel.sliderThumb = s.primary;
    sel.sliderOverlay = withOpacity(s.primary, 0.12);
    return t;
}

// value() returns a default TextStyle when the index is out of range, for instance on a theme that
// buildTheme() did not fill, where operator[] would be invalid.
TextStyle AppTheme::text(TextRole role) const
{
    return m_text.value(static_cast<int>(role));
}

// Covers what the style sheet does not reach: widgets and parts without a rule, and colours Qt
// reads from the palette directly, such as links and placeholder text. Field, tooltip and hint
// colours come from the component styles so that both routes agree.
QPalette AppTheme::palette() const
{
    const ColorScheme &s = m_scheme;
    QPalette p;
    // Sets the active, inactive and disabled groups together. The disabled colours therefore have
    // to be written after these calls, or they would be overwritten.
    const auto setAll = [&p](QPalette::ColorRole role, const QColor &color) {
        p.setColor(QPalette::All, role, color);
    };
    setAll(QPalette::Window, s.surface);
    setAll(QPalette::WindowText, s.onSurface);
    setAll(QPalette::Base, m_field.fill);
    setAll(QPalette::AlternateBase, s.surfaceContainerLow);
    setAll(QPalette::Text, s.onSurface);
    setAll(QPalette::Button, s.surfaceContainerHigh);
    setAll(QPalette::ButtonText, s.onSurface);
    setAll(QPalette::BrightText, s.error);
    setAll(QPalette::Highlight, s.primary);
    setAll(QPalette::HighlightedText, s.onPrimary);
    setAll(QPalette::ToolTipBase, m_tooltip.background);
    setAll(QPalette::ToolTipText, m_tooltip.text);
    setAll(QPalette::PlaceholderText, m_field.hint.color);
    setAll(QPalette::Link, m_primaryText);
    setAll(QPalette::LinkVisited, s.secondary);
    setAll(QPalette::Light, s.surfaceContainerLowest);
    setAll(QPalette::Midlight, s.surfaceContainerHigh);
    setAll(QPalette::Mid, s.outlineVariant);
    setAll(QPalette::Dark, s.outline);
    setAll(QPalette::Shadow, s.shadow);
    // The same 0.38 of onSurface that AppStyle uses for disabled check boxes and radio buttons, so
    // a disabled control's mark and its label fade alike.
    const QColor disabledText = withOpacity(s.onSurface, 0.38);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, s.surfaceContainerHighest);
    return p;
}

// Builds the sheet by text substitution: a list pairs each token name with a value already rounded
// or written as CSS, and the names in the template are then replaced. To add a themed value, add a
// pair to the list and use its name in the template; a name missing from the list stays in the
// sheet unreplaced.
QString AppTheme::styleSheet() const
{
    // Borders add to a widget's size in the box model, so the padding tokens have the border width
    // taken off. With a field padding of 16 and a focus border of 2, the resting field has 15 + 1
    // and the focused one 14 + 2, and the text stays still when focus arrives.
    const ColorScheme &s = m_scheme;
    // disabledFg is taken from the elevated button and shared by filled, outlined and text
    // buttons, chips and fields, so changing one of those buttons' own disabledForeground does not
    // alter the sheet.
    const ButtonStyle &eb = m_elevatedButton, &fb = m_filledButton, &ob = m_outlinedButton,
                      &tb = m_textButton;
    // A hover or pressed background replaces the normal one instead of lying over it, so for solid
    // buttons the overlay is mixed into the base by its own alpha. Outlined and text buttons rest
    // on a transparent background and can use the overlay colour as it is.
    const auto over = [](const QColor &base, const QColor &overlay) {
        return blend(base, overlay, overlay.alphaF());
    };

    // ${name} tokens; replaced longest first so that no name eats a longer one.
    QList<std::pair<QString, QString>> tokens = {
        {QStringLiteral("surface"), css(s.surface)},
        {QStringLiteral("onSurface"), css(s.onSurface)},
        {QStringLiteral("onSurfaceVariant"), css(s.onSurfaceVariant)},
        {QStringLiteral("hover"), css(withOpacity(s.onSurface, 0.06))},
        {QStringLiteral("press"), css(withOpacity(s.onSurface, 0.10))},
        {QStringLiteral("primary"), css(s.primary)},
        {QStringLiteral("primaryText"), css(m_primaryText)},
        {QStringLiteral("onPrimary"), css(s.onPrimary)},
        {QStringLiteral("primaryContainer"), css(s.primaryContainer)},
        {QStringLiteral("onPrimaryContainer"), css(s.onPrimaryContainer)},
        {QStringLiteral("scrollHandle"), css(withOpacity(s.outline, 0.45))},
        {QStringLiteral("scrollHandleHover"), css(withOpacity(s.outline, 0.75))},
        {QStringLiteral("selection"), css(withOpacity(s.primary, 0.30))},

        {QStringLiteral("appBarBg"), css(m_appBar.background)},
        {QStringLiteral("appBarFg"), css(m_appBar.foreground)},

        {QStringLiteral("cardBg"), css(m_card.background)},
        {QStringLiteral("cardBorder"), css(m_card.border)},
        {QStringLiteral("cardBorderWidth"), QString::number(px(m_card.borderWidth))},
        {QStringLiteral("cardRadius"), QString::number(rpx(m_card.radius))},

        {QStringLiteral("dialogBg"), css(m_dialog.background)},
        {QStringLiteral("dialogTitleColor"), css(m_dialog.title.color)},
        {QStringLiteral("dialogTitleSize"), QString::number(rpx(m_dialog.title.size))},
        {QStringLiteral("dialogContentColor"), css(m_dialog.content.color)},
        {QStringLiteral("dialogContentSize"), QString::number(rpx(m_dialog.content.size))},

        {QStringLiteral("fieldBg"), css(m_field.fill)},
        {QStringLiteral("fieldBorder"), css(m_field.border)},
        {QStringLiteral("fieldFocus"), css(m_field.focusedBorder)},
        {QStringLiteral("fieldFocusWidth"), QString::number(px(m_field.focusedBorderWidth))},
        {QStringLiteral("fieldError"), css(m_field.errorBorder)},
        {QStringLiteral("fieldErrorWidth"), QString::number(px(m_field.errorBorderWidth))},
        {QStringLiteral("fieldDisabledBorder"), css(m_field.disabledBorder)},
        {QStringLiteral("fieldRadius"), QString::number(rpx(m_field.radius))},
        {QStringLiteral("fieldPadV"), QString::number(rpx(m_field.verticalPadding) - 1)},
        {QStringLiteral("fieldPadH"), QString::number(rpx(m_field.horizontalPadding) - 1)},
        {QStringLiteral("fieldFocusPadV"), QString::number(rpx(m_field.verticalPadding) - px(m_field.focusedBorderWidth))},
        {QStringLiteral("fieldFocusPadH"), QString::number(rpx(m_field.horizontalPadding) - px(m_field.focusedBorderWidth))},

        {QStringLiteral("ebBg"), css(eb.background)},
        {QStringLiteral("ebFg"), css(eb.foreground)},
        {QStringLiteral("ebHover"), css(over(eb.background, withOpacity(eb.overlay, 0.65)))},
        {QStringLiteral("ebPress"), css(over(eb.background, eb.overlay))},
        {QStringLiteral("ebDisabledBg"), css(eb.disabledBackground)},
        {QStringLiteral("ebDisabledFg"), css(eb.disabledForeground)},
        {QStringLiteral("btnRadius"), QString::number(rpx(eb.radius))},
        {QStringLiteral("btnPadV"), QString::number(rpx(eb.verticalPadding))},
        {QStringLiteral("btnPadH"), QString::number(rpx(eb.horizontalPadding))},

        {QStringLiteral("fbBg"), css(fb.background)},
        {QStringLiteral("fbFg"), css(fb.foreground)},
        {QStringLiteral("fbHover"), css(over(fb.background, withOpacity(fb.overlay, 0.65)))},
        {QStringLiteral("fbPress"), css(over(fb.background, fb.overlay))},
        {QStringLiteral("fbDisabledBg"), css(fb.disabledBackground)},

        {QStringLiteral("obFg"), css(ob.foreground)},
        {QStringLiteral("obBorder"), css(ob.border)},
        {QStringLiteral("obBorderWidth"), QString::number(px(ob.borderWidth))},
        {QStringLiteral("obHoverBorder"), css(ob.hoveredBorder)},
        {QStringLiteral("obPressBorderWidth"), QString::number(px(ob.pressedBorderWidth))},
        {QStringLiteral("obDisabledBorder"), css(ob.disabledBorder)},
        {QStringLiteral("obOverlay"), css(ob.overlay)},
        {QStringLiteral("obPressOverlay"), css(withOpacity(ob.overlay, 1.5))},
        {QStringLiteral("obPadV"), QString::number(rpx(ob.verticalPadding) - px(ob.borderWidth))},
        {QStringLiteral("obPadH"), QString::number(rpx(ob.horizontalPadding) - px(ob.borderWidth))},
        {QStringLiteral("obPressPadV"), QString::number(rpx(ob.verticalPadding) - px(ob.pressedBorderWidth))},
        {QStringLiteral("obPressPadH"), QString::number(rpx(ob.horizontalPadding) - px(ob.pressedBorderWidth))},

        {QStringLiteral("tbFg"), css(tb.foreground)},
        {QStringLiteral("tbOverlay"), css(tb.overlay)},
        {QStringLiteral("tbPressOverlay"), css(withOpacity(tb.overlay, 1.5))},
        {QStringLiteral("tbPadV"), QString::number(rpx(tb.verticalPadding))},
        {QStringLiteral("tbPadH"), QString::number(rpx(tb.horizontalPadding))},
        {QStringLiteral("disabledFg"), css(eb.disabledForeground)},

        {QStringLiteral("chipBg"), css(m_chip.background)},
        {QStringLiteral("chipHover"), css(blend(m_chip.background, s.onSurface, 0.05))},
        {QStringLiteral("chipSelected"), css(m_chip.selected)},
        {QStringLiteral("chipSelectedHover"), css(blend(m_chip.selected, s.onPrimaryContainer, 0.06))},
        {QStringLiteral("chipDisabled"), css(m_chip.disabled)},
        {QStringLiteral("chipBorder"), css(m_chip.border)},
        {QStringLiteral("chipFg"), css(m_chip.label.color)},
        {QStringLiteral("chipPadV"), QString::number(rpx(m_chip.verticalPadding))},
        {QStringLiteral("chipPadH"), QString::number(rpx(m_chip.horizontalPadding) + 2)},

        {QStringLiteral("tabSelected"), css(m_tabBar.selected)},
        {QStringLiteral("tabUnselected"), css(m_tabBar.unselected)},
        {QStringLiteral("tabIndicator"), css(m_tabBar.indicator)},
        {QStringLiteral("tabOverlay"), css(m_tabBar.overlay)},
        {QStringLiteral("tabIndicatorHeight"), QString::number(rpx(m_tabBar.indicatorHeight))},

        {QStringLiteral("snackBg"), css(m_snackBar.background)},
        {QStringLiteral("snackFg"), css(m_snackBar.text)},
        {QStringLiteral("snackAction"), css(m_snackBar.action)},
        {QStringLiteral("snackRadius"), QString::number(rpx(m_snackBar.radius))},
        {QStringLiteral("snackPadV"), QString::number(rpx(m_snackBar.verticalInset))},
        {QStringLiteral("snackPadH"), QString::number(rpx(m_snackBar.horizontalInset))},

        {QStringLiteral("tipBg"), css(m_tooltip.background)},
        {QStringLiteral("tipFg"), css(m_tooltip.text)},
        {QStringLiteral("tipPadV"), QString::number(rpx(m_tooltip.verticalPadding))},
        {QStringLiteral("tipPadH"), QString::number(rpx(m_tooltip.horizontalPadding))},
        {QStringLiteral("tipSize"), QString::number(rpx(m_tooltip.textSize))},

        {QStringLiteral("divider"), css(m_divider.color)},

        {QStringLiteral("tileRadius"), QString::number(rpx(m_listTile.radius))},
        {QStringLiteral("tileSelected"), css(m_listTile.selectedTile)},
        {QStringLiteral("tileSelectedFg"), css(m_listTile.selectedContent)},
        {QStringLiteral("tilePadV"), QString::number(rpx(m_listTile.verticalPadding) + 4)},
        {QStringLiteral("tilePadH"), QString::number(rpx(m_listTile.horizontalPadding))},

        {QStringLiteral("menuBg"), css(m_menu.background)},
        {QStringLiteral("menuBorder"), css(m_menu.border)},

        {QStringLiteral("progress"), css(m_selection.progress)},
        {QStringLiteral("progressTrack"), css(m_selection.progressTrack)},
        {QStringLiteral("progressRadius"), QString::number(rpx(m_selection.progressRadius))},
        {QStringLiteral("progressHeight"), QString::number(rpx(m_selection.progressMinHeight))},
        {QStringLiteral("sliderActive"), css(m_selection.sliderActive)},
        {QStringLiteral("sliderInactive"), css(m_selection.sliderInactive)},
        {QStringLiteral("sliderThumb"), css(m_selection.sliderThumb)},
        {QStringLiteral("sliderTrack"), QString::number(rpx(m_selection.sliderTrackHeight))},
        {QStringLiteral("sliderThumbSize"), QString::number(rpx(m_selection.sliderThumbRadius * 2))},
        {QStringLiteral("sliderThumbRadius"), QString::number(rpx(m_selection.sliderThumbRadius))},
        {QStringLiteral("sliderThumbMargin"), QString::number(rpx(m_selection.sliderThumbRadius - m_selection.sliderTrackHeight / 2))},
    };

    // Between rules of equal weight the later one wins, so the order inside a group counts: for a
    // chip, disabled comes last and beats hover and checked. Selectors such as [variant="text"],
    // [segment="true"] and [chip="true"] match dynamic properties, some of them set in
    // AppStyle::polish(). Qt matches these when it polishes a widget, so code that changes such a
    // property later must have the widget polished again.
    QString sheet = QString::fromUtf8(R"css(
QMainWindow, QStackedWidget#pageStack { background: ${surface}; }
QDialog { background: ${dialogBg}; }
QLabel[role="dialogTitle"] { color: ${dialogTitleColor}; font-size: ${dialogTitleSize}px; font-weight: 700; }
QLabel[role="dialogContent"] { color: ${dialogContentColor}; font-size: ${dialogContentSize}px; }

QToolTip { background: ${tipBg}; color: ${tipFg}; border: none; border-radius: 8px;
           padding: ${tipPadV}px ${tipPadH}px; font-size: ${tipSize}px; }

QPushButton { background: ${ebBg}; color: ${ebFg}; border: none; border-radius: ${btnRadius}px;
              padding: ${btnPadV}px ${btnPadH}px; }
QPushButton:hover { background: ${ebHover}; }
QPushButton:pressed { background: ${ebPress}; }
QPushButton:disabled { background: ${ebDisabledBg}; color: ${ebDisabledFg}; }
QPushButton[segment="true"] { background: ${chipBg}; color: ${onSurfaceVariant}; }
QPushButton[segment="true"]:hover { background: ${chipHover}; }
QPushButton[segment="true"]:checked { background: ${primary}; color: ${onPrimary}; }
QPushButton[segment="true"]:checked:hover { background: ${ebHover}; }
QPushButton[variant="filled"] { background: ${fbBg}; color: ${fbFg}; }
QPushButton[variant="filled"]:hover { background: ${fbHover}; }
QPushButton[variant="filled"]:pressed { background: ${fbPress}; }
QPushButton[variant="filled"]:disabled { background: ${fbDisabledBg}; color: ${disabledFg}; }
QPushButton[variant="outlined"] { background: transparent; color: ${obFg};
              border: ${obBorderWidth}px solid ${obBorder}; padding: ${obPadV}px ${obPadH}px; }
QPushButton[variant="outlined"]:hover { background: ${obOverlay}; border-color: ${obHoverBorder}; }
QPushButton[variant="outlined"]:pressed { background: ${obPressOverlay}; border: ${obPressBorderWidth}px solid ${obHoverBorder};
              padding: ${obPressPadV}px ${obPressPadH}px; }
QPushButton[variant="outlined"]:disabled { color: ${disabledFg}; border-color: ${obDisabledBorder}; }
QPushButton[variant="text"] { background: transparent; color: ${tbFg}; padding: ${tbPadV}px ${tbPadH}px; }
QPushButton[variant="text"]:hover { background: ${tbOverlay}; }
QPushButton[variant="text"]:pressed { background: ${tbPressOverlay}; }
QPushButton[variant="text"]:disabled { background: transparent; color: ${disabledFg}; }
QPushButton[variant="filled"]:checked, QPushButton[variant="outlined"]:checked, QPushButton[variant="text"]:checked {
    background: ${primaryContainer}; color: ${onPrimaryContainer}; border: ${obPressBorderWidth}px solid ${primary};
    padding: ${obPressPadV}px ${obPressPadH}px; }

QPushButton[chip="true"] { background: ${chipBg}; color: ${chipFg}; border: 1px solid ${chipBorder};
              border-radius: 16px; padding: ${chipPadV}px ${chipPadH}px; min-height: 22px; max-height: 22px; }
QPushButton[chip="true"]:hover { background: ${chipHover}; }
QPushButton[chip="true"]:checked { background: ${chipSelected}; color: ${onPrimaryContainer}; border-color: ${primary}; }
QPushButton[chip="true"]:checked:hover { background: ${chipSelectedHover}; }
QPushButton[chip="true"]:disabled { background: ${chipDisabled}; color: ${disabledFg}; }

QToolButton { background: transparent; color: ${onSurfaceVariant}; border: none; border-radius: 10px; padding: 6px; }
QToolButton:hover { background: ${hover}; }
QToolButton:pressed { background: ${press}; }
QToolButton:checked { background: ${primaryContainer}; color: ${onPrimaryContainer}; }

QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit, QDateTimeEdit {
    background: ${fieldBg}; color: ${onSurface}; border: 1px solid ${fieldBorder}; border-radius: ${fieldRadius}px;
    padding: ${fieldPadV}px ${fieldPadH}px; selection-background-color: ${selection}; selection-color: ${onSurface}; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus,
QDateEdit:focus, QTimeEdit:focus, QDateTimeEdit:focus {
    border: ${fieldFocusWidth}px solid ${fieldFocus}; padding: ${fieldFocusPadV}px ${fieldFocusPadH}px; }
QLineEdit[error="true"], QPlainTextEdit[error="true"], QTextEdit[error="true"], QComboBox[error="true"] {
    border: ${fieldErrorWidth}px solid ${fieldError}; }
QLineEdit[error="true"]:focus, QPlainTextEdit[error="true"]:focus, QTextEdit[error="true"]:focus, QComboBox[error="true"]:focus {
    border: ${fieldFocusWidth}px solid ${fieldError}; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled, QSpinBox:disabled,
QDoubleSpinBox:disabled { border-color: ${fieldDisabledBorder}; color: ${disabledFg}; }
QComboBox::drop-down { border: none; width: 28px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: border; width: 24px; border: none;
    background: transparent; }
QAbstractSpinBox::up-button { subcontrol-position: top right; margin: 6px 6px 0 0; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; margin: 0 6px 6px 0; }
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background: ${hover}; border-radius: 6px; }
QAbstractSpinBox::up-arrow { image: url(:/assets/icons/arrow_up.svg); width: 12px; height: 12px; }
QAbstractSpinBox::down-arrow { image: url(:/assets/icons/arrow_down.svg); width: 12px; height: 12px; }
QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::down-arrow:disabled { image: none; }
QComboBox QAbstractItemView { background: ${menuBg}; border: 1px solid ${menuBorder};
    selection-background-color: ${tileSelected}; selection-color: ${onSurface}; outline: 0; }

QFrame[card="true"] { background: ${cardBg}; border: ${cardBorderWidth}px solid ${cardBorder}; border-radius: ${cardRadius}px; }
QFrame[snackBar="true"] { background: ${snackBg}; border: none; border-radius: ${snackRadius}px; }
QFrame[snackBar="true"] QLabel { color: ${snackFg}; font-size: 14px; font-weight: 500; background: transparent; }
QFrame[snackBar="true"] QPushButton { background: transparent; color: ${snackAction}; padding: 6px 10px; }
QFrame[snackBar="true"] QPushButton:hover { background: rgba(255, 255, 255, 20); }
QFrame[divider="true"] { background: ${divider}; border: none; min-height: 1px; max-height: 1px; }

QTabWidget::pane { border: none; border-top: 1px solid ${divider}; }
QTabBar::tab { background: transparent; color: ${onSurfaceVariant}; border: none;
    border-bottom: ${tabIndicatorHeight}px solid transparent; padding: 10px 18px; }
QTabBar::tab:hover { background: ${tabOverlay}; }
QTabBar::tab:selected { color: ${primaryText}; border-bottom-color: ${primary}; }
QWidget[appBar="true"] QTabBar::tab { color: ${tabUnselected}; }
QWidget[appBar="true"] QTabBar::tab:selected { color: ${tabSelected}; border-bottom-color: ${tabIndicator}; }
QToolBar { background: ${appBarBg}; color: ${appBarFg}; border: none; spacing: 8px; }

QListView, QTreeView, QTableView { background: transparent; border: none; outline: 0; }
QListView::item { border-radius: ${tileRadius}px; padding: ${tilePadV}px ${tilePadH}px; color: ${onSurface}; }
QListView::item:hover, QTreeView::item:hover { background: ${hover}; }
QListView::item:selected, QTreeView::item:selected { background: ${primaryContainer}; color: ${onPrimaryContainer}; }
QCalendarWidget QAbstractItemView { background: ${fieldBg}; color: ${onSurface};
    selection-background-color: ${primary}; selection-color: ${onPrimary}; }
QCalendarWidget QAbstractItemView:disabled { color: ${disabledFg}; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background: ${surface}; }
QCalendarWidget QToolButton { color: ${onSurface}; }
QHeaderView::section { background: ${surface}; color: ${onSurfaceVariant}; border: none;
    border-bottom: 1px solid ${divider}; padding: 8px 12px; font-weight: 600; }

QMenu { background: ${menuBg}; border: 1px solid ${menuBorder}; padding: 6px; }
QMenu::item { padding: 8px 20px; border-radius: 8px; color: ${onSurface}; }
QMenu::item:selected { background: ${tileSelected}; }
QMenu::separator { height: 1px; background: ${divider}; margin: 4px 8px; }

QProgressBar { background: ${progressTrack}; border: none; border-radius: ${progressRadius}px;
    min-height: ${progressHeight}px; color: ${onSurface}; text-align: center; }
QProgressBar[textVisible="false"] { max-height: ${progressHeight}px; }
QProgressBar::chunk { background: ${progress}; border-radius: ${progressRadius}px; }
QSlider:horizontal { min-height: ${sliderThumbSize}px; }
QSlider::groove:horizontal { height: ${sliderTrack}px; background: ${sliderInactive}; border-radius: 2px; }
QSlider::sub-page:horizontal { background: ${sliderActive}; border-radius: 2px; }
QSlider::handle:horizontal { background: ${sliderThumb}; width: ${sliderThumbSize}px; height: ${sliderThumbSize}px;
    margin: -${sliderThumbMargin}px 0; border-radius: ${sliderThumbRadius}px; }

QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: ${scrollHandle}; border-radius: 3px; }
QScrollBar::handle:hover { background: ${scrollHandleHover}; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QScrollArea { background: transparent; border: none; }
QCheckBox, QRadioButton { spacing: 10px; color: ${onSurface}; background: transparent; }
)css");

    // Names of equal length may come out in any order, which does no harm as they are different
    // names.
    std::sort(tokens.begin(), tokens.end(),
              [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    // The closing brace is part of the searched text, so ${primary} does not match inside
    // ${primaryText}. Every occurrence is replaced, a token the template does not use changes
    // nothing, and the inserted colours and numbers hold no ${ that a later round could pick up.
    for (const auto &[name, value] : tokens)
        sheet.replace(QString(u"${" % name % u'}'), value);
    return sheet;
}

// The order is the preference: Qt takes the first family it can find and turns to later ones for
// characters that one lacks. TextStyle::font() uses this list, so a change here reaches the text
// of every role.
QStringList AppTheme::fontFamilies()
{
    // The bundled Khmer face leads; it has no Latin letters, so a Latin sans face follows
    // before the Khmer fallbacks.
    return {QStringLiteral("Noto Sans Khmer"), QStringLiteral("NotoSansKhmer"), QStringLiteral("Noto Sans"),
            QStringLiteral("Segoe UI"),        QStringLiteral("Khmer OS System"), QStringLiteral("Khmer OS"),
            QStringLiteral("Khmer Sangam MN"), QStringLiteral("Noto Serif Khmer"), QStringLiteral("Arial Unicode MS")};
}

// Reports whether the bundled fonts are complete, for callers that want to know.
bool AppTheme::loadFonts()
{
    const BundledFonts &fonts = bundledFonts();
    return fonts.complete;
}

// Can be called again to switch themes while the application runs. The steps build on one another,
// so keep their order: fonts, stored theme, style, palettes, default font, style sheet.
void AppTheme::apply(QApplication &app, const AppTheme &theme)
{
    // The result is ignored on purpose of the flow here: with a bundled face absent, text falls
    // back to the installed families named in fontFamilies().
    loadFonts();
    // Installing the style and the sheet polishes widgets that already exist, and
    // AppStyle::polish() reads current() for fonts and shadows. Stored any later, the theme would
    // leave those widgets with the previous one's values.
    currentTheme() = theme;
    // The application takes ownership of the new style and deletes the one it replaces, and the
    // proxy owns the Fusion style it wraps, so nothing here needs deleting.
    QApplication::setStyle(new AppStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    const QPalette palette = theme.palette();
    QApplication::setPalette(palette);
    // A desktop theme gives these classes palettes of their own (a dark desktop's black item
    // views and menus), and the application's palette does not replace them: the theme's does.
    static const char *const kClassesWithDesktopPalettes[] = {
        "QToolButton", "QAbstractButton", "QCheckBox", "QRadioButton", "QHeaderView", "QAbstractItemView",
        "QMessageBoxLabel", "QTabBar", "QLabel", "QGroupBox", "QMenu", "QMenuBar", "QTextEdit", "QTextControl",
        "QLineEdit", "QComboBox", "QAbstractSpinBox",
    };
    // Has to follow the general setPalette() call, because setting a palette without a class name
    // discards the palettes set for single classes.
    for (const char *className : kClassesWithDesktopPalettes)
        QApplication::setPalette(palette, className);
    // The default for widgets with no font of their own; buttons get theirs from
    // AppStyle::polish().
    QApplication::setFont(theme.font(TextRole::bodyMedium));
    // Comes last, so that when Qt polishes the widgets again for the new sheet, the style,
    // palettes and font are already those of the new theme.
    app.setStyleSheet(theme.styleSheet());
}

// The reference stays valid for the life of the program, but a later apply() assigns over the same
// object, so a holder sees the new theme's values. Copy the theme to keep the old ones. No lock
// guards it, so it belongs to the GUI thread.
const AppTheme &AppTheme::current()
{
    return currentTheme();
}

// Shows height as a shadow below the widget. A widget can hold one graphics effect at a time, so
// this replaces any effect already there, whatever its kind; AppStyle::polish() checks for an
// existing one before calling.
void AppTheme::setElevation(QWidget *widget, qreal elevation, const QColor &shadow)
{
    if (!widget)
        return;
    if (elevation <= 0) {
        // Setting a null effect also deletes the old one, so a widget can be brought back to flat
        // with elevation 0.
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = new QGraphicsDropShadowEffect(widget);
    // Blur and offset both grow with elevation. A light card at 1 gets a blur radius of 9 and an
    // offset of 2 downwards; a value of 3 gives 19 and 4.
    effect->setBlurRadius(4 + elevation * 5);
    effect->setOffset(0, 1 + elevation);
    effect->setColor(shadow);
    // The widget owns the effect from here on and deletes it when another is set or the widget
    // goes away.
    widget->setGraphicsEffect(effect);
}

} // namespace zv
