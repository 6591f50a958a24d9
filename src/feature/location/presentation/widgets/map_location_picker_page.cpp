/*
 * Lets the user put a pin on a map and hands back its coordinates, with an address where one was
 * found. The pin is moved by tapping or moving the map, by choosing a search suggestion or by
 * asking for the device's position; address lookups and searches run as coroutines, and a Newest
 * for each kind keeps outdated answers from being applied. The state is in Parts: handlers change
 * it and then have refresh() bring the widgets in line and lay them out. Confirm and back both end
 * in finish(), which takes effect once.
 */
#include "feature/location/presentation/widgets/map_location_picker_page.h"

#include "core/routing/back_navigation.h"
#include "core/routing/navigator.h"
#include "core/services/geocoding_service.h"
#include "core/services/location_permission_service.h"
#include "core/services/place_suggestion.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/location/presentation/widgets/location_permission_dialog.h"
#include "feature/location/presentation/widgets/map_view.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/font_size.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// The display name under a suggestion's short label.
constexpr int kMapSuggestionDetailRole = Qt::UserRole + 1;

// One suggestion: the location icon, the short label on one line and, smaller beneath it, the
// display name on one line (where the searched place's own name stands), each cut with an ellipsis.
class MapSuggestionDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the row first with text and icon emptied, so that the background and
    // selection keep the view's look and nothing is drawn twice. Icon and texts are then painted
    // by hand inside the padded area.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        base.icon = QIcon();
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, view);

        const QRect area = option.rect.adjusted(12, 6, -12, -6);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const int iconSide = 20;
        icon.paint(painter, QRect(area.left(), area.center().y() - iconSide / 2, iconSide, iconSide));
        const QRect text = area.adjusted(iconSide + 12, 0, 0, 0);
        const QFont labelFont = labelFontOf(option.font);
        const QFont detailFont = detailFontOf(option.font);
        const QFontMetrics labelMetrics(labelFont), detailMetrics(detailFont);
        const QString detail = index.data(kMapSuggestionDetailRole).toString();
        // The text block is centred as a whole: a label height of 17 and a detail height of 13
        // make 17 + 2 + 13 = 32, and without a detail it is 17. The gap of 2 is added again to
        // `top` below and counted in sizeHint(), so the three must change together.
        const int height = labelMetrics.height() + (detail.isEmpty() ? 0 : 2 + detailMetrics.height());
        int top = text.top() + (text.height() - height) / 2;
        painter->save();
        painter->setFont(labelFont);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(QRect(text.left(), top, text.width(), labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          labelMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        if (!detail.isEmpty()) {
            top += labelMetrics.height() + 2;
            painter->setFont(detailFont);
            painter->setPen(option.palette.color(QPalette::PlaceholderText));
            painter->drawText(QRect(text.left(), top, text.width(), detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              detailMetrics.elidedText(detail, Qt::ElideRight, text.width()));
        }
        painter->restore();
    }

    // The 12 added to the lines is the inset of 6 above and below in paint(). Text of 38 gives a
    // row of 50, and text of 26 gives the minimum of 44. A width of 0 leaves the width to the
    // view, so long names are elided instead of asking for sideways scrolling.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString detail = index.data(kMapSuggestionDetailRole).toString();
        const int lines = QFontMetrics(labelFontOf(option.font)).height()
                          + (detail.isEmpty() ? 0 : 2 + QFontMetrics(detailFontOf(option.font)).height());
        return QSize(0, std::max(44, lines + 12));
    }

private:
    static QFont labelFontOf(QFont font)
    {
        font.setWeight(QFont::DemiBold);
        return font;
    }
    static QFont detailFontOf(QFont font)
    {
        font = fontLargerBy(font, -1.5, 7.0);
        return font;
    }
};


// QString::number ignores the user's locale, so the decimal sign is a point and cannot be mistaken
// for the comma between the values: 52.5 and 13.4 give "52.500000, 13.400000".
QString pickerCoordinates(double latitude, double longitude)
{
    return QString::number(latitude, 'f', 6) + QStringLiteral(", ") + QString::number(longitude, 'f', 6);
}

