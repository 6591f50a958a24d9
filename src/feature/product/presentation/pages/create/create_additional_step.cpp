/*
 * Edits a product draft's key features and SEO texts, held as key and value pairs in m_in.data.
 * The constructor builds the fixed fields once; after that each edit goes through send, which
 * stores it, reports it to the owner and redraws the part it belongs to, while setInputs replaces
 * all inputs and redraws both parts. Feature rows are matched to the list by position. The
 * suggestion widgets store nothing in the draft themselves: a taken suggestion comes back through
 * a callback that ends in send.
 */
#include "feature/product/presentation/pages/create/create_additional_step.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/pages/create/create_step_texts.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace zv::create_page {

namespace {

// Formats a colour for a style sheet: pure red at alpha 0.12 becomes rgba(255,0,0,0.120). The
// placeholder has no locale flag, so the decimal sign is a point in every language.
QString additionalRgba(const QColor &c, qreal alpha = 1.0)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha, 0, 'f', 3);
}

// Tells a missing text from an empty one: an empty string comes back as a value, while a missing
// key or a value of another type gives nullopt. A number is not converted to text.
std::optional<QString> additionalText(const OrderedVariantMap &data, const char *key)
{
    const QVariant value = data.value(QLatin1String(key));
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// The views may be the sender of the click being handled: they go once it returns.
void additionalClear(QWidget *slot)
{
    // Only direct children are retired, as their own children go with them. The loop runs over a
    // list of its own, so it does not matter that the slot's children change meanwhile.
    for (QWidget *child : slot->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        retireWidget(child);
}

// The confidence as a small pill, in the error colour when low.
class AdditionalConfidencePill final : public QLabel {
public:
    // The caller decides what counts as low, so the pill and the widget around it cannot disagree
    // on the colour.
    AdditionalConfidencePill(int confidence, bool low, QWidget *parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("createConfidencePill"));
        setProperty("low", low);
        const ColorScheme &s = AppTheme::current().scheme();
        const QColor color = low ? s.error : s.primary;
        setText(QString::number(confidence) + QLatin1Char('%'));
        QFont f = AppTheme::current().font(TextRole::labelSmall);
        f.setBold(true);
        setFont(f);
        // Text and background share one colour, the background at 12 percent opacity, so changing
        // the colour above changes both.
        setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 1px 7px; }")
                          .arg(additionalRgba(color), additionalRgba(color, 0.12)));
    }
};

// How many suggestions are high and how many low, in the primary colour.
class AdditionalSeoBanner final : public QFrame {
public:
    AdditionalSeoBanner(const SeoSuggestions &seo, QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("createSeoBanner"));
        const ColorScheme &s = AppTheme::current().scheme();
        // The rule names the frame by its object name. QLabel is itself a QFrame, so a plain
        // QFrame rule would draw the border around the icon and the text as well.
        setStyleSheet(QStringLiteral("QFrame#createSeoBanner { background: %1; border: 1px solid %2; border-radius: 10px; }")
                          .arg(additionalRgba(s.primary, 0.08), additionalRgba(s.primary, 0.3)));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        auto *icon = plainLabel(QStringLiteral("\u2728"), this);
        auto *text = plainLabel(seoBannerText(seo), this);
        text->setObjectName(QStringLiteral("createSeoBannerText"));
        text->setWordWrap(true);
        text->setFont(AppTheme::current().font(TextRole::bodySmall));
        row->addWidget(icon);
        row->addWidget(text, 1);
    }
};

