/*
 * Builds the form for creating or editing a platform category and the window that holds it.
 * m_input is the shared state: it is seeded from the edited category, the toggles, combo boxes and
 * picture tiles write to it as they are used, and readFields copies the text fields into it on
 * submit. submit then runs the checks, platformCategoryFieldMap turns m_input into request fields,
 * and send passes these with any picked files to the cubit. On success the form emits saved, which
 * closes the dialog or sheet chosen by openPlatformCategoryForm.
 */
#include "feature/category/presentation/widgets/platform_category_form.h"

#include "shared/widgets/form_problems.h"

#include "core/errors/error_message.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/utils/job.h"
#include "core/utils/ordered_json.h"
#include "core/utils/picture_preparation.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <cmath>

namespace zv {

namespace {

// The return windows on offer, in days. The constructor adds the category's own value when it is
// not among them.
const int kPlatformFormReturnDays[] = {7, 14, 30, 60};

// A card with an icon, a label and a switch; a tap anywhere flips it.
class PlatformFormToggle final : public QFrame {
public:
    // The toggle does not decide its own value: a tap calls changed with the wanted one, and the
    // look follows when the owner calls setValue. changed is called without a test, so it must not
    // be empty.
    PlatformFormToggle(const QString &icon, const QString &label, const QString &name, std::function<void(bool)> changed,
                       QWidget *parent)
        : QFrame(parent), m_icon(icon), m_changed(std::move(changed))
    {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 10, 8);
        m_glyph = plainLabel(this);
        m_label = plainLabel(label, this);
        m_switch = new QCheckBox(this);
        m_switch->setObjectName(name + QStringLiteral("Switch"));
        row->addWidget(m_glyph);
        row->addWidget(m_label, 1);
        row->addWidget(m_switch);
        // clicked fires for the user and not for setChecked, so setValue can adjust the switch
        // without starting another round. The checkbox has already flipped itself by then, so "on"
        // is the new value.
        connect(m_switch, &QCheckBox::clicked, this, [this](bool on) { m_changed(on); });
    }
    void setValue(bool on)
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        m_switch->setChecked(on);
        const QColor colour = on ? scheme.primary : scheme.onSurfaceVariant;
        m_glyph->setPixmap(SvgIcon::pixmap(m_icon, colour, 18, devicePixelRatioF()));
        m_label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        QColor tint = scheme.primaryContainer;
        // The rule names this widget by its object name, so the border and background are not
        // inherited by the icon and label inside. The name must be set before this runs, as the
        // constructor does.
        setStyleSheet(QStringLiteral("#%1 { background: %2; border: %3px solid %4; border-radius: 10px; }")
                          .arg(objectName(), on ? tint.name() : scheme.surface.name(), on ? QStringLiteral("2") : QStringLiteral("1"),
                               on ? scheme.primary.name() : scheme.outlineVariant.name()));
    }
    bool value() const { return m_switch->isChecked(); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Reached by taps beside the switch, as the checkbox takes its own clicks. The switch has
        // not moved yet, so the opposite of its value is what is wanted.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_changed(!value());
        QFrame::mouseReleaseEvent(event);
    }

private:
    QString m_icon;
    std::function<void(bool)> m_changed;
    QLabel *m_glyph;
    QLabel *m_label;
    QCheckBox *m_switch;
};

// The frame around a picture tile. Its content lets mouse events through, so a tap on the picture
// arrives here, while the close button handles its own clicks and does not open the picker.
class PlatformFormTileFrame final : public QFrame {
public:
    using QFrame::QFrame;
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

QLabel *platformFormSection(const QString &title, QWidget *parent)
{
    const QColor primary = AppTheme::current().scheme().primary;
    auto *label = plainLabel(title.toUpper(), parent);
    label->setObjectName(QStringLiteral("platformFormSection"));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 11px; font-weight: 800; letter-spacing: 1.5px;"
                                        " border-left: 3px solid %1; padding-left: 6px; margin-top: 8px; }")
                             .arg(primary.name()));
    return label;
}

QLineEdit *platformFormLine(const QString &placeholder, const QString &name, QWidget *parent)
{
    auto *line = new QLineEdit(parent);
    line->setObjectName(name);
    line->setPlaceholderText(placeholder);
    line->setMinimumHeight(40);
    return line;
}

} // namespace