// The small downward triangle under the pin's circle.
class PinTailPainter final : public QWidget {
public:
    explicit PinTailPainter(QColor colour, QWidget *parent) : QWidget(parent), m_colour(colour) { setFixedSize(12, 8); }
    void setColour(const QColor &colour)
    {
        if (colour == m_colour)
            return;
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.moveTo(0, 0);
        path.lineTo(width() / 2.0, height());
        path.lineTo(width(), 0);
        path.closeSubpath();
        p.fillPath(path, m_colour);
    }

private:
    QColor m_colour;
};

// The marker at the pin: a primary circle with a white location mark over the tail.
class PinMarker final : public QWidget {
public:
    explicit PinMarker(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("mapPickerPin"));
        setFixedSize(48, 56);
        setAccessibleName(t("location.picker.pin_semantics"));
        // Clicks and drags that land on the pin pass through to the map beneath, so the pin does
        // not block choosing a point under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const QColor primary = AppTheme::current().scheme().primary;
        auto *circle = plainLabel(this);
        circle->setFixedSize(36, 36);
        // The circle covers x 6 to 42 and y 4 to 40. The tail, 12 wide at x 18, is centred on the
        // same x of 24 and starts at y 40, where the circle ends; a change to one size or offset
        // needs the others adjusted.
        circle->move(6, 4);
        circle->setAlignment(Qt::AlignCenter);
        circle->setPixmap(SvgIcon::icon(QStringLiteral("location_pin_filled"), Qt::white, 20).pixmap(20, 20));
        circle->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 18px; }").arg(primary.name()));
        auto *shadow = new QGraphicsDropShadowEffect(circle);
        shadow->setBlurRadius(10);
        shadow->setOffset(0, 2);
        shadow->setColor(QColor(0, 0, 0, 70));
        circle->setGraphicsEffect(shadow);
        auto *tail = new PinTailPainter(primary, this);
        tail->move(18, 40);
    }
};

// One line of the sheet: an icon and the value; the label is only read out.
class CoordRow final : public QWidget {
public:
    CoordRow(const QString &icon, QString label, QWidget *parent) : QWidget(parent), m_label(std::move(label))
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *mark = plainLabel(this);
        mark->setPixmap(SvgIcon::icon(icon, AppTheme::current().scheme().primary, 18).pixmap(18, 18));
        row->addWidget(mark, 0, Qt::AlignTop);
        m_value = plainLabel(this);
        m_value->setObjectName(QStringLiteral("coordRowValue"));
        m_value->setWordWrap(true);
        row->addWidget(m_value, 1);
    }
    // Text and accessible name are set together, so a screen reader gets the same value as is
    // shown, with the label before it.
    void setValue(const QString &value)
    {
        m_value->setText(value);
        setAccessibleName(m_label + QStringLiteral(": ") + value);
    }
    QString value() const { return m_value->text(); }

private:
    QString m_label;
    QLabel *m_value;
};

// The sheet across the bottom: the pin's coordinates, its address and the confirm button.
class ConfirmBottomSheet final : public QFrame {
public:
    ConfirmBottomSheet(std::function<void()> onConfirm, QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("mapPickerSheet"));
        setStyleSheet(QStringLiteral("#mapPickerSheet { background: white; border-top-left-radius: 16px; border-top-right-radius: 16px; }"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 16, 20, 16);
        column->setSpacing(10);
        auto *title = plainLabel(t("location.picker.selected_title"), this);
        QFont font = title->font();
        font.setBold(true);
        font = scaledFont(font, 1.1);
        title->setFont(font);
        column->addWidget(title);
        m_coordinates = new CoordRow(QStringLiteral("location_on"), t("location.picker.coordinates_label"), this);
        m_coordinates->setObjectName(QStringLiteral("mapPickerCoordinates"));
        column->addWidget(m_coordinates);
        m_lookup = new QWidget(this);
        m_lookup->setObjectName(QStringLiteral("mapPickerLookingUp"));
        auto *lookupRow = new QHBoxLayout(m_lookup);
        lookupRow->setContentsMargins(0, 0, 0, 0);
        lookupRow->addWidget(new ArcSpinner(16, 2, 270, 900, m_lookup));
        lookupRow->addWidget(plainLabel(t("location.picker.looking_up_address"), m_lookup), 1);
        column->addWidget(m_lookup);
        m_address = new CoordRow(QStringLiteral("business"), t("location.picker.address_label"), this);
        m_address->setObjectName(QStringLiteral("mapPickerAddress"));
        column->addWidget(m_address);
        m_display = plainLabel(this);
        m_display->setObjectName(QStringLiteral("mapPickerDisplayName"));
        m_display->setWordWrap(true);
        m_display->setStyleSheet(QStringLiteral("color: #616161;"));
        column->addWidget(m_display);
        m_confirm = new QPushButton(SvgIcon::icon(QStringLiteral("check"), Qt::white, 18), t("location.picker.confirm_button"), this);
        m_confirm->setObjectName(QStringLiteral("mapPickerConfirm"));
        m_confirm->setAccessibleName(t("location.picker.confirm_semantics"));
        m_confirm->setProperty("variant", QStringLiteral("filled"));
        m_confirm->setFixedHeight(48);
        connect(m_confirm, &QPushButton::clicked, this, [onConfirm] { onConfirm(); });
        column->addWidget(m_confirm);
    }

