/*
 * Draws a sample notification card and keeps it in step with the content it is given. The
 * constructor builds the fixed parts, the text block and its labels, then calls setContent() with
 * empty content to fill in the rest. From then on setContent() compares old and new content and
 * passes the icon, picture and button row to their rebuild methods, which delete the old widget
 * and make a new one from m_content. The column keeps the order text, picture, buttons.
 */
#include "feature/platform_notification/presentation/widgets/notification_preview_card.h"

#include "feature/platform_notification/presentation/widgets/notification_look.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/cached_shadow.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// Shared by the card's paint, its mask and its shadow; the three must agree or the corners show a
// seam.
constexpr int kPreviewRadius = 18;
// Empty margin around the card, inside this widget, where the shadow has room to be drawn.
constexpr int kPreviewShadowRoom = 12;
const QColor kPreviewGrey200(0xEE, 0xEE, 0xEE);

QLabel *previewLabel(int pixelSize, int weight, const QColor &colour, QWidget *parent, const char *name)
{
    auto *label = plainLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    QPalette palette = label->palette();
    // The colour goes through the palette, which leaves the style sheet free for the line above
    // the buttons.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The white card: rounded, its children clipped to the corners by the card's own paint.
class PreviewCardFrame final : public QFrame {
public:
    explicit PreviewCardFrame(QWidget *parent) : QFrame(parent) { setObjectName(QStringLiteral("notificationPreviewCard")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), kPreviewRadius, kPreviewRadius);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kPreviewRadius, kPreviewRadius);
        // Painting a rounded background does not hold back child widgets, so the mask cuts them
        // too; otherwise a picture at the bottom would show square corners. A mask does not follow
        // the widget's size, hence a new one at each resize.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

// The grey area with a broken picture, where a picture could not be shown.
class PreviewBrokenImage final : public QWidget {
public:
    explicit PreviewBrokenImage(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("previewBrokenImage")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), kPreviewGrey200);
        const int side = 32;
        p.drawPixmap(QPoint((width() - side) / 2, (height() - side) / 2),
                     SvgIcon::pixmap(QStringLiteral("broken_image"), QColor(0x9E, 0x9E, 0x9E), side, devicePixelRatioF()));
    }
};

// Twice as wide as tall; the picture covers it, cut to the card's lower corners when it ends the card.
class PreviewImageArea final : public QWidget {
public:
    explicit PreviewImageArea(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("previewImageArea"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Makes the layout ask heightForWidth(), so the area stays half as tall as it is wide: 360
        // gives 180.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Takes over the child and stretches it over the whole area. rebuildImage() makes a new area
    // for each picture and calls this once on it.
    void setChild(QWidget *child)
    {
        m_child = child;
        child->setParent(this);
        child->setGeometry(rect());
        // A child added to a parent that is already visible stays hidden until it is shown.
        child->show();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return w / 2; }
    QSize sizeHint() const override { return QSize(360, 180); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // No layout manages the child, so its size is passed on by hand. It is null until
        // setChild() has run.
        if (m_child)
            m_child->setGeometry(rect());
    }

private:
    QWidget *m_child = nullptr;
};

} // namespace

NotificationPreviewCard::NotificationPreviewCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notificationPreview"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPreviewShadowRoom, 4, kPreviewShadowRoom, kPreviewShadowRoom + 6);
    m_card = new PreviewCardFrame(this);
    outer->addWidget(m_card);
    new CachedShadow(m_card, 3, QColor(0, 0, 0, 31), kPreviewRadius);

    // The text block sits at index 0, the picture is inserted at 1 and the button row is appended.
    m_column = new QVBoxLayout(m_card);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto *text = new QWidget(m_card);
    auto *textColumn = new QVBoxLayout(text);
    textColumn->setContentsMargins(14, 12, 14, 12);
    textColumn->setSpacing(0);
    m_header = new QHBoxLayout;
    m_header->setSpacing(8);
    m_appName = previewLabel(11, 700, QColor(0x75, 0x75, 0x75), text, "previewAppName");
    QFont spaced = m_appName->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    m_appName->setFont(spaced);
    auto *now = previewLabel(11, 400, QColor(0x9E, 0x9E, 0x9E), text, "previewNow");
    now->setText(QStringLiteral("now"));
    // The name takes the spare width and pushes "now" to the right edge. The icon box is put in
    // front of both by rebuildHeader().
    m_header->addWidget(m_appName, 1);
    m_header->addWidget(now);
    textColumn->addLayout(m_header);
    textColumn->addSpacing(8);
    m_title = previewLabel(15, 800, QColor(0x21, 0x21, 0x21), text, "previewTitle");
    m_title->setWordWrap(true);
    textColumn->addWidget(m_title);
    textColumn->addSpacing(3);
    m_message = previewLabel(14, 400, QColor(0x42, 0x42, 0x42), text, "previewMessage");
    m_message->setWordWrap(true);
    textColumn->addWidget(m_message);
    m_column->addWidget(text);
    // Must come last: it uses the labels, the header and the column made above.
    setContent(NotificationPreviewContent{});
}

