/*
 * Builds the configuration form of one target, fills it from a record and reads it back as form
 * values. A record goes through setRecord and formValuesFromRecord into fill, which writes the
 * widgets; values collects them again when the page saves. The theme mode and OTP provider live in
 * strings beside their button groups, so clicks and fill both have to keep string and buttons in
 * step. AppBarPreview draws a sample bar that is refreshed whenever a colour field changes.
 */
#include "feature/app_config/presentation/widgets/app_config_form.h"

#include "core/theme/app_theme.h"
#include "feature/app_config/presentation/widgets/color_picker.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/font_size.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

using appconfig::AppConfigFormValues;

namespace {

// Shared by both version fields, so a badly formed version gets the same message in either.
const QString versionMessage = QStringLiteral("Use a version like 1.2.0");

// The default colour is an invalid QColor, which adds no style sheet and so leaves the label its
// usual text colour.
QLabel *label(const QString &text, TextRole role, QWidget *parent, const QColor &color = {})
{
    auto *l = plainLabel(text, parent);
    l->setFont(AppTheme::current().font(role));
    l->setWordWrap(true);
    if (color.isValid())
        l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return l;
}

// A titled card holding one section of the form.
QFrame *sectionCard(const QString &icon, const QString &title, const QString &name, QVBoxLayout *&content,
                    QWidget *parent)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    // The selector names this one frame. A bare QFrame rule would also match the labels inside,
    // since QLabel is a QFrame, and draw a border round each of them.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                            .arg(name, s.surfaceContainerLowest.name(), s.outlineVariant.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    auto *badge = plainLabel(icon, card);
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; font-size: 15px;")
                             .arg(withOpacity(s.primary, 0.15).name(QColor::HexArgb),
                                  AppTheme::current().primaryText().name()));
    auto *heading = label(title, TextRole::titleMedium, card);
    QFont f = heading->font();
    f.setWeight(QFont::DemiBold);
    heading->setFont(f);
    head->addWidget(badge);
    head->addWidget(heading, 1);
    column->addLayout(head);
    // Hands the card's column back through the reference, so the caller's pointer now leads into
    // this section and its next addWidget calls land here.
    content = column;
    return card;
}

// "Gradient (optional)" between two fading lines.
QWidget *gradientDivider(QWidget *parent)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    // Each line is solid at the end next to the text and fades outwards: true runs from
    // transparent to solid for the left side, false the other way round for the right.
    const auto line = [&](bool leftToRight) {
        auto *f = new QFrame(row);
        f->setFixedHeight(1);
        f->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2);")
                             .arg(leftToRight ? QStringLiteral("transparent") : s.outlineVariant.name(),
                                  leftToRight ? s.outlineVariant.name() : QStringLiteral("transparent")));
        return f;
    };
    layout->addWidget(line(true), 1);
    layout->addWidget(label(QStringLiteral("Gradient (optional)"), TextRole::labelMedium, row, s.onSurfaceVariant));
    layout->addWidget(line(false), 1);
    return row;
}

// Checkable, but not exclusive by itself; that comes from the group segments puts it in.
QPushButton *segment(const QString &text, const QString &name, QWidget *parent)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; background: %2; color: %4; padding: 6px 14px; }"
                                    " QPushButton:checked { background: %3; color: %4; font-weight: 600; }")
                         .arg(s.outline.name(), s.surface.name(), withOpacity(s.primary, 0.18).name(QColor::HexArgb),
                              s.onSurface.name()));
    return b;
}

// Makes one button for each pair of value and text. The value goes into the "value" property,
// which select and the click handlers read, and into the object name: prefix "theme_" with value
// "dark" gives "theme_dark".
QButtonGroup *segments(const QString &prefix, const QList<std::pair<QString, QString>> &items, QWidget *parent,
                       QHBoxLayout *row)
{
    auto *group = new QButtonGroup(parent);
    for (const auto &[value, text] : items) {
        auto *b = segment(text, prefix + value, parent);
        b->setProperty("value", value);
        group->addButton(b);
        row->addWidget(b, 1);
    }
    return group;
}

void select(QButtonGroup *group, const QString &value)
{
    // An exclusive group refuses to uncheck its checked button, so exclusiveness is lifted while
    // the marks are set. A value that matches no button then leaves none checked: with "light"
    // checked and "blue" given, all end up unchecked, where an exclusive group would still show
    // "light".
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(b->property("value").toString() == value);
    group->setExclusive(true);
}