    // Shows one of three cases. While resolving, a waiting text replaces the coordinates and
    // confirm is disabled; with a place, its label and full name appear; with no place, the
    // coordinates stand alone and can still be confirmed. This method hides QWidget::show(), so a
    // plain show() does not compile on this type.
    void show(const std::optional<PlaceSuggestion> &place, double latitude, double longitude, bool resolving)
    {
        m_coordinates->setValue(resolving ? t("location.picker.resolving") : pickerCoordinates(latitude, longitude));
        m_lookup->setVisible(resolving);
        const bool address = !resolving && place.has_value();
        m_address->setVisible(address);
        m_display->setVisible(address && !place->displayName.isEmpty());
        if (address) {
            m_address->setValue(place->shortLabel());
            // At most two lines of the full name.
            const QFontMetrics metrics(m_display->font());
            // 40 is the sheet's left and right margin of 20 each, and 120 is a floor for a sheet
            // that is still narrow. At a sheet width of 400 the text gets 360; if it wraps to more
            // than two line heights, it is cut to 720 less four average characters, which leaves
            // room for the space lost where the first line breaks at a word.
            const int width = std::max(120, this->width() - 40);
            QString text = place->displayName;
            if (metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height() > metrics.lineSpacing() * 2)
                text = metrics.elidedText(text, Qt::ElideRight, width * 2 - metrics.averageCharWidth() * 4);
            m_display->setText(text);
        }
        m_confirm->setEnabled(!resolving);
    }

private:
    CoordRow *m_coordinates;
    QWidget *m_lookup;
    CoordRow *m_address;
    QLabel *m_display;
    QPushButton *m_confirm;
};

} // namespace

struct MapLocationPickerPage::Parts {
    MapLocationPickerPage *page = nullptr;
    GeocodingService *geocoder = nullptr;
    MapView *map = nullptr;
    MapController controller;
    PinMarker *pin = nullptr;
    // The pin's position, and the one confirm() returns; movePin() changes it together with the
    // marker on the map.
    double latitude = defaultLatitude;
    double longitude = defaultLongitude;
    std::optional<PlaceSuggestion> resolved;
    bool resolving = false;
    bool searching = false;
    bool showingSuggestions = false;
    bool locating = false;
    // Set once by finish(). The coroutines test it after each wait, since the page can have been
    // closed while they were suspended.
    bool done = false;
    // Only the newest address lookup and the newest search are applied.
    Newest lookups;
    Newest searches;
    // Row n of the list shows entry n here; choose() indexes by row, so the two must be filled in
    // the same order.
    QList<PlaceSuggestion> suggestions;
    QTimer *searchTimer = nullptr;

    QWidget *top = nullptr;
    QLineEdit *search = nullptr;
    QStackedLayout *searchMark = nullptr;
    QToolButton *clear = nullptr;
    QListWidget *list = nullptr;
    QToolButton *fab = nullptr;
    QStackedLayout *fabMark = nullptr;
    ConfirmBottomSheet *sheet = nullptr;