void NotificationPreviewCard::setContent(const NotificationPreviewContent &content)
{
    // The old content is copied before m_content is replaced, and m_content is replaced before any
    // rebuild, because the rebuild methods read it and not the argument.
    const NotificationPreviewContent before = m_content;
    // The constructor passes content equal to the initial m_content, so a comparison alone would
    // find no change and the icon would not be built.
    const bool first = !m_built;
    m_built = true;
    m_content = content;
    if (first || before.category != content.category)
        rebuildHeader();
    if (first || before.appName != content.appName)
        m_appName->setText(content.appName.toUpper());
    const QString title = content.title.isEmpty() ? QStringLiteral("Notification title") : content.title;
    // Compares with the text on screen, placeholder included, so an empty title that stays empty
    // causes no repaint.
    if (m_title->text() != title)
        m_title->setText(title);
    const QString message = content.message.isEmpty() ? QStringLiteral("Notification message preview…") : content.message;
    if (m_message->text() != message)
        m_message->setText(message);
    if (first || before.imageUrl != content.imageUrl)
        rebuildImage();
    // The category counts here too, because the button labels are drawn in its colour.
    if (first || before.buttonLabels != content.buttonLabels || before.category != content.category)
        rebuildButtons();
}

QString NotificationPreviewCard::appNameText() const
{
    return m_appName->text();
}

QString NotificationPreviewCard::titleText() const
{
    return m_title->text();
}

QString NotificationPreviewCard::messageText() const
{
    return m_message->text();
}

// Read from the labels themselves, so labels that were cut off are not listed.
QStringList NotificationPreviewCard::shownButtonLabels() const
{
    QStringList out;
    for (const QLabel *b : m_buttons)
        out.append(b->text());
    return out;
}

void NotificationPreviewCard::rebuildHeader()
{
    // Deleting the label also takes it out of the header layout; on the first call the pointer is
    // null and delete does nothing.
    delete m_iconBox;
    m_iconBox = plainLabel(m_appName->parentWidget());
    m_iconBox->setObjectName(QStringLiteral("previewIconBox"));
    m_iconBox->setFixedSize(26, 26);
    const qreal dpr = devicePixelRatioF();
    QPixmap canvas(QSize(26, 26) * dpr);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = notification::colour(m_content.category);
    tint.setAlphaF(0.15);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(0, 0, 26, 26), 7, 7);
    // The 16-pixel icon is centred in the 26-pixel box: (26 - 16) / 2 = 5.
    p.drawPixmap(QPointF(5, 5), SvgIcon::pixmap(notification::iconName(m_content.category),
                                                notification::colour(m_content.category), 16, dpr));
    p.end();
    m_iconBox->setPixmap(canvas);
    m_header->insertWidget(0, m_iconBox);
}

void NotificationPreviewCard::rebuildImage()
{
    // The picture is a child of the area and is deleted with it, so both pointers are cleared
    // before the early return; image() would otherwise hand out a deleted widget.
    delete m_imageArea;
    m_imageArea = nullptr;
    m_image = nullptr;
    // A missing address and an empty one both mean no picture.
    const QString url = m_content.imageUrl.value_or(QString());
    if (url.isEmpty())
        return;
    auto *area = new PreviewImageArea(m_card);
    // No size of its own: it fills the 2:1 area at whatever width the card has.
    m_image = new AppNetworkImage(url, std::nullopt, std::nullopt, ImageFit::cover, nullptr, new PreviewBrokenImage(nullptr), area);
    area->setChild(m_image);
    m_imageArea = area;
    // Index 1 is right below the text, whether or not a button row follows.
    m_column->insertWidget(1, area);
}

void NotificationPreviewCard::rebuildButtons()
{
    // The labels are deleted with their row, so the list of pointers to them is emptied as well.
    delete m_buttonRow;
    m_buttonRow = nullptr;
    m_buttons.clear();
    // Of three labels the first two are kept; with none, no row is made at all.
    const QStringList labels = m_content.buttonLabels.mid(0, 2);
    if (labels.isEmpty())
        return;
    m_buttonRow = new QWidget(m_card);
    m_buttonRow->setObjectName(QStringLiteral("previewButtons"));
    auto *row = new QHBoxLayout(m_buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QColor colour = notification::colour(m_content.category);
    for (const QString &text : labels) {
        QLabel *button = previewLabel(13, 700, colour, m_buttonRow, "previewButton");
        button->setText(text);
        button->setAlignment(Qt::AlignCenter);
        button->setContentsMargins(4, 11, 4, 11);
        // With no spacing between the buttons, their top borders join into one line across the
        // card.
        button->setStyleSheet(QStringLiteral("QLabel { border-top: 1px solid #EEEEEE; }"));
        row->addWidget(button, 1);
        m_buttons.append(button);
    }
    m_column->addWidget(m_buttonRow);
}

} // namespace zv