// One suggestion with its confidence and a button that takes it.
class AdditionalSuggestionRow final : public QFrame {
public:
    AdditionalSuggestionRow(const QString &label, const AiTextSuggestion &suggestion, std::function<void()> onUse,
                            QWidget *parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("createAltSuggestion"));
        // A confidence of exactly highConfidence still counts as high.
        const bool low = suggestion.confidence < highConfidence;
        setProperty("low", low);
        const AppTheme &theme = AppTheme::current();
        const ColorScheme &s = theme.scheme();
        setStyleSheet(QStringLiteral("QFrame#createAltSuggestion { background: %1; border: 1px solid %2; border-radius: 10px; }")
                          .arg(low ? additionalRgba(s.error, 0.06) : additionalRgba(s.surfaceContainerHighest),
                               additionalRgba(low ? s.error : s.primary, 0.5)));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        auto *icon = plainLabel(this);
        icon->setObjectName(QStringLiteral("createAltSuggestionIcon"));
        icon->setProperty("icon", low ? QStringLiteral("warning") : QStringLiteral("bulb"));
        if (low)
            icon->setPixmap(SvgIcon::pixmap(QStringLiteral("warning"), s.error, 18, devicePixelRatioF()));
        else
            icon->setText(QStringLiteral("\U0001F4A1"));
        // Keeps the icon level with the title when a long suggestion wraps over several lines.
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *title = plainLabel(label, this);
        title->setFont(theme.text(TextRole::labelMedium).withWeight(700).font());
        auto *value = plainLabel(suggestion.value, this);
        value->setObjectName(QStringLiteral("createAltSuggestionText"));
        value->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(value);
        auto *line = new QHBoxLayout;
        line->addWidget(new AdditionalConfidencePill(suggestion.confidence, low, this));
        line->addStretch(1);
        auto *use = new QPushButton(t("common.use"), this);
        use->setObjectName(QStringLiteral("createAltSuggestionUse"));
        use->setFlat(true);
        // The callback is moved into the connection and lives as long as this row; an empty one
        // makes the button do nothing.
        connect(use, &QPushButton::clicked, this, [onUse = std::move(onUse)] {
            if (onUse)
                onUse();
        });
        line->addWidget(use);
        texts->addLayout(line);
        row->addLayout(texts, 1);
    }
};

// The keyword suggestions as chips; a keyword already typed is greyed and cannot be taken.
class AdditionalKeywordChips final : public QWidget {
public:
    // The chips hold the keywords as they were when built. They have to be built anew whenever the
    // keyword text changes, or a click would add its word to an old text; renderSeo sees to that
    // by comparing against m_shownKeywords.
    AdditionalKeywordChips(const QList<AiTextSuggestion> &keywords, const std::optional<QString> &current,
                           std::function<void(const QString &)> onChanged, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("createKeywordChips"));
        const ColorScheme &s = AppTheme::current().scheme();
        auto *flow = new FlowLayout(this, 8);
        for (const AiTextSuggestion &keyword : keywords) {
            // A blank suggestion would give a chip without a word, so it is skipped.
            if (keyword.value.trimmed().isEmpty())
                continue;
            const bool taken = keywordTaken(current, keyword.value);
            const bool low = keyword.confidence < highConfidence;
            auto *chip = new QPushButton(this);
            chip->setObjectName(QStringLiteral("createKeywordChip"));
            chip->setProperty("keyword", keyword.value.trimmed());
            chip->setProperty("taken", taken);
            chip->setEnabled(!taken);
            auto *inner = new QHBoxLayout(chip);
            inner->setContentsMargins(10, 4, 6, 4);
            inner->setSpacing(6);
            auto *text = plainLabel(keyword.value.trimmed(), chip);
            inner->addWidget(text);
            inner->addWidget(new AdditionalConfidencePill(keyword.confidence, low, chip));
            // Taken wins over low: a keyword already in use is grey even when its confidence is
            // low.
            const QColor tint = taken ? s.onSurfaceVariant : (low ? s.error : s.primary);
            chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 14px; }")
                                    .arg(additionalRgba(tint, taken ? 0.06 : 0.1), additionalRgba(tint, 0.4)));
            // A push button takes its size from its own text and icon, both unset here, and not
            // from a layout inside it. The minimum size makes room for the word and the pill, so
            // it is set after both were added.
            chip->setMinimumSize(inner->sizeHint());
            if (taken)
                text->setStyleSheet(QStringLiteral("color: %1;").arg(additionalRgba(s.onSurfaceVariant, 0.6)));
            // The chip shows the trimmed word, but the suggestion is handed on as it came.
            const QString word = keyword.value;
            connect(chip, &QPushButton::clicked, this, [current, word, onChanged] {
                if (onChanged)
                    onChanged(keywordsAfterChip(current, word));
            });
            flow->addWidget(chip);
        }
    }
};

} // namespace