// Turns a category into the texts and flags that the widgets show; without one, the defaults of
// PlatformCategoryFormInput stand. A missing commission rate gives an empty field, which keeps it
// apart from a rate of 0.
PlatformCategoryFormInput platformCategoryFormInput(const std::optional<CategoryModel> &edited)
{
    PlatformCategoryFormInput in;
    if (!edited)
        return in;
    in.name = edited->name;
    in.description = edited->description.value_or(QString());
    in.sortOrder = QString::number(edited->sortOrder);
    in.color = edited->color.value_or(QString());
    in.commission = edited->commissionRate ? platformCategoryRateText(*edited->commissionRate) : QString();
    in.parentId = edited->parentCategoryId;
    in.status = edited->status;
    in.featured = edited->isFeatured;
    in.returnable = edited->isReturnable;
    in.returnDays = edited->returnWindowDays;
    in.icon.presentUrl = edited->iconUrl;
    in.banner.presentUrl = edited->bannerUrl;
    return in;
}

// Counts after trimming, so " a " has one character and is refused, while "ab" passes. nullopt
// means no problem, here and in the colour check.
std::optional<QString> platformCategoryNameProblem(const QString &name)
{
    if (name.trimmed().size() < 2)
        return QStringLiteral("Min 2 characters");
    return std::nullopt;
}