    // layout() comes last because it places the list only when that is visible, and it measures
    // the sheet, whose height depends on which rows were just shown or hidden.
    void refresh()
    {
        sheet->show(resolved, latitude, longitude, resolving);
        searchMark->setCurrentIndex(searching ? 1 : 0);
        clear->setVisible(!search->text().isEmpty());
        fabMark->setCurrentIndex(locating ? 1 : 0);
        list->setVisible(showingSuggestions && !suggestions.isEmpty());
        layout();
    }
    void layout();
    void movePin(double lat, double lon)
    {
        latitude = lat;
        longitude = lon;
        map->moveMarker(pin, lat, lon);
    }
    QObject *lifetimeOwner() const { return page; }
    Job<> lookUp(double lat, double lon);
    Job<> runSearch();
    Job<> locate();
    void onSearchEdited(const QString &text);
    void choose(int row);
    // Closes the page with a result; an invalid variant means the user went back without choosing.
    // `done` is set before the signal, so a second call, even from a slot, does nothing.
    void finish(const QVariant &result)
    {
        if (done)
            return;
        done = true;
        searchTimer->stop();
        Q_EMIT page->closed(result);
        QWidget *holder = nullptr;
        // The page is removed only when it is itself what the navigator holds. Inside another
        // widget that the navigator holds, it only emits closed() and leaves the rest to its host.
        if (Navigator *nav = Navigator::holding(page, &holder); nav && holder == page)
            nav->removePage(page, result);
    }
    void confirm()
    {
        // During a lookup `resolved` is still the earlier place, so confirming now would pair the
        // new coordinates with the old address.
        if (resolving)
            return;
        PickedLocation picked;
        picked.latitude = latitude;
        picked.longitude = longitude;
        if (resolved) {
            picked.displayName = resolved->displayName;
            picked.street = resolved->street;
            picked.city = resolved->city;
            picked.state = resolved->state;
            picked.country = resolved->country;
            picked.postcode = resolved->postcode;
        }
        finish(QVariant::fromValue(picked));
    }
    void showPermissionDialog(bool permanent);
};