// Builds both cards with their fields and three empty slots for the suggestion widgets. The render
// calls at the end use these members, so they must stay last.
CreateAdditionalStep::CreateAdditionalStep(AdditionalInputs inputs, StepUpdate onUpdate, QWidget *parent)
    : QScrollArea(parent), m_in(std::move(inputs)), m_onUpdate(std::move(onUpdate))
{
    setObjectName(QStringLiteral("create_step_3"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    const AppTheme &theme = AppTheme::current();
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 24);
    layout->setSpacing(16);

    auto *featuresCard = new CreateCard(t("product.edit.additional.key_features_title"), QStringLiteral("check_circle"),
                                        t("product.create.additional.key_features_subtitle"), column);
    // The rows get a host of their own, so that rows added later still appear above the add
    // button.
    auto *rowsHost = new QWidget(featuresCard);
    m_featureRows = new QVBoxLayout(rowsHost);
    m_featureRows->setContentsMargins(0, 0, 0, 0);
    m_featureRows->setSpacing(8);
    featuresCard->addChild(rowsHost);
    auto *add = new QPushButton(t("product.create.additional.add_feature_button"), featuresCard);
    add->setObjectName(QStringLiteral("createAddFeature"));
    add->setProperty("variant", QStringLiteral("outlined"));
    add->setIcon(createIcon(QStringLiteral("add"), theme.primaryText(), 18));
    connect(add, &QPushButton::clicked, this, [this] {
        // Adds an empty item and lets send draw the row for it. The list is read at the time of
        // the click, so items changed since construction are kept.
        QStringList list = features();
        list.append(QString());
        send(QStringLiteral("features"), list);
    });
    featuresCard->addChild(add);
    layout->addWidget(featuresCard);

    auto *seoCard = new CreateCard(t("product.edit.additional.seo_section_title"), QStringLiteral("search"),
                                   t("product.create.seo.subtitle"), column);
    m_bannerSlot = new QWidget(seoCard);
    // A layout created with a widget as parent installs itself there, which is what makes the
    // layout() calls on the slot valid, here and in renderSeo.
    new QVBoxLayout(m_bannerSlot);
    m_bannerSlot->layout()->setContentsMargins(0, 0, 0, 0);
    seoCard->addChild(m_bannerSlot);
    const auto text = [this](const char *key) { return additionalText(m_in.data, key).value_or(QString()); };
    // The field starts with the draft's text and reports edits under the same key it was read
    // from; the two must match, or an edit would not come back into its field.
    m_title = new CField(QString(), t("product.create.seo.meta_title_hint"), text("seo_title"),
                         [this](const QString &v) { send(QStringLiteral("seo_title"), v); }, seoCard);
    m_title->setObjectName(QStringLiteral("createSeoTitle"));
    m_title->setIcon(QStringLiteral("label"));
    seoCard->addChild(m_title);
    m_description = new CTextAreaField(QString(), t("product.create.seo.meta_description_hint"), text("seo_description"), 3, 500,
                                       [this](const QString &v) { send(QStringLiteral("seo_description"), v); }, seoCard);
    m_description->setObjectName(QStringLiteral("createSeoDescription"));
    seoCard->addChild(m_description);
    m_keywords = new CField(QString(), t("product.create.seo.keywords_hint"), text("seo_keywords"),
                            [this](const QString &v) { send(QStringLiteral("seo_keywords"), v); }, seoCard);
    m_keywords->setObjectName(QStringLiteral("createSeoKeywords"));
    m_keywords->setIcon(QStringLiteral("search"));
    seoCard->addChild(m_keywords);
    m_chipsSlot = new QWidget(seoCard);
    new QVBoxLayout(m_chipsSlot);
    m_chipsSlot->layout()->setContentsMargins(0, 0, 0, 0);
    seoCard->addChild(m_chipsSlot);
    m_altText = new CField(QString(), t("product.create.seo.alt_text_hint"), text("seo_alt_text"),
                           [this](const QString &v) { send(QStringLiteral("seo_alt_text"), v); }, seoCard);
    m_altText->setObjectName(QStringLiteral("createSeoAltText"));
    m_altText->setIcon(QStringLiteral("picture"));
    seoCard->addChild(m_altText);
    m_altSuggestionSlot = new QWidget(seoCard);
    new QVBoxLayout(m_altSuggestionSlot);
    m_altSuggestionSlot->layout()->setContentsMargins(0, 0, 0, 0);
    seoCard->addChild(m_altSuggestionSlot);
    layout->addWidget(seoCard);
    // Takes up the spare height, so the cards keep to the top of a tall window.
    layout->addStretch(1);
    // Set once the column has its layout and cards; the scroll area takes ownership of the column.
    setWidget(column);
    renderFeatures();
    renderSeo();
}

// The inputs are replaced before drawing, since both render methods read m_in. An edit the new
// inputs do not contain is gone from the draft shown here.
void CreateAdditionalStep::setInputs(const AdditionalInputs &inputs)
{
    m_in = inputs;
    renderFeatures();
    renderSeo();
}

void CreateAdditionalStep::send(const QString &key, const QVariant &value)
{
    // Stored locally before the owner is told, so the redraw below and the next edit build on this
    // value even if the owner never calls setInputs in return.
    m_in.data.insert(key, value);
    if (m_onUpdate)
        m_onUpdate(key, value);
    // Every key other than the features belongs to the SEO card, so a new key with its own view
    // needs a branch here.
    if (key == QLatin1String("features"))
        renderFeatures();
    else
        renderSeo();
}

QStringList CreateAdditionalStep::features() const
{
    const QVariant value = m_in.data.value(QStringLiteral("features"));
    // send stores a QStringList, while the inputs may also hold a QVariantList; both are read.
    // Anything else, a missing key included, counts as no features.
    if (value.metaType().id() != QMetaType::QVariantList && value.metaType().id() != QMetaType::QStringList)
        return {};
    QStringList out;
    // An item that cannot be read as text becomes an empty string instead of being skipped, so
    // positions in the result match those in the stored list.
    for (const QVariant &item : value.toList())
        out.append(item.toString());
    return out;
}

void CreateAdditionalStep::renderFeatures()
{
    const QStringList list = features();
    // Rows belong to positions: the row at i always shows and edits item i.
    while (m_featureFields.size() > list.size()) {
        CField *field = m_featureFields.takeLast();
        // The field's parent is the whole row, so its check mark and remove button go with it.
        retireWidget(field->parentWidget());
    }
    const AppTheme &theme = AppTheme::current();
    while (m_featureFields.size() < list.size()) {
        // The index is fixed when the row is made. It stays right because rows are added and taken
        // away only at the end.
        const int index = int(m_featureFields.size());
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("createFeatureRow"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto *check = plainLabel(row);
        check->setPixmap(SvgIcon::pixmap(QStringLiteral("check_circle"), theme.primaryText(), 18, devicePixelRatioF()));
        auto *field = new CField(QString(), t("product.create.additional.feature_hint"), list.at(index),
                                 [this, index](const QString &v) {
                                     // The list is read at the time of the edit, not captured, so
                                     // changes made to other rows since then are not undone.
                                     QStringList copy = features();
                                     // A row can outlast its item for a moment; an edit from it is
                                     // then dropped instead of writing past the end of the list.
                                     if (index >= copy.size())
                                         return;
                                     copy[index] = v;
                                     send(QStringLiteral("features"), copy);
                                 },
                                 row);
        field->setObjectName(QStringLiteral("createFeatureField"));
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("createFeatureRemove"));
        remove->setAutoRaise(true);
        remove->setIcon(createIcon(QStringLiteral("delete"), theme.scheme().error, 18));
        connect(remove, &QToolButton::clicked, this, [this, index] {
            QStringList copy = features();
            if (index >= copy.size())
                return;
            // Removes this row's item from the data, after which the redraw drops the last row,
            // which is this one only when it was the last.
            copy.removeAt(index);
            send(QStringLiteral("features"), copy);
        });
        h->addWidget(check);
        h->addWidget(field, 1);
        h->addWidget(remove);
        // The row was made without a parent; adding it to the layout hands it to the rows' host.
        m_featureRows->addWidget(row);
        m_featureFields.append(field);
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The row being typed in keeps its text; the others follow their position's item.
        QLineEdit *edit = m_featureFields[i]->editor();
        // Setting a text moves the cursor and signals a change, so it is done only where the text
        // really differs.
        if (!edit->hasFocus() && edit->text() != list.at(i))
            edit->setText(list.at(i));
    }
}

// Has two parts: labels and values are brought up to date on each call, while the suggestion
// widgets are rebuilt only when what they show has changed.
void CreateAdditionalStep::renderSeo()
{
    const std::optional<SeoSuggestions> seo =
        m_in.analysisResult ? std::optional<SeoSuggestions>(m_in.analysisResult->seo) : std::nullopt;
    // The mark depends on the filled keys and the suggestions, both of which can change with new
    // inputs, so the labels are put together again each time.
    const auto mark = [&](const char *key) { return seoLabelMark(QLatin1String(key), m_in.aiFilledKeys, seo); };
    m_title->setLabel(t("product.create.seo.meta_title_label") + mark("seo_title"));
    m_description->setLabel(t("product.create.seo.meta_description_label") + mark("seo_description"));
    m_keywords->setLabel(t("product.create.seo.keywords_label") + mark("seo_keywords"));
    m_altText->setLabel(t("product.create.seo.alt_text_label") + mark("seo_alt_text"));
    const auto text = [this](const char *key) { return additionalText(m_in.data, key).value_or(QString()); };
    m_title->setValue(text("seo_title"));
    m_description->setValue(text("seo_description"));
    m_keywords->setValue(text("seo_keywords"));
    m_altText->setValue(text("seo_alt_text"));

    const std::optional<QString> keywords = additionalText(m_in.data, "seo_keywords");
    // Typing a title changes neither the suggestions nor the keywords, so the widgets stay as they
    // are. The flag lets the very first call through: without it, a start with no analysis and no
    // keywords could pass for already drawn, and the empty slots would never be hidden.
    if (m_seoBuilt && seo == m_shownSeo && keywords == m_shownKeywords)
        return;
    m_seoBuilt = true;
    m_shownSeo = seo;
    m_shownKeywords = keywords;
    additionalClear(m_bannerSlot);
    additionalClear(m_chipsSlot);
    additionalClear(m_altSuggestionSlot);
    if (seo && !seo->isEmpty())
        m_bannerSlot->layout()->addWidget(new AdditionalSeoBanner(*seo, m_bannerSlot));
    // A taken keyword goes through send and comes back here with a changed keyword text, so all
    // chips are built again and the taken one turns grey.
    if (seo && !seo->keywords.isEmpty())
        m_chipsSlot->layout()->addWidget(new AdditionalKeywordChips(
            seo->keywords, keywords, [this](const QString &v) { send(QStringLiteral("seo_keywords"), v); }, m_chipsSlot));
    if (seo && seo->altText && !seo->altText->value.trimmed().isEmpty()) {
        // The click comes long after this call has ended, so the lambda keeps its own copy of the
        // text. Taking it changes only the alt text, which leaves the suggestion row in place.
        const QString alt = seo->altText->value;
        m_altSuggestionSlot->layout()->addWidget(new AdditionalSuggestionRow(
            t("product.create.seo.suggested_alt_label"), *seo->altText,
            [this, alt] { send(QStringLiteral("seo_alt_text"), alt); }, m_altSuggestionSlot));
    }
    // A slot is shown only if it has a direct child, so an empty one adds no gap to the card. This
    // counts on retired widgets having left the slot by now.
    m_bannerSlot->setVisible(!m_bannerSlot->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
    m_chipsSlot->setVisible(!m_chipsSlot->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
    m_altSuggestionSlot->setVisible(!m_altSuggestionSlot->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
}

} // namespace zv::create_page
