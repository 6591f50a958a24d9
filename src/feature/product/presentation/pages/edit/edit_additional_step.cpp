/*
 * Shows one step of the product edit wizard, with tags, key features and SEO texts, and reports
 * each edit to the wizard. The constructor fills the fields from m_data, the step's own copy of
 * the product data. Edits pass through send, which stores the value in that copy, calls
 * m_onChanged and, for key_features, redraws the feature rows. Those rows have no state of their
 * own: adding or removing one builds a new list from features() and sends it. setEditData brings
 * in outside changes and redraws only the rows.
 */
#include "feature/product/presentation/pages/edit/edit_additional_step.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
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

namespace zv::edit_wizard {

namespace {

// Takes a QVariantList or a QStringList and turns each item into text. Another type gives an empty
// list, so a plain string "a,b" is not split here.
QStringList editAdditionalList(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QVariantList && value.metaType().id() != QMetaType::QStringList)
        return {};
    QStringList out;
    for (const QVariant &item : value.toList())
        out.append(item.toString());
    return out;
}

// Only a real string is shown: a missing key or a stored number 7 gives empty text, not "7".
QString editAdditionalText(const OrderedVariantMap &data, const char *key)
{
    const QVariant value = data.value(QLatin1String(key));
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

// Splits at commas, trims the pieces and drops blank ones: " red, ,blue," gives "red" and "blue".
// Order and duplicates are kept. It undoes the ", " join used to fill the tags and keywords
// fields.
QStringList editListFromText(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(u','))
        if (const QString trimmed = piece.trimmed(); !trimmed.isEmpty())
            out.append(trimmed);
    return out;
}

EditAdditionalStep::EditAdditionalStep(const OrderedVariantMap &editData, EditChange onChanged, QWidget *parent)
    : EditStepScrollView(parent), m_data(editData), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("step_5"));
    QWidget *host = column();

    auto *tagsCard = new EditCard(t("product.edit.additional.tags_media_title"), QStringLiteral("label"), host);
    EFieldOptions tagOptions;
    tagOptions.hint = t("product.edit.additional.tags_hint");
    tagOptions.icon = QStringLiteral("home_local_offer");
    auto *tags = new EField(t("product.edit.additional.tags_label"),
                            editAdditionalList(m_data.value(QStringLiteral("tags"))).join(QStringLiteral(", ")),
                            [this](const QString &text) { send(QStringLiteral("tags"), editListFromText(text)); }, tagOptions, tagsCard);
    tags->setObjectName(QStringLiteral("editTags"));
    tagsCard->addChild(tags);
    addChild(tagsCard);

    auto *featuresCard = new EditCard(t("product.edit.additional.key_features_title"), QStringLiteral("check_circle"), host);
    // Only an empty container here; renderFeatures fills it in the last line of the constructor,
    // so it and its layout must exist by then.
    m_featureRows = new QWidget(featuresCard);
    auto *rows = new QVBoxLayout(m_featureRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    featuresCard->addChild(m_featureRows);
    auto *addLine = new QWidget(featuresCard);
    auto *addRow = new QHBoxLayout(addLine);
    addRow->setContentsMargins(0, 0, 0, 0);
    EFieldOptions newOptions;
    newOptions.icon = QStringLiteral("add");
    // No change callback: text typed here stays out of the data until addFeature takes it, and
    // clearing the field reports nothing.
    m_newFeature = new EField(t("product.edit.additional.add_feature_label"), QString(), {}, newOptions, addLine);
    m_newFeature->setObjectName(QStringLiteral("editNewFeature"));
    auto *add = new QPushButton(t("common.add"), addLine);
    add->setObjectName(QStringLiteral("editAddFeature"));
    add->setProperty("variant", QStringLiteral("filled"));
    connect(add, &QPushButton::clicked, this, [this] { addFeature(); });
    // Enter here adds the feature; the wizard leaves it to this field.
    m_newFeature->editor()->setProperty("takesEnter", true);
    connect(m_newFeature->editor(), &QLineEdit::returnPressed, this, [this] { addFeature(); });
    addRow->addWidget(m_newFeature, 1);
    addRow->addWidget(add, 0, Qt::AlignBottom);
    featuresCard->addChild(addLine);
    addChild(featuresCard);

    auto *seoCard = new EditCard(t("product.edit.additional.seo_section_title"), QStringLiteral("search"), host);
    EFieldOptions titleOptions;
    titleOptions.icon = QStringLiteral("label");
    auto *title = new EField(t("product.edit.additional.seo_title_label"), editAdditionalText(m_data, "seo_title"),
                             [this](const QString &text) { send(QStringLiteral("seo_title"), text); }, titleOptions, seoCard);
    title->setObjectName(QStringLiteral("editSeoTitle"));
    seoCard->addChild(title);
    m_seoDescription = new QPlainTextEdit;
    m_seoDescription->setObjectName(QStringLiteral("editSeoDescription"));
    m_seoDescription->setPlainText(editAdditionalText(m_data, "seo_description"));
    // Room for three lines of text plus 22 pixels: a line spacing of 17 gives 73.
    m_seoDescription->setFixedHeight(m_seoDescription->fontMetrics().lineSpacing() * 3 + 22);
    // Connected after setPlainText, which also emits textChanged; otherwise filling the field
    // would be reported as an edit by the user.
    connect(m_seoDescription, &QPlainTextEdit::textChanged, this,
            [this] { send(QStringLiteral("seo_description"), m_seoDescription->toPlainText()); });
    seoCard->addChild(editInputDeco(m_seoDescription, t("product.edit.additional.seo_description_label"),
                                    t("product.edit.additional.seo_description_hint")));
    EFieldOptions keywordOptions;
    keywordOptions.icon = QStringLiteral("search");
    auto *keywords = new EField(t("product.edit.additional.seo_keywords_label"),
                                editAdditionalList(m_data.value(QStringLiteral("seo_keywords"))).join(QStringLiteral(", ")),
                                [this](const QString &text) { send(QStringLiteral("seo_keywords"), editListFromText(text)); },
                                keywordOptions, seoCard);
    keywords->setObjectName(QStringLiteral("editSeoKeywords"));
    seoCard->addChild(keywords);
    addChild(seoCard);
    renderFeatures();
}