std::optional<QString> platformCategoryColorProblem(const QString &color)
{
    // Three, six or eight hex digits, with or without "#": "FF5722" passes, "#FF57" with its four
    // digits does not. An empty text is let through below, since the colour is optional.
    static const QRegularExpression hex(QStringLiteral("^#?([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    const QString trimmed = color.trimmed();
    if (trimmed.isEmpty() || hex.match(trimmed).hasMatch())
        return std::nullopt;
    return QStringLiteral("Use a hex colour such as #FF5722");
}

// Builds the request fields from trimmed input, which submit has checked before. The first seven
// keys are always present, so an emptied description is sent as an empty text; the keys after them
// are added under their own conditions.
PlatformCategoryFields platformCategoryFieldMap(const PlatformCategoryFormInput &in)
{
    bool whole = false;
    // toInt reports failure through "whole" for an empty text, for letters and for a number beyond
    // the range of int; each of these gives a sort order of 0.
    const int sort = in.sortOrder.trimmed().toInt(&whole);
    PlatformCategoryFields fields{
        {QStringLiteral("name"), in.name.trimmed()},
        {QStringLiteral("description"), in.description.trimmed()},
        {QStringLiteral("sort_order"), whole ? sort : 0},
        {QStringLiteral("status"), in.status == Status::active ? QStringLiteral("active") : QStringLiteral("inactive")},
        {QStringLiteral("is_featured"), in.featured},
        {QStringLiteral("is_returnable"), in.returnable},
        {QStringLiteral("return_window_days"), in.returnDays}};
    if (in.parentId)
        fields.append({QStringLiteral("parent_category_id"), *in.parentId});
    // Sent in the one form the lists read: a leading "#" and the digits as typed.
    if (const QString color = in.color.trimmed(); !color.isEmpty())
        fields.append({QStringLiteral("color"), color.startsWith(u'#') ? color : u'#' + color});
    const QString commission = in.commission.trimmed();
    if (!commission.isEmpty()) {
        bool number = false;
        const double rate = commission.toDouble(&number);
        fields.append({QStringLiteral("commission_rate"), number && std::isfinite(rate) ? QVariant(rate) : QVariant()});
    }
    // The address is dereferenced without a test of its own, so this relies on sendsOld being true
    // only while presentUrl is set. The banner below works the same way.
    if (in.icon.sendsOld())
        fields.append({QStringLiteral("old_icon"), *in.icon.presentUrl});
    if (in.banner.sendsOld())
        fields.append({QStringLiteral("old_banner"), *in.banner.presentUrl});
    if (in.icon.sendsRemove())
        fields.append({QStringLiteral("remove_icon"), true});
    if (in.banner.sendsRemove())
        fields.append({QStringLiteral("remove_banner"), true});
    return fields;
}

// A category may not be placed under itself or one of its descendants, as that would close a loop.
// With A over B over C, editing A leaves out all three: A by its id, B and C because A is among
// their ancestors. For a new category nothing is left out.
QList<CategoryModel> platformCategoryParentOptions(const QList<CategoryModel> &all,
                                                   const std::optional<CategoryModel> &edited)
{
    QList<CategoryModel> out;
    for (const CategoryModel &c : all) {
        if (edited && (c.id == edited->id || c.ancestors.contains(edited->id)))
            continue;
        out.append(c);
    }
    // Sorted by level and then by name, so the roots come first and children are not grouped under
    // their parent. Names are compared by character code, which puts "Zoo" before "apple"; equal
    // entries keep their incoming order.
    std::stable_sort(out.begin(), out.end(), [](const CategoryModel &a, const CategoryModel &b) {
        if (a.level != b.level)
            return a.level < b.level;
        return a.name < b.name;
    });
    return out;
}

QString platformCategoryParentLabel(const CategoryModel &category)
{
    // A negative level counts as 0. Level 0 gives the bare name, level 2 gives four spaces and the
    // corner mark before it.
    const int level = std::max(0, category.level);
    return QString(QStringLiteral("  ").repeated(level) + (level >= 1 ? QStringLiteral("└ ") : QString()) + category.name);
}

QString platformCategoryRateText(double rate)
{
    return QString::fromLatin1(json::decimalJson(rate));
}

// The widgets of one picture tile, together with what its content was last built from. The widgets
// belong to Qt's parent tree and not to this struct, which the form owns.
struct PlatformCategoryForm::Tile {
    PlatformFormTileFrame *frame = nullptr;
    QWidget *content = nullptr;
    QLabel *strip = nullptr;
    QToolButton *close = nullptr;
    QLabel *badge = nullptr;
    QString hint;
    std::optional<QString> shownUrl;
    std::optional<QString> shownFile;
    // Tells a tile that was never drawn from one that shows the placeholder, as neither has an
    // address or a file.
    bool built = false;
};

// category is moved into m_category, so m_input is seeded from the member and not from the
// parameter; m_category must therefore be declared before m_input. Without a category the form is
// in create mode, which changes the titles, icons and button text below.
PlatformCategoryForm::PlatformCategoryForm(PlatformCategoryCubit *cubit, std::optional<CategoryModel> category,
                                           QList<CategoryModel> allCategories, std::shared_ptr<ImagePicker> picker,
                                           QWidget *anchor, QWidget *parent)
    : QWidget(parent), m_cubit(cubit), m_category(std::move(category)), m_all(std::move(allCategories)),
      m_picker(std::move(picker)), m_anchor(anchor), m_images(std::make_shared<QTemporaryDir>()),
      m_input(platformCategoryFormInput(m_category)), m_iconTile(std::make_unique<Tile>()),
      m_bannerTile(std::make_unique<Tile>())
{
    setObjectName(QStringLiteral("platformCategoryForm"));
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    const bool editing = m_category.has_value();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("platformFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *body = new QWidget;
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    auto *badge = plainLabel(body);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(scheme.primary.name()));
    badge->setPixmap(SvgIcon::pixmap(editing ? QStringLiteral("edit") : QStringLiteral("add"), scheme.onPrimary, 22,
                                     devicePixelRatioF()));
    heading->addWidget(badge);
    auto *titles = new QVBoxLayout;
    auto *title = plainLabel(editing ? QStringLiteral("Edit Platform Category") : QStringLiteral("New Platform Category"), body);
    title->setObjectName(QStringLiteral("platformFormTitle"));
    title->setFont(theme.font(TextRole::titleLarge));
    auto *subtitle = plainLabel(editing ? QStringLiteral("Update category details")
                                        : QStringLiteral("Add a new top-level or child category"),
                                body);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    heading->addLayout(titles, 1);
    column->addLayout(heading);

    column->addWidget(platformFormSection(QStringLiteral("Images"), body));
    auto *images = new QHBoxLayout;
    images->setSpacing(12);
    images->addWidget(buildTile(*m_iconTile, QStringLiteral("Icon"), QStringLiteral("Category icon"), true), 1);
    images->addWidget(buildTile(*m_bannerTile, QStringLiteral("Banner"), QStringLiteral("Category banner"), false), 1);
    column->addLayout(images);

    column->addWidget(platformFormSection(QStringLiteral("Basic Info"), body));
    m_name = platformFormLine(QStringLiteral("Category name *"), QStringLiteral("platformFormName"), body);
    m_name->setText(m_input.name);
    column->addWidget(m_name);
    m_nameError = plainLabel(body);
    m_nameError->setObjectName(QStringLiteral("platformFormNameError"));
    m_nameError->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(scheme.error.name()));
    m_nameError->hide();
    column->addWidget(m_nameError);
    m_description = new QPlainTextEdit(body);
    m_description->setObjectName(QStringLiteral("platformFormDescription"));
    m_description->setPlaceholderText(QStringLiteral("Description"));
    m_description->setPlainText(m_input.description);
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 20);
    column->addWidget(m_description);
    column->addWidget(plainLabel(QStringLiteral("Parent category (optional)"), body));
    m_parent = new QComboBox(body);
    m_parent->setObjectName(QStringLiteral("platformFormParent"));
    m_parent->setToolTip(QStringLiteral("Parent category (optional)"));
    // The root entry carries an invalid QVariant, which the handler below turns into "no parent".
    m_parent->addItem(QStringLiteral("None (Root category)"), QVariant());
    for (const CategoryModel &option : platformCategoryParentOptions(m_all, m_category))
        m_parent->addItem(platformCategoryParentLabel(option), option.id);
    if (m_input.parentId) {
        int at = m_parent->findData(*m_input.parentId);
        // A parent that is not loaded stays chosen under its id.
        if (at < 0) {
            m_parent->addItem(*m_input.parentId, *m_input.parentId);
            at = m_parent->count() - 1;
        }
        m_parent->setCurrentIndex(at);
    }
    // activated is sent for a choice by the user and not for setCurrentIndex, so selecting the
    // stored parent above does not write back into m_input.
    connect(m_parent, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_parent->itemData(index);
        m_input.parentId = id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
    });
    column->addWidget(m_parent);

    column->addWidget(platformFormSection(QStringLiteral("Display"), body));
    auto *display = new QHBoxLayout;
    m_sort = platformFormLine(QStringLiteral("Sort order"), QStringLiteral("platformFormSort"), body);
    m_sort->setInputMethodHints(Qt::ImhDigitsOnly);
    m_sort->setText(m_input.sortOrder);
    m_color = platformFormLine(QStringLiteral("Hex color"), QStringLiteral("platformFormColor"), body);
    m_color->setText(m_input.color);
    // The sort order's message goes under it, so it stands in a column of its own.
    auto *sortBox = new QWidget(body);
    auto *sortColumn = new QVBoxLayout(sortBox);
    sortColumn->setContentsMargins(0, 0, 0, 0);
    sortColumn->setSpacing(4);
    sortColumn->addWidget(m_sort);
    m_sortCheck = new NumberFieldCheck(m_sort, NumberRule{0, 1e6, true, false});
    display->addWidget(sortBox, 1, Qt::AlignTop);
    auto *colorBox = new QWidget(body);
    auto *colorColumn = new QVBoxLayout(colorBox);
    colorColumn->setContentsMargins(0, 0, 0, 0);
    colorColumn->setSpacing(4);
    colorColumn->addWidget(m_color);
    m_colorError = formMessageLine(colorBox, QStringLiteral("platformFormColorError"));
    colorColumn->addWidget(m_colorError);
    display->addWidget(colorBox, 1, Qt::AlignTop);
    column->addLayout(display);

    column->addWidget(platformFormSection(QStringLiteral("Visibility"), body));
    auto *visibility = new QHBoxLayout;
    // Each toggle stores the new value in m_input and then calls syncToggles, which redraws all
    // three from there. Without that call the value would change but the card's colours would not.
    m_active = new PlatformFormToggle(QStringLiteral("check_circle"), QStringLiteral("Active"), QStringLiteral("platformFormActive"),
                                      [this](bool on) {
                                          m_input.status = on ? Status::active : Status::inactive;
                                          syncToggles();
                                      },
                                      body);
    m_featured = new PlatformFormToggle(QStringLiteral("star"), QStringLiteral("Featured"), QStringLiteral("platformFormFeatured"),
                                        [this](bool on) {
                                            m_input.featured = on;
                                            syncToggles();
                                        },
                                        body);
    visibility->addWidget(m_active, 1);
    visibility->addWidget(m_featured, 1);
    column->addLayout(visibility);

    column->addWidget(platformFormSection(QStringLiteral("Business Rules"), body));
    m_commission = platformFormLine(QStringLiteral("Commission rate %"), QStringLiteral("platformFormCommission"), body);
    m_commission->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_commission->setText(m_input.commission);
    column->addWidget(m_commission);
    // A percentage of each sale: letters or more than 100 are refused, never sent as nothing.
    m_commissionCheck = new NumberFieldCheck(m_commission, numberRule(NumberKind::percent, false));
    auto *rules = new QHBoxLayout;
    m_returnable = new PlatformFormToggle(QStringLiteral("refresh"), QStringLiteral("Returnable"),
                                          QStringLiteral("platformFormReturnable"),
                                          [this](bool on) {
                                              m_input.returnable = on;
                                              syncToggles();
                                          },
                                          body);
    rules->addWidget(m_returnable, 1);
    auto *window = new QVBoxLayout;
    window->addWidget(plainLabel(QStringLiteral("Return window"), body));
    m_returnDays = new QComboBox(body);
    m_returnDays->setObjectName(QStringLiteral("platformFormReturnDays"));
    for (int days : kPlatformFormReturnDays)
        m_returnDays->addItem(QStringLiteral("%1 days").arg(days), days);
    // A stored window outside the usual four, such as 45 days, gets an entry of its own. Otherwise
    // findData would give -1 below and the box would show no value.
    if (m_returnDays->findData(m_input.returnDays) < 0)
        m_returnDays->addItem(QStringLiteral("%1 days").arg(m_input.returnDays), m_input.returnDays);
    m_returnDays->setCurrentIndex(m_returnDays->findData(m_input.returnDays));
    connect(m_returnDays, &QComboBox::activated, this,
            [this](int index) { m_input.returnDays = m_returnDays->itemData(index).toInt(); });
    window->addWidget(m_returnDays);
    rules->addLayout(window, 1);
    column->addLayout(rules);

    m_submit = new QPushButton(editing ? QStringLiteral("Save Changes") : QStringLiteral("Create Category"), body);
    m_submit->setObjectName(QStringLiteral("platformFormSubmit"));
    m_submit->setProperty("variant", QStringLiteral("filled"));
    m_submit->setIcon(SvgIcon::icon(editing ? QStringLiteral("save") : QStringLiteral("add"), scheme.onPrimary, 18));
    m_submit->setMinimumHeight(48);
    m_submit->setDefault(true);
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    column->addSpacing(8);
    column->addWidget(m_submit);
    column->addStretch(1);

    // Comes last because it needs the three toggles and both tiles to exist. These calls draw the
    // seeded values for the first time.
    syncToggles();
    refreshTile(*m_iconTile, m_input.icon);
    refreshTile(*m_bannerTile, m_input.banner);
}