QString themeIcon(const QString &mode)
{
    if (mode == QLatin1String("dark"))
        return QStringLiteral("☾ ");
    if (mode == QLatin1String("system"))
        return QStringLiteral("◐ ");
    // Also the answer for a mode that is none of the three known ones.
    return QStringLiteral("☀ ");
}

// An empty hint leaves the field's hint untouched. Only the release notes ask for more than one
// line.
CustomTextField *textField(const QString &text, const QString &name, const QString &hint, QWidget *parent,
                           int lines = 1)
{
    auto *f = new CustomTextField(text, lines, parent);
    f->setObjectName(name);
    if (!hint.isEmpty())
        f->setHint(hint);
    return f;
}

// The minimum supported version may not be newer than the latest one.
std::optional<QString> minimumVersionProblem(const QString &minimum, const QString &latest)
{
    const VersionReading low = readVersion(minimum);
    const VersionReading high = readVersion(latest);
    // Compares only when both texts can be read; a malformed version is left to the format check.
    // Equal versions pass: minimum 2.0.0 with latest 2.0.0 is fine, while 2.0.0 with latest 1.9.0
    // returns the message.
    if (low.ok() && high.ok() && compareVersions(low.parts, high.parts) > 0)
        return QStringLiteral("Must not be newer than the latest version");
    return std::nullopt;
}

CustomTextField::Validator versionValidator()
{
    // No value means the text passes; otherwise the returned text is the message to show. The
    // lambda captures nothing, so it can outlive this call.
    return [](const QString &text) -> std::optional<QString> {
        if (appconfig::isValidVersion(text))
            return std::nullopt;
        return versionMessage;
    };
}

} // namespace

AppBarPreview::AppBarPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appBarPreview"));
    // The same height as in sizeHint; paintEvent stretches its text boxes over the full height, so
    // they follow a change here.
    setFixedHeight(52);
    setMinimumWidth(240);
}

void AppBarPreview::setColors(const appconfig::AppBarPreviewColors &colors)
{
    m_colors = colors;
    // Only schedules a repaint, so several colour changes in a row, as when a record is filled in,
    // can end in a single paint.
    update();
}

void AppBarPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath path;
    path.addRoundedRect(r, 12, 12);
    // The two gradient colours may be dereferenced only after this check; without a full gradient
    // the plain background is used.
    if (m_colors.hasGradient()) {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, *m_colors.gradientStart);
        g.setColorAt(1, *m_colors.gradientEnd);
        p.fillPath(path, g);
    } else {
        p.fillPath(path, m_colors.background);
    }
    p.setPen(m_colors.foreground);
    QFont f = font();
    f = scaledFont(f, 1.1);
    p.setFont(f);
    p.drawText(QRectF(14, 0, 24, r.height()), Qt::AlignVCenter, QStringLiteral("←"));
    f.setWeight(QFont::DemiBold);
    // The painter holds its own copy of the font, so each change of weight has to be set again
    // before the next text is drawn.
    p.setFont(f);
    // The title ends where the first right-hand icon begins, at width minus 76. At a width of 360
    // it spans 44 to 284, the icons take 284 to 312 and 318 to 346, and 14 remain at the right, as
    // at the left.
    p.drawText(QRectF(44, 0, r.width() - 120, r.height()), Qt::AlignVCenter, QStringLiteral("App Bar Preview"));
    f.setWeight(QFont::Normal);
    p.setFont(f);
    p.drawText(QRectF(r.width() - 76, 0, 28, r.height()), Qt::AlignCenter, QStringLiteral("○"));
    p.drawText(QRectF(r.width() - 42, 0, 28, r.height()), Qt::AlignCenter, QStringLiteral("□"));
}