MapLocationPickerPage::MapLocationPickerPage(std::optional<double> initialLatitude, std::optional<double> initialLongitude,
                                             QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("mapLocationPickerPage"));
    m_d->page = this;
    m_d->geocoder = new GeocodingService({}, this);
    // The two are used together or not at all. With only a latitude given, both defaults stay, so
    // the pin does not mix a given value with a default one.
    if (initialLatitude && initialLongitude) {
        m_d->latitude = *initialLatitude;
        m_d->longitude = *initialLongitude;
    }
    const AppTheme &theme = AppTheme::current();

    m_d->map = new MapView(this);
    m_d->controller.attach(m_d->map);
    m_d->map->setCamera(MapCamera{m_d->latitude, m_d->longitude, pinZoom, 0});
    m_d->pin = new PinMarker(m_d->map);
    m_d->map->addMarker(m_d->pin, m_d->latitude, m_d->longitude);
    // No refresh() is needed after moving the pin, since lookUp() starts with one.
    connect(m_d->map, &MapView::tapped, this, [this](double lat, double lon) {
        m_d->movePin(lat, lon);
        (void)m_d->lookUp(lat, lon);
    });
    // Camera moves made from code are passed over: choose() and locate() set the pin themselves
    // before they move the camera.
    connect(m_d->map, &MapView::cameraChanged, this, [this](const MapCamera &camera, bool byGesture) {
        if (!byGesture)
            return;
        m_d->movePin(camera.latitude, camera.longitude);
        m_d->refresh();
    });
    // After the first frame: the view is shown and has painted once.
    connect(m_d->map, &MapView::ready, this, [this] {
        QPointer<MapLocationPickerPage> self(this);
        QTimer::singleShot(0, this, [this, self] {
            if (self)
                (void)m_d->lookUp(m_d->latitude, m_d->longitude);
        });
    });

    m_d->top = new QWidget(this);
    auto *topRow = new QHBoxLayout(m_d->top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(8);
    auto *back = new QToolButton(m_d->top);
    back->setObjectName(QStringLiteral("mapPickerBack"));
    back->setAccessibleName(t("location.picker.back_semantics"));
    back->setIcon(SvgIcon::icon(QStringLiteral("arrow_back"), QColor(0x21, 0x21, 0x21), 22));
    back->setFixedSize(44, 44);
    back->setStyleSheet(QStringLiteral("QToolButton { background: white; border-radius: 22px; }"));
    connect(back, &QToolButton::clicked, this, [this] { m_d->finish(QVariant()); });
    bindEscapeToBack(back);
    topRow->addWidget(back);

    auto *box = new QFrame(m_d->top);
    box->setObjectName(QStringLiteral("mapPickerSearchBox"));
    box->setStyleSheet(QStringLiteral("#mapPickerSearchBox { background: white; border-radius: 22px; }"));
    box->setFixedHeight(44);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(14, 0, 6, 0);
    auto *markHost = new QWidget(box);
    markHost->setFixedSize(20, 20);
    // The order of adding matters: refresh() shows index 0, the icon, when idle and index 1, the
    // spinner, during a search.
    m_d->searchMark = new QStackedLayout(markHost);
    auto *searchIcon = plainLabel(markHost);
    searchIcon->setPixmap(SvgIcon::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 20).pixmap(20, 20));
    m_d->searchMark->addWidget(searchIcon);
    auto *searchSpinner = new ArcSpinner(16, 2, 270, 900, markHost);
    searchSpinner->setObjectName(QStringLiteral("mapPickerSearching"));
    m_d->searchMark->addWidget(searchSpinner);
    boxRow->addWidget(markHost);
    m_d->search = new QLineEdit(box);
    m_d->search->setObjectName(QStringLiteral("mapPickerSearch"));
    m_d->search->setPlaceholderText(t("location.picker.search_hint"));
    m_d->search->setFrame(false);
    m_d->search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    boxRow->addWidget(m_d->search, 1);
    m_d->clear = new QToolButton(box);
    m_d->clear->setObjectName(QStringLiteral("mapPickerSearchClear"));
    m_d->clear->setIcon(SvgIcon::icon(QStringLiteral("close"), QColor(0x75, 0x75, 0x75), 18));
    m_d->clear->setAutoRaise(true);
    boxRow->addWidget(m_d->clear);
    topRow->addWidget(box, 1);

    m_d->searchTimer = new QTimer(this);
    m_d->searchTimer->setObjectName(QStringLiteral("mapPickerSearchTimer"));
    m_d->searchTimer->setSingleShot(true);
    m_d->searchTimer->setInterval(searchDebounceMs);
    connect(m_d->searchTimer, &QTimer::timeout, this, [this] { (void)m_d->runSearch(); });
    // Only the user's edits search; the label a chosen suggestion puts in the box does not.
    connect(m_d->search, &QLineEdit::textEdited, this, [this](const QString &text) { m_d->onSearchEdited(text); });
    connect(m_d->search, &QLineEdit::textChanged, this, [this] { m_d->clear->setVisible(!m_d->search->text().isEmpty()); });
    // clear() does not emit textEdited, so onSearchEdited() is not run and its reset is repeated
    // here. Dropping the search keeps a late answer from opening the list again.
    connect(m_d->clear, &QToolButton::clicked, this, [this] {
        m_d->search->clear();
        m_d->searchTimer->stop();
        m_d->searches.drop();
        m_d->searching = false;
        m_d->suggestions.clear();
        m_d->showingSuggestions = false;
        m_d->refresh();
    });

    m_d->list = new QListWidget(this);
    m_d->list->setObjectName(QStringLiteral("mapPickerSuggestions"));
    m_d->list->setStyleSheet(QStringLiteral("QListWidget { background: white; border-radius: 12px; border: none; } "
                                            "QListWidget::item { border-bottom: 1px solid #EEEEEE; padding: 6px; }"));
    m_d->list->setIconSize(QSize(20, 20));
    m_d->list->setItemDelegate(new MapSuggestionDelegate(m_d->list));
    connect(m_d->list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { m_d->choose(m_d->list->row(item)); });

    m_d->fab = new QToolButton(this);
    m_d->fab->setObjectName(QStringLiteral("mapPickerCurrentLocation"));
    m_d->fab->setAccessibleName(t("location.picker.current_location_semantics"));
    m_d->fab->setFixedSize(44, 44);
    m_d->fab->setStyleSheet(QStringLiteral("QToolButton { background: white; border-radius: 12px; }"));
    // The icon and the spinner lie over the button and let the mouse through, so that the click
    // reaches the button. Index 0 is the icon and 1 the spinner, as refresh() expects.
    m_d->fabMark = new QStackedLayout(m_d->fab);
    auto *fabIcon = plainLabel(m_d->fab);
    fabIcon->setAlignment(Qt::AlignCenter);
    fabIcon->setPixmap(SvgIcon::icon(QStringLiteral("my_location"), theme.scheme().primary, 22).pixmap(22, 22));
    fabIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_d->fabMark->addWidget(fabIcon);
    auto *fabSpinner = new ArcSpinner(20, 2, 270, 900, m_d->fab);
    fabSpinner->setObjectName(QStringLiteral("mapPickerLocating"));
    fabSpinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_d->fabMark->addWidget(fabSpinner);
    connect(m_d->fab, &QToolButton::clicked, this, [this] {
        // A second press while locating is ignored, so that presses do not start overlapping
        // requests.
        if (!m_d->locating)
            (void)m_d->locate();
    });

    m_d->sheet = new ConfirmBottomSheet([this] { m_d->confirm(); }, this);
    // Comes last because refresh() touches the sheet, both marks, the clear button, the list and
    // the floating button, which must all exist by now.
    m_d->refresh();
}