// Defined here, where Tile is a complete type; a std::unique_ptr cannot delete a type that is
// merely declared.
PlatformCategoryForm::~PlatformCategoryForm() = default;

// Creates the lasting parts of a tile: frame, label strip, close button and badge, stacked in one
// grid cell and held apart by their alignment. The picture or placeholder is missing until
// refreshTile adds it to the same cell, so refreshTile has to follow.
QWidget *PlatformCategoryForm::buildTile(Tile &tile, const QString &label, const QString &hint, bool icon)
{
    const QString prefix = icon ? QStringLiteral("platformFormIcon") : QStringLiteral("platformFormBanner");
    tile.hint = hint;
    tile.frame = new PlatformFormTileFrame(this);
    tile.frame->setObjectName(prefix + QStringLiteral("Tile"));
    tile.frame->setFixedHeight(120);
    tile.frame->setCursor(Qt::PointingHandCursor);
    tile.frame->onTap = [this, icon] { pick(icon); };
    auto *grid = new QGridLayout(tile.frame);
    grid->setContentsMargins(0, 0, 0, 0);
    tile.strip = plainLabel(label, tile.frame);
    tile.strip->setAlignment(Qt::AlignCenter);
    tile.strip->setObjectName(prefix + QStringLiteral("Label"));
    grid->addWidget(tile.strip, 0, 0, Qt::AlignBottom);
    tile.close = new QToolButton(tile.frame);
    tile.close->setObjectName(prefix + QStringLiteral("Remove"));
    tile.close->setIcon(SvgIcon::icon(QStringLiteral("close"), Qt::white, 14));
    tile.close->setFixedSize(24, 24);
    tile.close->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,0.6); border-radius: 12px; }"));
    // The slot decides what remains after a close; the tile is redrawn from that, so its button
    // and badge follow as well.
    connect(tile.close, &QToolButton::clicked, this, [this, icon] {
        (icon ? m_input.icon : m_input.banner).close();
        refreshTile(icon ? *m_iconTile : *m_bannerTile, icon ? m_input.icon : m_input.banner);
    });
    grid->addWidget(tile.close, 0, 0, Qt::AlignTop | Qt::AlignRight);
    tile.badge = plainLabel(QStringLiteral("NEW"), tile.frame);
    tile.badge->setObjectName(prefix + QStringLiteral("New"));
    tile.badge->setStyleSheet(QStringLiteral("QLabel { background: #43A047; color: white; font-size: 10px; font-weight: 700;"
                                             " border-radius: 6px; padding: 1px 6px; margin: 6px; }"));
    grid->addWidget(tile.badge, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    return tile.frame;
}