// Builds the sections from top to bottom and fills them last. Most widget pointers have no value
// until their section is built, so nothing that reads the fields, such as fill or refreshPreview,
// may run earlier.
AppConfigForm::AppConfigForm(QString target, std::function<void()> onSave, QWidget *parent)
    : QWidget(parent), m_target(std::move(target)), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("app_config_form_") + m_target);
    const ColorScheme &s = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Points at the column of the section opened last. Each sectionCard call moves it, so widgets
    // must be added after their own card and before the next.
    QVBoxLayout *c = nullptr;

    // Colours.
    column->addWidget(sectionCard(QStringLiteral("●"), QStringLiteral("Colors"), QStringLiteral("colorsSection"), c, this));
    // The form is only the first parent of such widgets; adding them to the section's layout makes
    // them children of the card.
    c->addWidget(label(QStringLiteral("Preview"), TextRole::labelMedium, this, s.onSurfaceVariant));
    m_preview = new AppBarPreview(this);
    c->addWidget(m_preview);
    const auto colorField = [&](const QString &text, const QString &name, bool optional) {
        auto *f = new ColorPickerField(text, optional, this);
        f->setObjectName(name);
        // Connected while later fields are still missing. That holds because no text is set before
        // fill at the end of the constructor.
        connect(f, &ColorPickerField::textChanged, this, &AppConfigForm::refreshPreview);
        c->addWidget(f);
        return f;
    };
    m_primary = colorField(QStringLiteral("Primary Color"), QStringLiteral("primaryColorField"), false);
    m_appBar = colorField(QStringLiteral("App Bar Color"), QStringLiteral("appBarColorField"), false);
    m_textColor = colorField(QStringLiteral("App Bar Text Color"), QStringLiteral("textColorField"), false);
    c->addWidget(gradientDivider(this));
    m_gradientStart = colorField(QStringLiteral("Gradient Start"), QStringLiteral("gradientStartField"), true);
    m_gradientEnd = colorField(QStringLiteral("Gradient End"), QStringLiteral("gradientEndField"), true);

    // Branding.
    column->addWidget(sectionCard(QStringLiteral("✎"), QStringLiteral("Branding"), QStringLiteral("brandingSection"), c, this));
    m_logoUrl = textField(QStringLiteral("Logo URL (optional)"), QStringLiteral("logoUrlField"),
                          QStringLiteral("https://cdn.example.com/logo.png"), this);
    m_logoUrl->setKeyboardType(Qt::ImhUrlCharactersOnly);
    m_location = textField(QStringLiteral("Default Location"), QStringLiteral("locationDefaultField"), {}, this);
    m_location->setValidator([](const QString &text) -> std::optional<QString> {
        // A location of blanks alone trims to nothing and is refused. Only the check trims; values
        // returns the text as typed.
        if (text.trimmed().isEmpty())
            return QStringLiteral("Required");
        return std::nullopt;
    });
    c->addWidget(m_logoUrl);
    c->addWidget(m_location);

    // Theme.
    column->addWidget(sectionCard(QStringLiteral("◐"), QStringLiteral("Theme"), QStringLiteral("themeSection"), c, this));
    c->addWidget(label(QStringLiteral("Theme Mode"), TextRole::labelLarge, this));
    auto *themeRow = new QHBoxLayout;
    themeRow->setSpacing(0);
    QList<std::pair<QString, QString>> themes;
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("system")})
        themes.append({mode, themeIcon(mode) + mode.left(1).toUpper() + mode.mid(1)});
    m_themeGroup = segments(QStringLiteral("theme_"), themes, this, themeRow);
    // buttonClicked comes from a press and not from setChecked, so this handler does not run when
    // fill selects a button; fill sets m_themeMode itself.
    connect(m_themeGroup, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton *b) { m_themeMode = b->property("value").toString(); });
    c->addLayout(themeRow);

    // Phone login OTP: the customer app's only.
    if (m_target == appconfig::customerTarget) {
        // For the seller this block is skipped and m_otpGroup and m_otpNote stay null, so code
        // that uses them must check first.
        column->addWidget(sectionCard(QStringLiteral("#"), QStringLiteral("Phone Login OTP"), QStringLiteral("otpSection"), c,
                                      this));
        c->addWidget(label(QStringLiteral("Which service sends the verification SMS for phone login, registration and "
                                          "password reset in the customer app. Apps pick up a change on their next launch."),
                           TextRole::bodyMedium, this, s.onSurfaceVariant));
        auto *otpRow = new QHBoxLayout;
        otpRow->setSpacing(0);
        m_otpGroup = segments(QStringLiteral("otp_"), {{QStringLiteral("firebase"), QStringLiteral("Firebase")},
                               {QStringLiteral("mekongsms"), QStringLiteral("MekongSMS")}},
                              this, otpRow);
        connect(m_otpGroup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *b) {
            // Set before the note is refreshed, because the note's text is chosen from this
            // string.
            m_otpProvider = b->property("value").toString();
            refreshOtpNote();
        });
        c->addLayout(otpRow);
        // Starts empty; the fill at the end of the constructor gives it its first text.
        m_otpNote = label({}, TextRole::bodySmall, this, s.onSurfaceVariant);
        m_otpNote->setObjectName(QStringLiteral("otpNote"));
        QFont italic = m_otpNote->font();
        italic.setItalic(true);
        m_otpNote->setFont(italic);
        c->addWidget(m_otpNote);
    }

    // Campaign.
    column->addWidget(sectionCard(QStringLiteral("★"), QStringLiteral("Campaign (optional)"), QStringLiteral("campaignSection"),
                                  c, this));
    m_campaignName = textField(QStringLiteral("Campaign Name"), QStringLiteral("campaignNameField"),
                               QStringLiteral("e.g. Khmer New Year Sale"), this);
    m_campaignBadge = textField(QStringLiteral("Campaign Badge Text"), QStringLiteral("campaignBadgeField"),
                                QStringLiteral("e.g. SALE"), this);
    c->addWidget(m_campaignName);
    c->addWidget(m_campaignBadge);

    // Version.
    column->addWidget(sectionCard(QStringLiteral("↑"), QStringLiteral("App Version"), QStringLiteral("versionSection"), c, this));
    c->addWidget(label(QStringLiteral("Controls the \"Update available\" prompt in the customer app. Leave the latest "
                                      "version blank to disable the prompt."),
                       TextRole::bodyMedium, this, s.onSurfaceVariant));
    m_latest = textField(QStringLiteral("Latest Version"), QStringLiteral("latestVersionField"), QStringLiteral("e.g. 1.2.0"),
                         this);
    m_minimum = textField(QStringLiteral("Minimum Supported Version"), QStringLiteral("minSupportedVersionField"),
                          QStringLiteral("e.g. 1.0.0 — older versions are forced to update"), this);
    for (CustomTextField *f : {m_latest, m_minimum}) {
        f->setKeyboardType(Qt::ImhFormattedNumbersOnly);
        f->setValidator(versionValidator());
    }
    // A minimum above the latest version would send every user to an update that does not exist.
    m_minimum->setValidator([latest = m_latest](const QString &text) -> std::optional<QString> {
        // Format first, so that a malformed minimum gets the format message and only a valid one
        // is compared.
        if (!appconfig::isValidVersion(text))
            return versionMessage;
        // The field is captured, not its text, so the minimum is compared with whatever the latest
        // version field holds at the moment of checking.
        return minimumVersionProblem(text, latest->text());
    });
    m_notes = textField(QStringLiteral("What's New (optional)"), QStringLiteral("releaseNotesField"),
                        QStringLiteral("Shown in the update dialog body"), this, 3);
    m_androidUrl = textField(QStringLiteral("Play Store URL (Android)"), QStringLiteral("androidStoreUrlField"),
                             QStringLiteral("https://play.google.com/store/apps/details?id=com.example.app"), this);
    m_iosUrl = textField(QStringLiteral("App Store URL (iOS)"), QStringLiteral("iosStoreUrlField"),
                         QStringLiteral("https://apps.apple.com/app/id000000000"), this);
    m_androidUrl->setKeyboardType(Qt::ImhUrlCharactersOnly);
    m_iosUrl->setKeyboardType(Qt::ImhUrlCharactersOnly);
    // The order of this list is the order on screen.
    for (CustomTextField *f : {m_latest, m_minimum, m_notes, m_androidUrl, m_iosUrl})
        c->addWidget(f);
    auto *forceRow = new QHBoxLayout;
    auto *forceTexts = new QVBoxLayout;
    forceTexts->addWidget(label(QStringLiteral("Force update"), TextRole::titleSmall, this));
    forceTexts->addWidget(label(QStringLiteral("Block the app until users update, regardless of version."),
                                TextRole::bodySmall, this, s.onSurfaceVariant));
    m_force = new QCheckBox(this);
    m_force->setObjectName(QStringLiteral("forceUpdateSwitch"));
    m_force->setCursor(Qt::PointingHandCursor);
    forceRow->addLayout(forceTexts, 1);
    forceRow->addWidget(m_force);
    c->addLayout(forceRow);

    // Starts out with the save handler in place; the page calls setSaveState right after it has
    // built the form, which then decides whether a press counts.
    m_save = CustomButtons::primaryElevatedButton(AppTheme::current(), QStringLiteral("Save Configuration"), m_onSave,
                                                  false, PrimaryElevatedButton::fullWidth, this);
    m_save->setObjectName(QStringLiteral("saveConfigButton"));
    column->addWidget(m_save);

    // Gives every field the value of an empty record before a real one arrives. m_generation stays
    // at -1, so the first setRecord still fills the form, even with generation 0.
    fill(appconfig::formValuesFromRecord({}));
}