// Equal data is ignored, so the wizard may echo a change back after send without effect. For
// different data only the feature rows are redrawn; the text fields keep their present contents.
void EditAdditionalStep::setEditData(const OrderedVariantMap &editData)
{
    if (editData == m_data)
        return;
    m_data = editData;
    renderFeatures();
}

QStringList EditAdditionalStep::features() const
{
    return editAdditionalList(m_data.value(QStringLiteral("key_features")));
}

// The copy is updated before the callback, so a handler that answers with setEditData finds equal
// data and stops there. If the rows were already redrawn during the callback, the call below finds
// the same list and does nothing.
void EditAdditionalStep::send(const QString &key, const QVariant &value)
{
    m_data.insert(key, value);
    if (m_onChanged)
        m_onChanged(key, value);
    if (key == QLatin1String("key_features"))
        renderFeatures();
}

// Serves both the button and Enter. Blank text is ignored and keeps the field as it is; a feature
// already in the list is added again.
void EditAdditionalStep::addFeature()
{
    const QString text = m_newFeature->editor()->text().trimmed();
    if (text.isEmpty())
        return;
    QStringList list = features();
    list.append(text);
    m_newFeature->setText(QString());
    send(QStringLiteral("key_features"), list);
}

void EditAdditionalStep::renderFeatures()
{
    const QStringList list = features();
    // Compares the texts shown, so edits to other keys leave the rows alone. The flag lets the
    // first call through even if the list equals the initial m_shownFeatures.
    if (m_featuresBuilt && list == m_shownFeatures)
        return;
    m_featuresBuilt = true;
    m_shownFeatures = list;
    // The rows may hold the remove button being clicked: they go once the click returns.
    for (QWidget *old : m_featureRows->findChildren<QWidget *>(QStringLiteral("editFeatureRow"), Qt::FindDirectChildrenOnly))
        retireWidget(old);
    const AppTheme &theme = AppTheme::current();
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto *row = new QWidget(m_featureRows);
        row->setObjectName(QStringLiteral("editFeatureRow"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto *check = plainLabel(row);
        check->setPixmap(SvgIcon::pixmap(QStringLiteral("check_circle"), theme.primaryText(), 16, devicePixelRatioF()));
        auto *text = plainLabel(list.at(i), row);
        text->setObjectName(QStringLiteral("editFeatureText"));
        text->setWordWrap(true);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("editFeatureRemove"));
        remove->setAutoRaise(true);
        remove->setIcon(SvgIcon::icon(QStringLiteral("delete"), theme.scheme().error, 18));
        // The row's position, not its text, picks what to remove, so with two equal features the
        // clicked one goes. Removing 1 from "a", "b", "c" leaves "a", "c", and the rebuilt row for
        // "c" then carries index 1.
        const int index = int(i);
        connect(remove, &QToolButton::clicked, this, [this, index] {
            QStringList copy = features();
            // The list is read afresh at the click and may be shorter than when the row was built,
            // so an index past its end is ignored.
            if (index >= copy.size())
                return;
            copy.removeAt(index);
            send(QStringLiteral("key_features"), copy);
        });
        h->addWidget(check);
        h->addWidget(text, 1);
        h->addWidget(remove);
        m_featureRows->layout()->addWidget(row);
    }
}

} // namespace zv::edit_wizard