// Brings a tile in line with its slot. The content is rebuilt when the address or the file differs
// from what was last drawn, so a call that changes neither does not create the network picture
// anew. Border, strip, close button and badge are set on each call.
void PlatformCategoryForm::refreshTile(Tile &tile, const PlatformCategoryImageSlot &slot)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const bool holds = slot.holdsImage();
    if (!tile.built || tile.shownUrl != slot.shownUrl() || tile.shownFile != slot.file) {
        tile.built = true;
        tile.shownUrl = slot.shownUrl();
        tile.shownFile = slot.file;
        // Deleting the old content also takes it out of the grid. On the first call the pointer is
        // null and nothing happens.
        delete tile.content;
        QWidget *content = nullptr;
        // A picked file comes before the stored address, and the placeholder is used when there is
        // neither.
        if (slot.file) {
            auto *picture = plainLabel(tile.frame);
            picture->setObjectName(QStringLiteral("platformFormTileFile"));
            picture->setScaledContents(true);
            picture->setPixmap(QPixmap(*slot.file));
            content = picture;
        } else if (const auto url = slot.shownUrl()) {
            auto *network = new AppNetworkImage(*url, std::nullopt, std::nullopt, ImageFit::cover, nullptr, nullptr, tile.frame);
            network->setObjectName(QStringLiteral("platformFormTileImage"));
            content = network;
        } else {
            auto *placeholder = new QWidget(tile.frame);
            placeholder->setObjectName(QStringLiteral("platformFormTilePlaceholder"));
            auto *col = new QVBoxLayout(placeholder);
            auto *glyph = plainLabel(placeholder);
            glyph->setAlignment(Qt::AlignCenter);
            glyph->setPixmap(SvgIcon::pixmap(QStringLiteral("add_photo"), scheme.onSurfaceVariant, 28, devicePixelRatioF()));
            auto *hint = plainLabel(tile.hint, placeholder);
            hint->setAlignment(Qt::AlignCenter);
            hint->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(scheme.onSurfaceVariant.name()));
            col->addStretch();
            col->addWidget(glyph);
            col->addWidget(hint);
            col->addStretch(2);
            content = placeholder;
        }
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        static_cast<QGridLayout *>(tile.frame->layout())->addWidget(content, 0, 0);
        // A new child is placed above its siblings, so without this the content would cover the
        // strip, the close button and the badge, which were made earlier.
        content->lower();
        tile.content = content;
    }
    tile.close->setVisible(holds);
    tile.badge->setVisible(slot.isNew());
    tile.strip->setStyleSheet(holds ? QStringLiteral("QLabel { background: rgba(0,0,0,0.55); color: white; padding: 3px; }")
                                    : QStringLiteral("QLabel { color: %1; padding: 3px; }").arg(scheme.onSurfaceVariant.name()));
    tile.frame->setStyleSheet(QStringLiteral("#%1 { border: %2px solid %3; border-radius: 12px; background: %4; }")
                                  .arg(tile.frame->objectName(), holds ? QStringLiteral("2") : QStringLiteral("1"),
                                       holds ? scheme.primary.name() : scheme.outlineVariant.name(),
                                       scheme.surfaceContainerLow.name()));
}