void AppConfigForm::setRecord(const QJsonObject &record, int generation)
{
    // The page calls this on every state change, and filling again would wipe out what the user
    // typed. If generation 3 is shown and a save starts, the state still says 3 and the edits
    // stay; generation 4 replaces them.
    if (generation == m_generation)
        return;
    m_generation = generation;
    fill(appconfig::formValuesFromRecord(record));
}

// Overwrites all fields, edited or not, so setRecord must decide beforehand whether the record is
// a new one.
void AppConfigForm::fill(const AppConfigFormValues &v)
{
    m_primary->setText(v.primaryColor);
    m_appBar->setText(v.appBarColor);
    m_textColor->setText(v.textColor);
    m_gradientStart->setText(v.gradientStart);
    m_gradientEnd->setText(v.gradientEnd);
    m_logoUrl->setText(v.logoUrl);
    m_location->setText(v.locationDefault);
    m_campaignName->setText(v.campaignName);
    m_campaignBadge->setText(v.campaignBadge);
    m_latest->setText(v.latestVersion);
    m_minimum->setText(v.minSupportedVersion);
    m_notes->setText(v.releaseNotes);
    m_androidUrl->setText(v.androidStoreUrl);
    m_iosUrl->setText(v.iosStoreUrl);
    m_force->setChecked(v.forceUpdate);
    // The string is stored as given, even when no button matches it, and values later returns it
    // unchanged.
    m_themeMode = v.themeMode;
    select(m_themeGroup, m_themeMode);
    m_otpProvider = v.otpProvider;
    // The seller's form has no such group, but the provider above is kept all the same and goes
    // back out through values.
    if (m_otpGroup)
        select(m_otpGroup, m_otpProvider);
    refreshOtpNote();
    // Comes after the colour fields are set, since it reads their current text.
    refreshPreview();
}

