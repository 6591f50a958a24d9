/*
 * Shows a photo analysis in two widgets: a checklist that follows the run, and a card that lists
 * what the run found. Callers push whole values in, a progress record through set() or a result
 * through setResult(), and both return early when the value equals the one already shown. The
 * checklist builds its rows once and afterwards only restyles them, while the card empties its
 * body at each render and refills it if expanded. Row states, the percentage and the expanded flag
 * are held as members, so they can be asked for without looking at the pixels.
 */
#include "feature/product/presentation/pages/create/create_analysis_views.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/pages/create/create_fields.h"
#include "feature/product/presentation/pages/create/create_rules.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv::create_page {

namespace {

QString analysisViewsRgb(const QColor &c)
{
    // HexArgb writes #AARRGGBB, the alpha first, and Qt style sheets read that form. Opaque white
    // becomes "#ffffffff"; the plain HexRgb form would lose the alpha of a translucent theme
    // colour.
    return c.name(QColor::HexArgb);
}

// A row's marker: a ring, a spinner around the row's icon, a check or an exclamation mark.
class AnalysisRowMarker final : public QWidget {
public:
    AnalysisRowMarker(QString icon, QWidget *parent) : QWidget(parent), m_icon(std::move(icon))
    {
        setFixedSize(24, 24);
        // The spinner is a child that covers the whole marker, so the icon painted by the marker
        // itself shows in its middle. It stays hidden until setState() is given the active state.
        m_spinner = new ArcSpinner(24, 2, 270, 900, this);
        m_spinner->setGeometry(0, 0, 24, 24);
        m_spinner->hide();
    }
    void setState(CheckRowState state)
    {
        // A repeated state returns before the spinner or the paint is touched. The checklist sends
        // a state to each row at every change of progress, so most rows usually end here.
        if (state == m_state)
            return;
        m_state = state;
        // Only the active state shows the spinner. Leaving that state by any way, done, failed or
        // back to pending, hides it again.
        m_spinner->setVisible(state == CheckRowState::active);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of 2 on each side turns the 24 pixel box into a circle of 20, which leaves
        // room for the pen's width at the edge.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        switch (m_state) {
        case CheckRowState::pending:
            p.setPen(QPen(s.outline, 1.2));
            p.drawEllipse(r);
            break;
        case CheckRowState::active:
            // The icon is 14 pixels in a box of 24, so (24 - 14) / 2 = 5 centres it. The pixel
            // ratio is passed along so the icon is rendered sharp on a scaled display.
            p.drawPixmap(QRect(5, 5, 14, 14), SvgIcon::pixmap(m_icon, s.primary, 14, devicePixelRatioF()));
            break;
        case CheckRowState::done:
            p.setPen(Qt::NoPen);
            p.setBrush(s.primary);
            p.drawEllipse(r);
            p.drawPixmap(QRect(5, 5, 14, 14), SvgIcon::pixmap(QStringLiteral("check"), Qt::white, 14, devicePixelRatioF()));
            break;
        case CheckRowState::failed:
            p.setPen(Qt::NoPen);
            p.setBrush(s.error);
            p.drawEllipse(r);
            p.setPen(Qt::white);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("!"));
            break;
        }
    }

private:
    QString m_icon;
    // Starts as done, not pending, so a first setState(pending) counts as a change and repaints.
    CheckRowState m_state = CheckRowState::done;
    ArcSpinner *m_spinner;
};

struct AnalysisStepDef {
    const char *label;
    const char *icon;
};
// The position in this table is the row number that activeStep() is compared with in set(), so the
// order carries meaning. Both loops over the rows run to a fixed 4: a step added or taken out here
// needs both of them changed too.
constexpr AnalysisStepDef kAnalysisSteps[] = {
    {"product.create.analysis_progress.step_upload", "upload"},
    {"product.create.analysis_progress.step_analyze", "search"},
    {"product.create.analysis_progress.step_prepare", "star"},
    {"product.create.analysis_progress.step_finalize", "check_circle"},
};

} // namespace

