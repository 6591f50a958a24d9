/*
 * Shows a profile's receipt template as a read-only list of rows and opens the designer to change
 * it. setProfile refreshes the heading and rebuilds the rows when the template differs from the
 * one shown. Each row keeps its uncut text in a property, from which the host widget cuts the
 * visible text again at every resize. The designer hands a saved template to the profiles cubit
 * through a callback, and the list changes when the profile is next given to setProfile.
 */
#include "feature/printing/presentation/widgets/profile_detail_template_tab.h"

#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/presentation/pages/receipt_template_page.h"
#include "feature/printing/presentation/widgets/profile_detail_icons.h"
#include "feature/printing/presentation/widgets/profile_detail_rules.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/widget_rebuild.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// An eye, crossed out for a hidden element.
QPixmap eyeIcon(bool open, const QColor &color, int size, qreal dpr)
{
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, size / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal s = size;
    QPainterPath lid;
    // Two curves between the same corners, one bowed up and one down, close the outline of the
    // eye.
    lid.moveTo(s * 0.08, s * 0.5);
    lid.quadTo(s * 0.5, s * 0.1, s * 0.92, s * 0.5);
    lid.quadTo(s * 0.5, s * 0.9, s * 0.08, s * 0.5);
    p.drawPath(lid);
    p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.13, s * 0.13);
    if (!open)
        p.drawLine(QPointF(s * 0.15, s * 0.85), QPointF(s * 0.85, s * 0.15));
    return pixmap;
}

QLabel *coloured(const QString &text, TextRole role, const QColor &color, QWidget *parent)
{
    return plainLabel(text, PlainLook{role, color, 0, false}, parent);
}

QWidget *elementRow(const ReceiptTemplateElement &element, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const QColor muted = scheme.outline;
    const QColor text = element.visible ? scheme.onSurface : muted;
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("templateRow"));
    row->setProperty("visibleElement", element.visible);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 4, 16, 4);
    line->setSpacing(12);
    auto *eye = plainLabel(row);
    eye->setObjectName(QStringLiteral("templateRowEye"));
    eye->setPixmap(eyeIcon(element.visible, element.visible ? scheme.primary : muted, 18, row->devicePixelRatioF()));
    line->addWidget(eye, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *kind = coloured(templateRowLabel(element.type), TextRole::bodyMedium, text, row);
    kind->setObjectName(QStringLiteral("templateRowKind"));
    texts->addWidget(kind);
    // An element with no text of its own gets just the line with its kind.
    if (const std::optional<QString> value = elementRowText(element)) {
        auto *value_ = coloured(QString(), TextRole::bodySmall, element.visible ? scheme.onSurfaceVariant : muted, row);
        value_->setObjectName(QStringLiteral("templateRowText"));
        // The tooltip takes the original value, so the line breaks and the part cut from the row
        // can still be read there.
        value_->setToolTip(plainToolTip(*value));
        // One line, cut with an ellipsis at the width the row gets.
        const QString oneLine = QString(*value).replace(u'\n', u' ');
        value_->setText(oneLine);
        // Lets the label shrink below the width of its text; otherwise a long text would force the
        // row wider than the visible area.
        value_->setMinimumWidth(1);
        // setText overwrites the label with the cut version, so the whole line is kept here for
        // ElidingHost to start from.
        value_->setProperty("fullText", oneLine);
        texts->addWidget(value_);
    }
    line->addLayout(texts, 1);
    return row;
}

// Keeps the one-line texts of the rows cut to their width.
class ElidingHost final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        for (QLabel *label : findChildren<QLabel *>(QStringLiteral("templateRowText"))) {
            // Cutting starts from the full line, not the label's present text, so widening the
            // page brings back what was cut.
            const QString full = label->property("fullText").toString();
            // Takes off the row's two margins, the eye and the gap, 62 in all, and must follow
            // elementRow if those change. A host 300 wide leaves 238; one 90 wide would leave 28
            // and gets the floor of 40. The local variable hides the method's name, hence
            // this->width().
            const int width = std::max(40, this->width() - 16 - 16 - 18 - 12);
            label->setText(label->fontMetrics().elidedText(full, Qt::ElideRight, width));
        }
    }
};

} // namespace