// Redraws the toggles from m_input. The casts hold because the constructor puts a
// PlatformFormToggle into each of these members.
void PlatformCategoryForm::syncToggles()
{
    static_cast<PlatformFormToggle *>(m_active)->setValue(m_input.status == Status::active);
    static_cast<PlatformFormToggle *>(m_featured)->setValue(m_input.featured);
    static_cast<PlatformFormToggle *>(m_returnable)->setValue(m_input.returnable);
}

void PlatformCategoryForm::pickIcon()
{
    pick(true);
}

void PlatformCategoryForm::pickBanner()
{
    pick(false);
}

// Opens the gallery for one of the two pictures and passes the chosen path to adopt. Without a
// picker a tap does nothing.
void PlatformCategoryForm::pick(bool icon)
{
    if (!m_picker)
        return;
    // The answer may come after the form is gone, so the callback holds a QPointer, which is null
    // by then, instead of a bare "this". An empty path leaves the tile as it was.
    QPointer<PlatformCategoryForm> self(this);
    m_picker->pickFromGallery(this, [self, icon](std::optional<QString> path) {
        if (!self || !path)
            return;
        (void)self->adopt(icon, *path);
    });
}

// Prepares a picture away from this thread and puts it into its slot. The path is taken by value
// because the coroutine goes on after its caller has returned, when a reference could point to a
// dead string.
Job<> PlatformCategoryForm::adopt(bool icon, QString from)
{
    // The folder outlives the form while the picture is written into it.
    const std::shared_ptr<QTemporaryDir> images = m_images;
    const PictureRules rules = icon ? PictureRules{iconMaxWidth, iconQuality} : PictureRules{bannerMaxWidth, bannerQuality};
    PreparedPicture prepared;
    try {
        prepared = co_await preparePictureOffThread(from, rules, images->path());
    } catch (const std::exception &error) {
        // On failure the user is told and the slot is left untouched, so the former picture stays.
        // The message goes to the anchor when there is one, else to the form.
        AppMessage::error(m_anchor ? m_anchor.data() : static_cast<QWidget *>(this), errorMessage(error));
        co_return;
    }
    PlatformCategoryImageSlot &slot = icon ? m_input.icon : m_input.banner;
    // The slot keeps the prepared path, not the one that came from the gallery, and send later
    // passes it on as the file.
    slot.pick(prepared.path);
    refreshTile(icon ? *m_iconTile : *m_bannerTile, slot);
}