AnalysisProgressChecklist::AnalysisProgressChecklist(QWidget *parent) : QFrame(parent)
{
    const AppTheme &theme = AppTheme::current();
    setObjectName(QStringLiteral("analysisProgressChecklist"));
    // The selector names the object because QLabel is itself a QFrame: a bare QFrame rule would
    // also paint this background and radius behind each label inside.
    setStyleSheet(QStringLiteral("QFrame#analysisProgressChecklist { background: %1; border-radius: 12px; }")
                      .arg(analysisViewsRgb(theme.scheme().surfaceContainerLow)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *sparkle = plainLabel(QStringLiteral("\u2728"), this);
    auto *title = plainLabel(t("product.create.analysis_progress.title"), this);
    title->setFont(theme.text(TextRole::titleSmall).font());
    m_percent = plainLabel(this);
    m_percent->setObjectName(QStringLiteral("analysisProgressPercent"));
    m_percent->setStyleSheet(QStringLiteral("color: %1;").arg(analysisViewsRgb(theme.primaryText())));
    header->addWidget(sparkle);
    header->addWidget(title, 1);
    header->addWidget(m_percent);
    column->addLayout(header);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("analysisProgressBar"));
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    column->addWidget(m_bar);
    for (int i = 0; i < 4; ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *marker = new AnalysisRowMarker(QString::fromLatin1(kAnalysisSteps[i].icon), this);
        marker->setObjectName(QStringLiteral("analysisStepMarker%1").arg(i));
        auto *label = plainLabel(t(kAnalysisSteps[i].label), this);
        label->setObjectName(QStringLiteral("analysisStepLabel%1").arg(i));
        row->addWidget(marker);
        row->addWidget(label, 1);
        column->addLayout(row);
        // The three lists grow together, so one index finds a row's marker, label and state. set()
        // writes to them by index and relies on all four entries being there.
        m_markers.append(marker);
        m_labels.append(label);
        m_states.append(CheckRowState::pending);
    }
    m_message = plainLabel(this);
    m_message->setObjectName(QStringLiteral("analysisProgressMessage"));
    // The left margin is the marker's 24 pixels plus the row spacing of 10, so the message lines
    // up with the step labels above it.
    m_message->setContentsMargins(34, 0, 0, 0);
    QFont italic = theme.font(TextRole::bodySmall);
    italic.setItalic(true);
    m_message->setFont(italic);
    m_message->setWordWrap(true);
    m_message->hide();
    column->addWidget(m_message);
}

QString AnalysisProgressChecklist::percentText() const
{
    // isVisibleTo() asks whether the label would show if the checklist did, so the answer is right
    // even while the window or the checklist itself is hidden. A hidden percentage reads as empty
    // text.
    return m_percent->isVisibleTo(const_cast<AnalysisProgressChecklist *>(this)) ? m_percent->text() : QString();
}

int AnalysisProgressChecklist::barValue() const
{
    return m_bar->value();
}

void AnalysisProgressChecklist::set(const std::optional<AnalysisProgress> &progress, bool analyzing)
{
    // The "set" property marks that a first call went through. Without it, a first call with no
    // progress and analyzing false would equal the members' defaults and return, leaving the bar,
    // the labels and the markers unstyled.
    if (m_progress == progress && m_analyzing == analyzing && !m_states.isEmpty() && m_percent->property("set").toBool())
        return;
    m_progress = progress;
    m_analyzing = analyzing;
    m_percent->setProperty("set", true);
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &s = theme.scheme();
    // No progress record, or a record without a number, counts as 0, and the rest is held within 0
    // to 100: 130 shows as 100% and -5 as 0%.
    const int p = std::clamp(progress ? progress->progress.value_or(0) : 0, 0, 100);
    m_percent->setText(QString::number(p) + QLatin1Char('%'));
    // At 0 the percentage shows only while a run is on. A stopped run keeps its last number in
    // view as long as that is above 0.
    m_percent->setVisible(analyzing || p > 0);
    // Decided before the bar and the rows are styled, since both read it below.
    m_failed = progress && progress->stage == AnalysisStage::failed;
    m_bar->setValue(p);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; }"
                                        "QProgressBar::chunk { background: %2; border-radius: 2px; }")
                             .arg(analysisViewsRgb(s.surfaceContainerHighest),
                                  analysisViewsRgb(m_failed ? s.error : s.primary)));
    // Rows before the active one are done and those after it pending: with active 2, rows 0 and 1
    // are done, 2 is active and 3 pending. After a failure only the active row is marked, as
    // failed, and the other three show as pending, including those before it.
    const int active = activeStep(progress);
    for (int i = 0; i < 4; ++i) {
        CheckRowState state = CheckRowState::pending;
        if (m_failed && i == active)
            state = CheckRowState::failed;
        else if (!m_failed && i < active)
            state = CheckRowState::done;
        else if (!m_failed && i == active)
            state = CheckRowState::active;
        // The state is kept next to the marker's own copy so that rowState() can answer from the
        // list.
        m_states[i] = state;
        // The list holds plain QWidget pointers because the marker class is known only inside this
        // source file. The cast holds because the constructor puts nothing but markers in the
        // list.
        static_cast<AnalysisRowMarker *>(m_markers[i])->setState(state);
        QColor color = s.onSurfaceVariant;
        int weight = 400;
        if (state == CheckRowState::active) {
            color = theme.primaryText();
            weight = 600;
        } else if (state == CheckRowState::done) {
            color = s.onSurface;
            weight = 500;
        } else if (state == CheckRowState::failed) {
            color = s.error;
            weight = 600;
        }
        m_labels[i]->setFont(theme.text(TextRole::bodyMedium).withWeight(weight).font());
        m_labels[i]->setStyleSheet(QStringLiteral("color: %1;").arg(analysisViewsRgb(color)));
    }
    const QString message = progress ? progress->message.value_or(QString()) : QString();
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