MapLocationPickerPage::~MapLocationPickerPage()
{
    // The timer is a child of the page and is deleted by the base class destructor, after m_d is
    // gone. It is stopped here, while what its handler uses still exists.
    m_d->searchTimer->stop();
}

double MapLocationPickerPage::pinLatitude() const
{
    return m_d->latitude;
}

double MapLocationPickerPage::pinLongitude() const
{
    return m_d->longitude;
}

bool MapLocationPickerPage::isResolving() const
{
    return m_d->resolving;
}

// During a lookup this still returns the earlier place, since lookUp() replaces it only when the
// answer arrives.
std::optional<PlaceSuggestion> MapLocationPickerPage::resolvedPlace() const
{
    return m_d->resolved;
}

MapView *MapLocationPickerPage::mapView() const
{
    return m_d->map;
}

void MapLocationPickerPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_d->layout();
}

void MapLocationPickerPage::Parts::layout()
{
    const int w = page->width();
    const int h = page->height();
    map->setGeometry(0, 0, w, h);
    const int margin = 12;
    top->setGeometry(margin, margin, w - 2 * margin, 44);
    top->raise();
    if (list->isVisible()) {
        const int rows = int(suggestions.size());
        // The list takes 52 a row plus 4, up to 220: three rows get 160, while five would need 264
        // and are held to 220.
        const int wanted = std::min(220, rows * 52 + 4);
        // The left edge lines up with the search box: margin 12, back button 44 and spacing 8 make
        // 64. The top at 62 leaves 6 below the bar, which ends at 12 + 44 = 56.
        list->setGeometry(margin + 52, margin + 50, w - 2 * margin - 52, wanted);
        list->raise();
    }
    sheet->setFixedWidth(w);
    // This height also steers the floating button. On a page 800 high, a sheet of 180 leaves the
    // button's bottom at 580, and a sheet of 250 lifts it to 538, which is 12 above the sheet; the
    // lifting begins once the sheet is higher than 208.
    const int sheetHeight = sheet->sizeHint().height();
    sheet->setGeometry(0, h - sheetHeight, w, sheetHeight);
    sheet->raise();
    // 220 above the bottom, or above the selected-location panel when that stands higher.
    fab->move(w - fab->width() - 16, std::min(h - 220, h - sheetHeight - 12) - fab->height());
    fab->raise();
}

// Looks up the address of a point where the caller has already put the pin; the pin itself is not
// touched. Until the answer comes, `resolving` blocks confirm().
Job<> MapLocationPickerPage::Parts::lookUp(double lat, double lon)
{
    resolving = true;
    refresh();
    // A newer lookup started meanwhile: only its answer counts, and only it ends resolving.
    std::optional<PlaceSuggestion> place = co_await lookups.start(geocoder->reverseGeocode(lat, lon));
    if (done)
        co_return;
    // An empty answer clears the earlier address, so an old one is not kept for the new point.
    resolved = std::move(place);
    resolving = false;
    refresh();
}