// Copies the text fields alone, as the other inputs have already written to m_input. Until this
// runs m_input may hold older texts, so it must come before the checks and the field map.
void PlatformCategoryForm::readFields()
{
    m_input.name = m_name->text();
    m_input.description = m_description->toPlainText();
    m_input.sortOrder = m_sort->text();
    m_input.color = m_color->text();
    m_input.commission = m_commission->text();
}

// Checks the input and starts the request. The first problem ends the submit, in the order name,
// numbers, colour.
void PlatformCategoryForm::submit()
{
    // A press during a running request is ignored, as it could create the category twice.
    if (m_submitting || !m_cubit)
        return;
    readFields();
    // Worked out ahead of the returns below, so the colour message is set or cleared whichever
    // check stops the submit.
    const std::optional<QString> colorProblem = platformCategoryColorProblem(m_input.color);
    if (colorProblem)
        m_colorError->setText(*colorProblem);
    else
        clearFormMessage(m_colorError);
    if (const auto problem = platformCategoryNameProblem(m_input.name)) {
        m_nameError->setText(*problem);
        m_nameError->show();
        // The results are not used, as the name has already failed. The calls are there so that
        // the number fields are judged in the same pass and the user need not submit again to
        // learn of them.
        m_sortCheck->check();
        m_commissionCheck->check();
        return;
    }
    m_nameError->hide();
    if (!checkNumberFields({m_sortCheck, m_commissionCheck}))
        return;
    if (colorProblem) {
        focusFormProblem(m_color);
        return;
    }
    (void)send(platformCategoryFieldMap(m_input));
}