// Returns the texts as they stand, neither checked nor trimmed; the page calls validate first.
// Theme and provider come from the strings rather than from the checked buttons. A field added to
// the form has to be added both here and in fill, or its value is lost between load and save.
AppConfigFormValues AppConfigForm::values() const
{
    AppConfigFormValues v;
    v.primaryColor = m_primary->text();
    v.appBarColor = m_appBar->text();
    v.textColor = m_textColor->text();
    v.gradientStart = m_gradientStart->text();
    v.gradientEnd = m_gradientEnd->text();
    v.logoUrl = m_logoUrl->text();
    v.locationDefault = m_location->text();
    v.themeMode = m_themeMode;
    v.otpProvider = m_otpProvider;
    v.campaignName = m_campaignName->text();
    v.campaignBadge = m_campaignBadge->text();
    v.latestVersion = m_latest->text();
    v.minSupportedVersion = m_minimum->text();
    v.releaseNotes = m_notes->text();
    v.androidStoreUrl = m_androidUrl->text();
    v.iosStoreUrl = m_iosUrl->text();
    v.forceUpdate = m_force->isChecked();
    return v;
}

bool AppConfigForm::validate()
{
    bool ok = true;
    // The field's check stands on the left of && so that it runs even after an earlier failure,
    // and every bad field shows its message. With ok first, an empty location would hide a bad
    // version. Only these three fields can hold up a save here.
    for (CustomTextField *f : {m_location, m_latest, m_minimum})
        ok = f->validate() && ok;
    return ok;
}

void AppConfigForm::setSaveState(bool busy, bool canSave)
{
    m_save->setLoading(busy);
    // An empty function takes the handler away. This is separate from the ring: during a load busy
    // is false and canSave is false too, so the button shows no ring but still ignores presses.
    m_save->setOnPressed(canSave ? m_onSave : std::function<void()>{});
}

void AppConfigForm::refreshPreview()
{
    // Runs on each change of a colour field, so previewColors must cope with half-typed colours.
    // The primary colour is not among its inputs.
    m_preview->setColors(appconfig::previewColors(m_appBar->text(), m_gradientStart->text(), m_gradientEnd->text(),
                                                  m_textColor->text()));
}

void AppConfigForm::refreshOtpNote()
{
    // fill calls this for both targets, and the seller's form has no note.
    if (!m_otpNote)
        return;
    // Every provider other than "firebase" gets the second text, an unknown or empty one included.
    m_otpNote->setText(m_otpProvider == QLatin1String("firebase")
                           ? QStringLiteral("Firebase: SMS is sent and verified by Google Firebase on the device "
                                            "(billed by Firebase).")
                           : QStringLiteral("MekongSMS: the backend sends a 6-digit code via MekongSMS (requires "
                                            "MEKONGSMS_* credentials on the server)."));
}

} // namespace zv