// Each edit restarts the timer, so a search starts only after a pause of searchDebounceMs in
// typing. Text of spaces alone is treated as empty: it drops any search and closes the list at
// once instead of waiting.
void MapLocationPickerPage::Parts::onSearchEdited(const QString &text)
{
    searchTimer->stop();
    if (text.trimmed().isEmpty()) {
        searches.drop();
        searching = false;
        suggestions.clear();
        showingSuggestions = false;
        refresh();
        return;
    }
    searchTimer->start();
    refresh();
}

Job<> MapLocationPickerPage::Parts::runSearch()
{
    // The text is read when the timer fires, not handed over by the edit, so it is what the box
    // holds at that moment.
    const QString text = search->text();
    searching = true;
    refresh();
    QList<PlaceSuggestion> found = co_await searches.start(geocoder->searchPlaces(text));
    if (done)
        co_return;
    searching = false;
    suggestions = std::move(found);
    list->clear();
    for (const PlaceSuggestion &s : std::as_const(suggestions)) {
        auto *item = new QListWidgetItem(SvgIcon::icon(QStringLiteral("location_on"), AppTheme::current().scheme().primary, 20),
                                         s.shortLabel());
        item->setData(kMapSuggestionDetailRole, s.displayName);
        item->setData(Qt::AccessibleTextRole, s.displayName);
        list->addItem(item);
    }
    showingSuggestions = !suggestions.isEmpty();
    refresh();
}

void MapLocationPickerPage::Parts::choose(int row)
{
    if (row < 0 || row >= suggestions.size())
        return;
    // A copy, because suggestions.clear() below would destroy the entry that a reference pointed
    // to.
    const PlaceSuggestion chosen = suggestions[row];
    // The suggestion is the address: no lookup, and none still running may replace it.
    lookups.drop();
    // The dropped lookup no longer clears this flag, and without this line confirm would stay
    // disabled.
    resolving = false;
    resolved = chosen;
    movePin(chosen.latitude, chosen.longitude);
    search->setText(chosen.shortLabel());
    // A timer still running from earlier typing would search for the chosen label and open the
    // list again.
    searchTimer->stop();
    searches.drop();
    searching = false;
    suggestions.clear();
    list->clear();
    showingSuggestions = false;
    controller.move(chosen.latitude, chosen.longitude, pinZoom);
    refresh();
}

// Asks for permission, then moves pin and camera to the device's position and looks up its
// address. `locating` stays set through the waits, which keeps the spinner on and the button's
// handler idle. A refusal or a disabled service shows its own notice and leaves the pin where it
// was.
Job<> MapLocationPickerPage::Parts::locate()
{
    locating = true;
    refresh();
    const LocationPermissionStatus status = co_await LocationPermissionService::checkAndRequest();
    if (done)
        co_return;
    switch (status) {
    case LocationPermissionStatus::granted: {
        const std::optional<GeoPosition> position = co_await LocationPermissionService::getCurrentPosition();
        if (done)
            co_return;
        // Without a position the pin stays where it is, and the button becomes usable again.
        if (position) {
            movePin(position->latitude, position->longitude);
            controller.move(position->latitude, position->longitude, pinZoom);
            co_await lookUp(position->latitude, position->longitude);
            if (done)
                co_return;
        }
        break;
    }
    case LocationPermissionStatus::deniedFirstTime:
        showPermissionDialog(false);
        break;
    case LocationPermissionStatus::deniedPermanently:
        showPermissionDialog(true);
        break;
    case LocationPermissionStatus::serviceDisabled:
        AppMessage::warning(page, t("location.picker.services_disabled"));
        break;
    }
    locating = false;
    refresh();
}

// The prefix yields widget names such as "mapPickerPermissionDialog" and
// "mapPickerPermissionSkip". The call does not wait for an answer, so locate() ends its spinner
// while the dialog is still open.
void MapLocationPickerPage::Parts::showPermissionDialog(bool permanent)
{
    showLocationPermissionDialog(page, permanent, QStringLiteral("location.picker.permission"), QStringLiteral("location.picker.permission.skip"),
                                 QStringLiteral("mapPickerPermission"), QStringLiteral("Skip"));
}

} // namespace zv