AnalysisDetailsCard::AnalysisDetailsCard(QWidget *parent) : QFrame(parent)
{
    const AppTheme &theme = AppTheme::current();
    setObjectName(QStringLiteral("analysisDetailsCard"));
    setStyleSheet(QStringLiteral("QFrame#analysisDetailsCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(analysisViewsRgb(theme.scheme().surfaceContainerLow),
                           analysisViewsRgb(theme.scheme().outlineVariant)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(6);
    m_header = new QToolButton(this);
    m_header->setObjectName(QStringLiteral("analysisDetailsHeader"));
    m_header->setAutoRaise(true);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setMinimumHeight(48);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(4, 4, 4, 4);
    auto *sparkle = plainLabel(QStringLiteral("\u2728"), m_header);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = plainLabel(t("product.create.analysis.title"), m_header);
    title->setFont(theme.text(TextRole::titleSmall).font());
    auto *subtitle = plainLabel(t("product.create.analysis.subtitle"), m_header);
    subtitle->setFont(theme.font(TextRole::bodySmall));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    m_badge = plainLabel(m_header);
    m_badge->setObjectName(QStringLiteral("analysisConfidenceBadge"));
    m_chevron = plainLabel(m_header);
    m_chevron->setObjectName(QStringLiteral("analysisDetailsChevron"));
    headerRow->addWidget(sparkle);
    headerRow->addLayout(titles, 1);
    headerRow->addWidget(m_badge);
    headerRow->addWidget(m_chevron);
    // Makes mouse events pass through the labels to the tool button beneath, so a click anywhere
    // on the header toggles the card. It has to run after the labels are created, as
    // findChildren() sees only those that exist by then.
    for (QLabel *l : m_header->findChildren<QLabel *>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_header);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("analysisDetailsBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(6);
    column->addWidget(m_body);
    connect(m_header, &QToolButton::clicked, this, &AnalysisDetailsCard::toggle);
}

void AnalysisDetailsCard::toggle()
{
    // Before the first result arrives this only flips the flag, since render() returns without
    // one. The flag is then honoured when a result comes.
    m_expanded = !m_expanded;
    render();
}

void AnalysisDetailsCard::setResult(const ProductAnalysisResult &result)
{
    // An equal result is dropped here, which spares the body a rebuild when the owner sends the
    // same inputs again. A different one leaves m_expanded alone.
    if (m_result == result)
        return;
    m_result = result;
    render();
}

void AnalysisDetailsCard::render()
{
    if (!m_result)
        return;
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &s = theme.scheme();
    const ProductAnalysisResult &r = *m_result;
    // One colour stands for the confidence of the whole result. The badge and the dot of each
    // detected field share it, so the dots do not rate the fields one by one.
    const QColor band = confidenceColor(r.confidence, s.error);
    m_badge->setText(QString::number(r.confidence) + QLatin1Char('%'));
    m_badge->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; padding: 2px 8px; border: 1px solid %1; border-radius: 10px;")
                               .arg(analysisViewsRgb(band)));
    m_badge->setProperty("bandColor", band);
    m_chevron->setText(m_expanded ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
    // takeAt() hands over the layout item but not the widget, which still belongs to the body, so
    // both are deleted. Deleting at once fits here because the click that leads to render() comes
    // from the header, outside the body.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        delete item;
    }
    m_body->setVisible(m_expanded);
    // A collapsed card has an empty body. Expanding goes through render() again, which rebuilds
    // the content from the stored result.
    if (!m_expanded)
        return;
    auto *divider = new QFrame(m_body);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(analysisViewsRgb(s.outlineVariant)));
    m_bodyLayout->addWidget(divider);
    // Adds one label and value row, or nothing when the value is missing or only blanks. The lines
    // argument sets the wrapping and the height, and the rows appear in the order of the calls
    // below.
    const auto addField = [&](const QString &key, const std::optional<QString> &value, int lines) {
        if (!value || value->trimmed().isEmpty())
            return;
        auto *row = new QWidget(m_body);
        row->setObjectName(QStringLiteral("analysisDetectedField"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto *label = plainLabel(t(key) + QLatin1Char(':'), row);
        label->setFixedWidth(96);
        label->setFont(theme.font(TextRole::labelMedium));
        auto *text = plainLabel(*value, row);
        text->setObjectName(QStringLiteral("analysisDetectedValue"));
        text->setFont(theme.font(TextRole::bodySmall));
        text->setWordWrap(lines > 1);
        // The height is taken from the label's metrics, so the font must be set first. For the
        // description it comes to two line heights plus 2 pixels, and longer text is cut off below
        // that.
        if (lines > 1)
            text->setMaximumHeight(text->fontMetrics().lineSpacing() * lines + 2);
        auto *dot = plainLabel(QStringLiteral("\u25CF"), row);
        dot->setStyleSheet(QStringLiteral("color: %1;").arg(analysisViewsRgb(band)));
        h->addWidget(label, 0, Qt::AlignTop);
        h->addWidget(text, 1);
        h->addWidget(dot, 0, Qt::AlignTop);
        m_bodyLayout->addWidget(row);
    };
    addField(QStringLiteral("product.create.analysis.field_name"), r.autoFill.name, 1);
    addField(QStringLiteral("product.create.analysis.field_brand"), r.autoFill.brandName, 1);
    addField(QStringLiteral("product.create.analysis.field_category"), r.autoFill.categoryName, 1);
    addField(QStringLiteral("product.create.analysis.field_description"), r.autoFill.description, 2);
    // The first six tags are joined into one line: with eight tags, the last two are left out
    // without a mark.
    if (!r.autoFill.tags.isEmpty())
        addField(QStringLiteral("product.create.analysis.field_tags"), r.autoFill.tags.mid(0, 6).join(QStringLiteral(", ")),
                 1);
    const QString ocr = r.extracted.ocrText.value_or(QString());
    if (!ocr.isEmpty()) {
        auto *box = new QFrame(m_body);
        box->setObjectName(QStringLiteral("analysisOcrBox"));
        box->setStyleSheet(QStringLiteral("QFrame#analysisOcrBox { background: %1; border-radius: 8px; }")
                               .arg(analysisViewsRgb(s.surfaceContainerHigh)));
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(8, 6, 8, 6);
        auto *head = plainLabel(t("product.create.analysis.ocr_title"), box);
        head->setFont(theme.font(TextRole::labelMedium));
        auto *text = plainLabel(box);
        const QFontMetrics fm(theme.font(TextRole::bodySmall));
        // Keeps the text up to the second line break, that is its first two lines. The elision
        // then limits it to 2 * 420 = 840 pixels of text, and the height limit to two lines on
        // screen.
        const QString firstTwo = ocr.section(QLatin1Char('\n'), 0, 1);
        text->setText(fm.elidedText(firstTwo, Qt::ElideRight, 2 * 420));
        text->setWordWrap(true);
        text->setMaximumHeight(fm.lineSpacing() * 2 + 2);
        v->addWidget(head);
        v->addWidget(text);
        m_bodyLayout->addWidget(box);
    }
    if (!r.extracted.colors.isEmpty()) {
        auto *row = new QWidget(m_body);
        row->setObjectName(QStringLiteral("analysisColorsRow"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        auto *palette = plainLabel(QStringLiteral("\U0001F3A8"), row);
        auto *label = plainLabel(QStringLiteral("Dominant Colors"), row);
        label->setFont(theme.font(TextRole::labelMedium));
        h->addWidget(palette);
        h->addWidget(label);
        // At most five swatches are shown, in the order the result lists them.
        for (const DetectedColor &c : r.extracted.colors.mid(0, 5)) {
            auto *dot = plainLabel(row);
            dot->setObjectName(QStringLiteral("analysisColorDot"));
            dot->setFixedSize(18, 18);
            const QColor color = hexToColor(c.hex);
            dot->setProperty("swatch", color);
            dot->setStyleSheet(QStringLiteral("background: %1; border: 1px solid rgba(0,0,0,0.15); border-radius: 9px;")
                                   .arg(analysisViewsRgb(color)));
            // Adding 0.5 before floor() rounds halves up, so 12.5 shows as 13% and 12.4 as 12%.
            dot->setToolTip(plainToolTip(c.name + QStringLiteral(" \u00B7 ")
                                         + QString::number(std::floor(c.percentage + 0.5), 'f', 0) + QLatin1Char('%')));
            h->addWidget(dot);
        }
        h->addStretch(1);
        m_bodyLayout->addWidget(row);
    }
    auto *timing = plainLabel(QStringLiteral("Processed in ") + QString::number(r.processingTimeMs) + QStringLiteral("ms"),
                              m_body);
    timing->setObjectName(QStringLiteral("analysisProcessedIn"));
    timing->setFont(theme.font(TextRole::bodySmall));
    timing->setStyleSheet(QStringLiteral("color: %1;").arg(analysisViewsRgb(s.onSurfaceVariant)));
    m_bodyLayout->addWidget(timing);
}

} // namespace zv::create_page
