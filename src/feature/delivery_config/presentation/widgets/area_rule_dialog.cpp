/*
 * Edits one area rule in a modal dialog: an area picked through province, district and commune,
 * then a fee, optional days and a COD override. The choices live in members, not in the widgets:
 * each handler changes the members and ends in refresh(), which redraws the controls from them and
 * decides whether Save is enabled. Districts and communes are fetched by coroutines that fill
 * their lists when the answer arrives, and choosing again higher up drops the pending answers
 * below it. Saving emits the finished rule through a signal and leaves the dialog open, so closing
 * it is up to the receiver.
 */
#include "feature/delivery_config/presentation/widgets/area_rule_dialog.h"
#include "shared/widgets/submit_on_enter.h"

#include "shared/widgets/number_field_check.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/utils/ordered_json.h"
#include "feature/delivery_config/domain/repositories/delivery_config_repository.h"
#include "feature/delivery_config/presentation/widgets/delivery_section_views.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/plain_label.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {

const QString kAreaRuleTag = QStringLiteral("[AreaRuleDialog]");

QLabel *areaRuleLabel(const QString &text, TextRole role, QWidget *parent)
{
    return plainLabel(text, PlainLook{role, std::nullopt, 0, true}, parent);
}

QPushButton *areaRuleChip(const QString &text, const char *objectName, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(QLatin1String(objectName));
    chip->setCheckable(true);
    chip->setProperty("chip", true);
    return chip;
}

// The position here is the chip's button id, so this order has to match the name and text tables
// in build(). The strings are also what a saved rule carries as its area type.
const char *const kAreaTypes[] = {"province", "district", "commune"};

} // namespace

// The order counts: build() creates the widgets that restoreCascade() fills, and the closing
// refresh() shows the restored choices together with any spinner they started.
AreaRuleDialog::AreaRuleDialog(std::shared_ptr<DeliveryConfigRepository> repository, std::optional<AreaRule> existing,
                               QWidget *parent)
    : QDialog(parent), m_repository(std::move(repository))
{
    setObjectName(QStringLiteral("areaRuleDialog"));
    setModal(true);
    build(existing.has_value());
    // Loads may still be waiting when the dialog closes; they read this flag on resuming and stop
    // before touching a widget.
    connect(this, &QDialog::finished, this, [this] { m_finished = true; });
    if (existing)
        restoreCascade(*existing);
    refresh();
}

AreaRuleDialog::~AreaRuleDialog() = default;