ProfileDetailTemplateTab::ProfileDetailTemplateTab(std::shared_ptr<PrinterProfileCubit> profiles, Navigator *navigator,
                                                   QWidget *parent)
    : QWidget(parent), m_profiles(std::move(profiles)), m_navigator(navigator)
{
    setObjectName(QStringLiteral("profileTemplateTab"));
    const ColorScheme &scheme = AppTheme::current().scheme();

    auto *top = new QHBoxLayout;
    top->setContentsMargins(16, 12, 16, 12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = coloured(QString(), TextRole::titleMedium, scheme.onSurface, this);
    m_name->setObjectName(QStringLiteral("templateProfileName"));
    texts->addWidget(m_name);
    m_count = coloured(QString(), TextRole::bodySmall, scheme.onSurfaceVariant, this);
    m_count->setObjectName(QStringLiteral("templateCountLine"));
    texts->addWidget(m_count);
    top->addLayout(texts, 1);
    auto *edit = new QPushButton(QStringLiteral("Edit Template"), this);
    edit->setObjectName(QStringLiteral("templateEdit"));
    edit->setProperty("variant", QStringLiteral("filled"));
    edit->setMinimumHeight(40);
    edit->setIcon(QIcon(profileDetailIcon(ProfileDetailIcon::edit, Qt::white, 18, devicePixelRatioF())));
    top->addWidget(edit, 0, Qt::AlignVCenter);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("templateRows"));
    // Makes the host follow the viewport's width, which is what triggers its resizeEvent and the
    // new cut.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *rowsHost = new ElidingHost(scroll);
    m_rows = new QVBoxLayout(rowsHost);
    m_rows->setContentsMargins(0, 4, 0, 4);
    m_rows->setSpacing(0);
    // The stretch keeps a short list at the top. renderRows relies on it being the last item.
    m_rows->addStretch(1);
    scroll->setWidget(rowsHost);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top);
    column->addWidget(divider);
    column->addWidget(scroll, 1);

    connect(edit, &QPushButton::clicked, this, &ProfileDetailTemplateTab::openDesigner);
}

ProfileDetailTemplateTab::~ProfileDetailTemplateTab() = default;

void ProfileDetailTemplateTab::setProfile(const PrinterProfileEntity &profile)
{
    // Compared before m_profile is overwritten. On the first call there is no earlier profile, so
    // the rows are built.
    const bool sameTemplate = m_profile && m_profile->receiptTemplate == profile.receiptTemplate;
    m_profile = profile;
    m_name->setText(profile.name);
    m_count->setText(visibleElementsLine(profile.receiptTemplate));
    // An unchanged template keeps its row widgets; a new profile name alone needs no rebuild.
    if (!sameTemplate)
        renderRows();
}

// Needs m_profile to be set, which setProfile does before calling it.
void ProfileDetailTemplateTab::renderRows()
{
    // Stops at one item, the trailing stretch.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        // takeAt gives up the layout item but does not dispose of the widget in it, so the two are
        // dealt with separately, the widget first while the item can still name it.
        retireWidget(item->widget());
        delete item;
    }
    QList<ReceiptTemplateElement> elements = m_profile->receiptTemplate.elements;
    // Sorts a copy, leaving the profile's own list as stored. Being stable, it keeps elements of
    // equal order in their stored sequence: orders 2, 1, 1 put the two 1s first, as they stood,
    // then the 2.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const ReceiptTemplateElement &a, const ReceiptTemplateElement &b) { return a.order < b.order; });
    QWidget *host = m_rows->parentWidget();
    int index = 0;
    for (const ReceiptTemplateElement &element : elements) {
        QWidget *row = elementRow(element, host);
        m_rows->insertWidget(index++, row);
        // A widget created under an already visible parent starts hidden.
        row->show();
    }
    // New rows hold uncut text, and the host's size may not change when they are added. Sending it
    // a resize event of the same size runs the cutting at once.
    QResizeEvent resize(host->size(), host->size());
    QCoreApplication::sendEvent(host, &resize);
}

void ProfileDetailTemplateTab::setRielRate(double usdToKhrRate, qint64 rielStep)
{
    // Kept for the next opening of the designer; one that is already open is not told.
    m_rielRate = std::pair(usdToKhrRate, rielStep);
}

void ProfileDetailTemplateTab::openDesigner()
{
    if (!m_profile || !m_navigator)
        return;
    const QString id = m_profile->id;
    // The callback holds the cubit weakly and does not use the tab, so it neither prolongs the
    // cubit's life nor depends on the tab still existing.
    std::weak_ptr<PrinterProfileCubit> holder = m_profiles;
    auto *designer = new ReceiptTemplatePage(*m_profile, [holder, id](const ReceiptTemplateEntity &saved) {
        // The reload that follows rebuilds this page with the new template.
        if (auto profiles = holder.lock())
            (void)profiles->updateTemplate(id, saved);
    }, m_navigator);
    // Without a rate from setRielRate the designer is left with its own setting.
    if (m_rielRate)
        designer->setRielRate(m_rielRate->first, m_rielRate->second);
    (void)[](QPointer<Navigator> navigator, QWidget *page) -> Job<> {
        if (!navigator)
            co_return;
        // The page's result is dropped because a saved template travels through the callback.
        // Navigator and page are parameters, so the coroutine frame owns copies of both pointers
        // after the temporary lambda is gone.
        QVariant ignored = co_await navigator->pushPage(page, RouteSettings{QStringLiteral("/receipt-template"), {}});
        Q_UNUSED(ignored);
    }(QPointer<Navigator>(m_navigator), designer);
}

} // namespace zv