// Sends the fields and waits for the outcome. fields is taken by value so that it lives in the
// coroutine, and the button stays disabled during the wait.
Job<> PlatformCategoryForm::send(PlatformCategoryFields fields)
{
    m_submitting = true;
    m_submit->setEnabled(false);
    m_submit->setText(QStringLiteral("Saving…"));
    // A QPointer turns null when the cubit is destroyed, which is what the error lookup at the end
    // tests for.
    QPointer<PlatformCategoryCubit> cubit = m_cubit;
    const bool editing = isEditing();
    // Copied, so that a picture picked or removed during the wait does not change this request.
    const std::optional<QString> banner = m_input.banner.file;
    const std::optional<QString> icon = m_input.icon.file;
    // The picked files stay on disk until the request is sent, even when the form closes.
    const std::shared_ptr<QTemporaryDir> images = m_images;
    bool ok = false;
    try {
        // fields is moved in both branches, but just one of them runs. The files go in the order
        // banner, icon.
        ok = editing ? co_await cubit->update(m_category->id, std::move(fields), banner, icon)
                     : co_await cubit->create(std::move(fields), banner, icon);
    } catch (const JobAbandoned &) {
        // The list's holder went with its page while the form stayed: no outcome to tell.
        co_return;
    }
    // Reset for success and failure alike, so after a failure the entries are still there and can
    // be sent again.
    m_submitting = false;
    m_submit->setEnabled(true);
    m_submit->setText(editing ? QStringLiteral("Save Changes") : QStringLiteral("Create Category"));
    QWidget *anchor = m_anchor ? m_anchor.data() : this;
    if (ok) {
        // The message goes out first, because saved closes the window around the form. Nothing of
        // the form is touched after the signal.
        AppMessage::success(anchor, editing ? QStringLiteral("Category updated") : QStringLiteral("Category created"));
        Q_EMIT saved();
        co_return;
    }
    // The cubit's own error text is preferred; a vanished cubit, a missing error and an empty one
    // give the general text.
    const std::optional<QString> error = cubit ? cubit->state().error : std::nullopt;
    AppMessage::error(anchor, error && !error->isEmpty() ? *error : QStringLiteral("Operation failed"));
}

namespace {

// Hosts the form on wide windows. The form comes in without a parent and is given this dialog as
// one, so the two are destroyed together.
class PlatformCategoryFormDialog final : public QDialog {
public:
    PlatformCategoryFormDialog(QWidget *anchor, PlatformCategoryForm *form) : QDialog(anchor ? anchor->window() : nullptr)
    {
        setObjectName(QStringLiteral("platformCategoryFormDialog"));
        setModal(true);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        form->setParent(this);
        layout->addWidget(form);
        setMaximumSize(600, 800);
        const QSize host = parentWidget() ? parentWidget()->size() : QSize(1366, 768);
        // Leaves 48 pixels free in each direction, within 320 to 600 wide and 320 to 800 high. A
        // parent of 1000 by 700 gives 600 by 652: 952 is cut to 600, and 652 is in range.
        resize(std::min(600, std::max(320, host.width() - 48)), std::min(800, std::max(320, host.height() - 48)));
        connect(form, &PlatformCategoryForm::saved, this, &QDialog::accept);
    }
};

// The counterpart for narrow windows, with the same ownership of the form; here saved ends the
// sheet through finish.
class PlatformCategoryFormSheet final : public BottomSheet {
public:
    PlatformCategoryFormSheet(QWidget *anchor, PlatformCategoryForm *form) : BottomSheet(anchor, true, 720)
    {
        setObjectName(QStringLiteral("platformCategoryFormSheet"));
        setHeights(SheetHeights{0.92, 0.5, 0.97});
        form->setParent(this);
        column()->addWidget(form, 1);
        connect(form, &PlatformCategoryForm::saved, this, [this] { finish(); });
    }
};

} // namespace

// Creates the form and shows it in the host that fits the anchor's window. The call returns once
// the host is open, not when the form is done.
QWidget *openPlatformCategoryForm(QWidget *anchor, PlatformCategoryCubit *cubit, std::optional<CategoryModel> category,
                                  QList<CategoryModel> allCategories, std::shared_ptr<ImagePicker> picker)
{
    auto *form = new PlatformCategoryForm(cubit, std::move(category), std::move(allCategories), std::move(picker), anchor);
    // No anchor counts as width 0 and so gets the sheet. At 949 the sheet is used, at 950 the
    // dialog.
    const int width = anchor ? anchor->window()->width() : 0;
    QDialog *host = nullptr;
    if (width >= 950)
        host = new PlatformCategoryFormDialog(anchor, form);
    else
        host = new PlatformCategoryFormSheet(anchor, form);
    // Closing deletes the host and the form in it, so a caller must not use the returned pointer
    // after that.
    host->setAttribute(Qt::WA_DeleteOnClose);
    host->open();
    return host;
}

} // namespace zv