void AreaRuleDialog::build(bool editing)
{
    const QString title = editing ? QStringLiteral("Edit Area Rule") : QStringLiteral("Add Area Rule");
    setWindowTitle(title);
    setMinimumWidth(420);
    const ColorScheme &scheme = AppTheme::current().scheme();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    column->addWidget(areaRuleLabel(QStringLiteral("Area Type"), TextRole::labelLarge, content));
    auto *typeRow = new QHBoxLayout;
    m_typeGroup = new QButtonGroup(this);
    const char *typeNames[] = {"areaTypeProvince", "areaTypeDistrict", "areaTypeCommune"};
    const char *typeTexts[] = {"Province", "District", "Commune"};
    for (int i = 0; i < 3; ++i) {
        auto *chip = areaRuleChip(QLatin1String(typeTexts[i]), typeNames[i], content);
        m_typeGroup->addButton(chip, i);
        typeRow->addWidget(chip);
    }
    typeRow->addStretch(1);
    column->addLayout(typeRow);
    // idClicked comes from clicks and not from setChecked(), so refresh() can set the chips
    // without landing back here.
    connect(m_typeGroup, &QButtonGroup::idClicked, this,
            [this](int id) { setAreaType(QLatin1String(kAreaTypes[id])); });

    column->addWidget(areaRuleLabel(QStringLiteral("Province"), TextRole::labelLarge, content));
    m_provinceBox = new QComboBox(content);
    m_provinceBox->setObjectName(QStringLiteral("areaProvince"));
    m_provinceBox->setPlaceholderText(QStringLiteral("Select province"));
    // Rows follow the table's order without gaps, because the handler below and refresh() both use
    // the row number as an index into khProvinces().
    for (const KhProvinceItem &row : khProvinces()) {
        // A distance of 50 is appended as "50km"; a distance of 0 is left out of the row.
        const QString text = row.distanceKm > 0 ? row.nameEn + QStringLiteral("   ") + QString::number(row.distanceKm)
                                                      + QStringLiteral("km")
                                                : row.nameEn;
        m_provinceBox->addItem(text, row.code);
    }
    // No row is chosen at first, which shows the placeholder. This comes before the connection so
    // that it is not taken for a choice.
    m_provinceBox->setCurrentIndex(-1);
    connect(m_provinceBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // This signal also fires when code changes the index, so without the guard each refresh()
        // would count as a new choice and clear the levels below.
        if (m_refreshing)
            return;
        chooseProvince(index >= 0 ? std::optional<KhProvinceItem>(khProvinces().at(index)) : std::nullopt);
    });
    column->addWidget(m_provinceBox);
    m_distance = areaRuleLabel(QString(), TextRole::bodySmall, content);
    m_distance->setObjectName(QStringLiteral("areaDistance"));
    column->addWidget(m_distance);

    // Builds one row of heading, spinner and box, and hands the three widgets back through the
    // reference parameters. The District and Commune rows share it, and the order of the calls is
    // their order on screen.
    auto cascade = [&](const QString &label, const char *boxName, const char *spinnerName, QWidget *&row,
                       ArcSpinner *&spinner, QComboBox *&box) {
        row = new QWidget(content);
        auto *rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(4);
        auto *head = new QHBoxLayout;
        head->setSpacing(6);
        auto *title = areaRuleLabel(label, TextRole::labelMedium, row);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        QPalette muted = title->palette();
        muted.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
        title->setPalette(muted);
        head->addWidget(title);
        spinner = new ArcSpinner(14, 2, 270, 900, row);
        spinner->setObjectName(QLatin1String(spinnerName));
        spinner->setFixedSize(16, 16);
        head->addWidget(spinner);
        head->addStretch(1);
        rowColumn->addLayout(head);
        box = new QComboBox(row);
        box->setObjectName(QLatin1String(boxName));
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Together with the policy on the next line, this sizes the box for 12 characters instead
        // of the longest loaded name, so the dialog does not widen when a list arrives.
        box->setMinimumContentsLength(12);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Not yet choosable: a faint grey fill.
        box->setStyleSheet(QStringLiteral("QComboBox:disabled { background: %1; }").arg(scheme.surfaceContainerHigh.name()));
        rowColumn->addWidget(box);
        column->addWidget(row);
    };
    cascade(QStringLiteral("District"), "areaDistrict", "areaDistrictLoading", m_districtRow, m_districtSpinner,
            m_districtBox);
    cascade(QStringLiteral("Commune"), "areaCommune", "areaCommuneLoading", m_communeRow, m_communeSpinner,
            m_communeBox);
    connect(m_districtBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_refreshing)
            return;
        // The row number indexes m_districts, so the box and the list have to hold the same areas
        // in the same order; any index outside the list clears the choice.
        chooseDistrict(index >= 0 && index < m_districts.size() ? std::optional<KhArea>(m_districts.at(index))
                                                                : std::nullopt);
    });
    connect(m_communeBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_refreshing)
            return;
        chooseCommune(index >= 0 && index < m_communes.size() ? std::optional<KhArea>(m_communes.at(index))
                                                              : std::nullopt);
    });

    column->addWidget(areaRuleLabel(QStringLiteral("Delivery Fee ($)"), TextRole::labelLarge, content));
    m_fee = new QLineEdit(content);
    m_fee->setObjectName(QStringLiteral("areaFee"));
    m_fee->setPlaceholderText(QStringLiteral("2.00"));
    m_fee->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *dollar = plainLabel(QStringLiteral("$"), m_fee);
    dollar->setObjectName(QStringLiteral("areaFeeDollar"));
    // Leaves 16 pixels on the left for the dollar sign, which placeFeeDollar() puts at 6.
    m_fee->setTextMargins(16, 0, 0, 0);
    // The sign spans the field's height, centred as the field centres its text, so both share a
    // baseline whatever height the field is given.
    dollar->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_fee->installEventFilter(this);
    m_feeDollar = dollar;
    placeFeeDollar();
    // textChanged also fires for setText(), so a restored fee updates Save as well. As refresh()
    // touches nearly every control, the fee text must not be set before build() has finished.
    connect(m_fee, &QLineEdit::textChanged, this, [this] { refresh(); });
    column->addWidget(m_fee);
    // A sign or a letter stays as typed and is refused under the field.
    m_feeCheck = new NumberFieldCheck(m_fee, numberRule(NumberKind::money));
    // textEdited fires for typing only, so filling in a stored fee does not run this check.
    connect(m_fee, &QLineEdit::textEdited, m_feeCheck, [check = m_feeCheck] { check->check(); });

    column->addWidget(areaRuleLabel(QStringLiteral("Estimated Days (optional)"), TextRole::labelLarge, content));
    m_days = new QLineEdit(content);
    m_days->setObjectName(QStringLiteral("areaDays"));
    m_days->setPlaceholderText(QStringLiteral("e.g. 2-3"));
    column->addWidget(m_days);

    column->addWidget(areaRuleLabel(QStringLiteral("COD Override"), TextRole::labelLarge, content));
    auto *codRow = new QHBoxLayout;
    codRow->setSpacing(8);
    m_codGroup = new QButtonGroup(this);
    const char *codNames[] = {"areaCodInherit", "areaCodOn", "areaCodOff"};
    const char *codTexts[] = {"Inherit", "Force ON", "Force OFF"};
    const QColor codColors[] = {scheme.secondary, QColor(0x2E, 0xCC, 0x71), scheme.error};
    for (int i = 0; i < 3; ++i) {
        auto *chip = new DeliveryOverrideChip(QLatin1String(codTexts[i]), codColors[i], content);
        chip->setObjectName(QLatin1String(codNames[i]));
        m_codGroup->addButton(chip, i);
        codRow->addWidget(chip, 1);
    }
    column->addLayout(codRow);
    connect(m_codGroup, &QButtonGroup::idClicked, this, [this](int id) {
        // Id 0 means no override, 1 forces COD on and 2 forces it off; refresh() maps the value
        // back the same way.
        m_codOverride = id == 0 ? std::nullopt : std::optional<bool>(id == 1);
        refresh();
    });
    auto *codNote = areaRuleLabel(QStringLiteral("Inherit = use global COD setting for this area."),
                                  TextRole::bodySmall, content);
    QPalette notePalette = codNote->palette();
    notePalette.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
    codNote->setPalette(notePalette);
    column->addWidget(codNote);
    column->addStretch(1);

    // Only the fields scroll. The title and the buttons sit outside, so they stay in view when the
    // dialog is short.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("areaCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(editing ? QStringLiteral("Update") : QStringLiteral("Add"), this);
    m_save->setObjectName(QStringLiteral("areaSave"));
    m_save->setProperty("variant", QStringLiteral("filled"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    submitOnEnter(content, m_save);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    auto *titleLabel = areaRuleLabel(title, TextRole::titleLarge, this);
    titleLabel->setObjectName(QStringLiteral("areaRuleTitle"));
    outer->addWidget(titleLabel);
    outer->addWidget(scroll, 1);
    outer->addLayout(buttons);
    resize(460, 620);
}

// Rebuilds the choices from the one id a rule stores, deriving the parent ids from it. The
// province is found at once in the local table, but a district or commune needs its list first, so
// Save stays disabled until the matching area has loaded. If no match turns up, the user has to
// choose again.
void AreaRuleDialog::restoreCascade(const AreaRule &rule)
{
    m_areaType = rule.areaType;
    // Setting the text already triggers a refresh() through textChanged, at a point where the
    // province is not yet restored; the constructor's last refresh() shows the complete state.
    m_fee->setText(QString::fromLatin1(json::decimalJson(rule.fee)));
    m_days->setText(rule.estimatedDays.value_or(QString()));
    m_codOverride = rule.codEnabled;
    m_province = findProvinceById(provinceIdOf(rule.areaId));
    // A province rule needs no lists, and an unknown province has none to ask for.
    if (!m_province || m_areaType == u"province")
        return;
    // Only a commune rule has a third level to restore; for a district rule the chain ends with
    // the district.
    const std::optional<QString> communeId =
        m_areaType == u"commune" ? std::optional<QString>(rule.areaId) : std::nullopt;
    // Set by hand before the load, so that the constructor's refresh() shows the spinner and keeps
    // the district box disabled.
    m_loadingDistricts = true;
    m_districtLoads.drop();
    (void)loadDistricts(*m_province, districtIdOf(rule.areaId), communeId);
}

// Clears the district and the commune even when the type stays the same, so clicking the checked
// chip also resets them. The province is kept, and so is a loaded district list when switching
// between district and commune, which avoids fetching it again.
void AreaRuleDialog::setAreaType(const QString &type)
{
    m_areaType = type;
    m_district.reset();
    m_commune.reset();
    m_communes.clear();
    m_communeLoads.drop();
    m_loadingCommunes = false;
    // A province rule uses no lists, so the districts go as well and a pending answer for them is
    // dropped.
    if (type == u"province") {
        m_districts.clear();
        m_districtLoads.drop();
        m_loadingDistricts = false;
    }
    // Covers a province picked while the type was "province", whose districts were not fetched,
    // and a list left empty by a failed load. Choosing the same province again starts the fetch; a
    // load already under way is left to finish.
    if (type != u"province" && m_province && m_districts.isEmpty() && !m_loadingDistricts) {
        chooseProvince(m_province);
        return;
    }
    refresh();
}

// Everything below the province depends on it, so both lists, both choices and both pending loads
// go before a new one starts. Passing none leaves the dialog without a province.
void AreaRuleDialog::chooseProvince(std::optional<KhProvinceItem> province)
{
    m_province = std::move(province);
    m_districts.clear();
    m_communes.clear();
    m_district.reset();
    m_commune.reset();
    m_districtLoads.drop();
    m_communeLoads.drop();
    // A dropped load does not come back to clear its own flag, so both are cleared here.
    m_loadingDistricts = false;
    m_loadingCommunes = false;
    if (m_province && m_areaType != u"province") {
        m_loadingDistricts = true;
        (void)loadDistricts(*m_province, std::nullopt, std::nullopt);
    }
    refresh();
}

// Only the commune level is reset; the district list still belongs to the same province. Communes
// are fetched for a commune rule only, since a district rule is complete at this point.
void AreaRuleDialog::chooseDistrict(std::optional<KhArea> district)
{
    m_district = std::move(district);
    m_communes.clear();
    m_commune.reset();
    m_communeLoads.drop();
    m_loadingCommunes = false;
    if (m_district && m_areaType == u"commune") {
        m_loadingCommunes = true;
        (void)loadCommunes(*m_district, std::nullopt);
    }
    refresh();
}

// Nothing depends on the commune, so a refresh is enough to select it and enable Save.
void AreaRuleDialog::chooseCommune(std::optional<KhArea> commune)
{
    m_commune = std::move(commune);
    refresh();
}

// Joins the current choice: a later one drops this answer (see m_districtLoads).
Job<> AreaRuleDialog::loadDistricts(KhProvinceItem province, std::optional<QString> selectId,
                                    std::optional<QString> communeId)
{
    // The local copy keeps the repository alive while the coroutine waits, whatever happens to the
    // dialog. The parameters are taken by value for a similar reason: the members they come from
    // can change in the meantime.
    const auto repository = m_repository;
    QList<KhArea> areas;
    bool ok = true;
    try {
        areas = co_await m_districtLoads.join(repository->getDistricts(province.code));
    } catch (const std::exception &e) {
        qInfo().noquote() << kAreaRuleTag << "districts failed:" << QString::fromUtf8(e.what());
        // A failure leaves the list empty, but the code below still has to run so that the spinner
        // stops.
        ok = false;
    }
    // This check has to come before any member is changed or the controls are redrawn.
    if (m_finished)
        co_return;
    m_loadingDistricts = false;
    if (ok) {
        m_districts = areas;
        // An id is passed only when an existing rule is restored. If no area carries it, the
        // district stays unset and so does everything under it.
        if (selectId) {
            for (const KhArea &area : areas)
                if (area.id == *selectId)
                    m_district = area;
        }
    }
    // The type is tested again because the user may have changed it during the wait; a rule that
    // is no longer for a commune needs no commune list.
    if (m_district && communeId && m_areaType == u"commune") {
        m_loadingCommunes = true;
        m_communeLoads.drop();
        (void)loadCommunes(*m_district, communeId);
    }
    refresh();
}

// Joins the current district choice, as loadDistricts does the province's.
Job<> AreaRuleDialog::loadCommunes(KhArea district, std::optional<QString> selectId)
{
    // Held locally across the wait, as in loadDistricts().
    const auto repository = m_repository;
    QList<KhArea> areas;
    bool ok = true;
    try {
        areas = co_await m_communeLoads.join(repository->getCommunes(district.id));
    } catch (const std::exception &e) {
        qInfo().noquote() << kAreaRuleTag << "communes failed:" << QString::fromUtf8(e.what());
        ok = false;
    }
    if (m_finished)
        co_return;
    // Cleared after a failure too; the box is then enabled but empty, and Save stays off for want
    // of a commune.
    m_loadingCommunes = false;
    if (ok) {
        m_communes = areas;
        // Set only for a restored commune rule; a district picked by hand arrives without an id
        // and leaves the commune open.
        if (selectId) {
            for (const KhArea &area : areas)
                if (area.id == *selectId)
                    m_commune = area;
        }
    }
    refresh();
}

// Answers for exactly the level the type asks for and does not fall back to the parent. A commune
// rule with only a district chosen gives an empty id, which isValid() refuses.
QString AreaRuleDialog::resolvedAreaId() const
{
    if (m_areaType == u"commune")
        return m_commune ? m_commune->id : QString();
    if (m_areaType == u"district")
        return m_district ? m_district->id : QString();
    return m_province ? m_province->code : QString();
}

// Follows the same branches as resolvedAreaId(), so a rule's name and id come from the same
// choice. It takes the English name rather than the label shown in the box.
QString AreaRuleDialog::resolvedAreaName() const
{
    if (m_areaType == u"commune")
        return m_commune ? m_commune->nameEn : QString();
    if (m_areaType == u"district")
        return m_district ? m_district->nameEn : QString();
    return m_province ? m_province->nameEn : QString();
}

// The days take no part in this: they are free text and may be blank. refresh() uses the result
// for the button and save() asks again.
bool AreaRuleDialog::isValid() const
{
    return readNumber(m_fee->text(), numberRule(NumberKind::money)).ok() && !resolvedAreaId().isEmpty();
}

void AreaRuleDialog::save()
{
    if (!isValid())
        return;
    AreaRule rule;
    rule.areaType = m_areaType;
    rule.areaId = resolvedAreaId();
    rule.areaName = resolvedAreaName();
    rule.fee = readNumber(m_fee->text(), numberRule(NumberKind::money)).value.value_or(0);
    rule.codEnabled = m_codOverride;
    // Days made up of spaces count as blank, so the rule carries none and its JSON leaves the key
    // out.
    const QString days = m_days->text().trimmed();
    if (!days.isEmpty())
        rule.estimatedDays = days;
    Q_EMIT saved(rule);
}

// Redraws the controls from the members and may run any number of times. The flag covers the whole
// body because changing a box's index fires its signal; an early return in here would leave the
// flag set and make the boxes ignore the user.
void AreaRuleDialog::refresh()
{
    m_refreshing = true;
    for (int i = 0; i < 3; ++i)
        m_typeGroup->button(i)->setChecked(m_areaType == QLatin1String(kAreaTypes[i]));
    // Stays -1 when no province is chosen, which clears the box back to its placeholder.
    int provinceIndex = -1;
    if (m_province) {
        const QList<KhProvinceItem> &rows = khProvinces();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).code == m_province->code)
                provinceIndex = i;
    }
    m_provinceBox->setCurrentIndex(provinceIndex);
    // The distance line belongs to province rules only and is hidden when the table gives 0.
    const bool showDistance = m_areaType == u"province" && m_province && m_province->distanceKm > 0;
    m_distance->setVisible(showDistance);
    m_distance->setText(showDistance ? QString::number(m_province->distanceKm) + QStringLiteral(" km from Phnom Penh")
                                     : QString());

    // Empties and refills a box, then selects the chosen area by id. Setting the index explicitly,
    // to -1 when nothing is chosen, keeps the first row from passing for a choice.
    auto fill = [](QComboBox *box, const QList<KhArea> &areas, const std::optional<KhArea> &chosen) {
        box->clear();
        int index = -1;
        for (int i = 0; i < areas.size(); ++i) {
            box->addItem(areas.at(i).label(), areas.at(i).id);
            if (chosen && areas.at(i).id == chosen->id)
                index = i;
        }
        box->setCurrentIndex(index);
    };
    m_districtRow->setVisible(m_areaType != u"province");
    m_districtSpinner->setVisible(m_loadingDistricts);
    fill(m_districtBox, m_districts, m_district);
    m_districtBox->setPlaceholderText(m_province ? QStringLiteral("Select district")
                                                 : QStringLiteral("Select a province first"));
    // Disabled without a province and while its districts load, so the user cannot pick from a
    // list that is about to be replaced.
    m_districtBox->setEnabled(m_province && !m_loadingDistricts);

    m_communeRow->setVisible(m_areaType == u"commune");
    m_communeSpinner->setVisible(m_loadingCommunes);
    fill(m_communeBox, m_communes, m_commune);
    m_communeBox->setPlaceholderText(m_district ? QStringLiteral("Select commune")
                                                : QStringLiteral("Select a district first"));
    m_communeBox->setEnabled(m_district && !m_loadingCommunes);

    // The reverse of the chip handler in build(): none gives 0, true gives 1 and false gives 2.
    const int codId = !m_codOverride ? 0 : (*m_codOverride ? 1 : 2);
    for (int i = 0; i < 3; ++i)
        m_codGroup->button(i)->setChecked(i == codId);
    m_save->setEnabled(isValid());
    m_refreshing = false;
}

void AreaRuleDialog::placeFeeDollar()
{
    // The event filter is installed just before m_feeDollar is assigned, which the null test
    // allows for. The sign starts at 6, so one 8 pixels wide ends at 14, inside the field's text
    // margin of 16.
    if (m_fee && m_feeDollar)
        m_feeDollar->setGeometry(6, 0, m_feeDollar->sizeHint().width(), m_fee->height());
}

bool AreaRuleDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A resize changes the height the sign has to span, and a new style can change the width it
    // needs. The event is only observed here and still goes on to the base class.
    if (watched == m_fee && (event->type() == QEvent::Resize || event->type() == QEvent::StyleChange))
        placeFeeDollar();
    return QDialog::eventFilter(watched, event);
}

} // namespace zv
